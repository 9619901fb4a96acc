#pragma once
// A file made immutable (chattr +i, as an operator or a backup tool might
// make one under the service), which only root may do. The flag outlives
// the process that set it and stops every later run from clearing its
// scratch folder, so it is taken away whatever becomes of the test that
// set it: as the object goes, and by the next run's set-up after a run
// that was killed first.

#include <string>

namespace TestSupport {

class ImmutableFile {
public:
    explicit ImmutableFile(std::string path);
    ~ImmutableFile() { release(); }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    // False when the flag was refused (not root, or a file system without
    // it).
    bool isMade() const { return made; }
    void release();

private:
    std::string path;
    bool made;
};

// Sets or takes away the immutable flag of the file at `path`; false when
// it could not (no such file, or the flag refused).
bool setImmutable(const std::string& path, bool immutable);
// Takes the flag away from every file and folder in `dir` and below it
// (links are left alone): what a run killed while one of them was
// immutable left behind.
void makeWritableUnder(const std::string& dir);

} // namespace TestSupport
