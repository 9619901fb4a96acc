#pragma once
// A file system of a few megabytes that a test makes itself, a tmpfs on a
// scratch folder: filled to its last byte it is a disk that runs full, and
// mounted again read-only it is a read-only one. Mounting needs root, as CI
// runs: elsewhere `mounted` is false and the test skips.

#include <string>

namespace TestSupport {

class SmallDisk {
public:
    // Mounted on a fresh scratch folder of that name.
    SmallDisk(const std::string& name, int megabytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return isMounted; }
    // Where it is mounted, with a trailing '/'.
    const std::string& folder() const { return mountPoint; }

    // Takes what is left of it with a file of its own, to the last byte:
    // then not even a new file of one byte can be written. False when it
    // could not be filled.
    bool fill();
    // Takes that file away again.
    void makeRoom();
    // Mounted again read-only, as it stands.
    bool makeReadOnly();

private:
    std::string mountPoint;
    std::string options;
    bool isMounted = false;
};

} // namespace TestSupport
