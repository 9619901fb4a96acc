#pragma once
// The game's sound files ("res/*.oo"), each read whole on first request,
// de-scrambled in memory and kept for the rest of the run, so that a sound
// made again from the same file reads nothing from disk. Streams play
// straight from these bytes: every sound made from them must be gone
// before the cache is.

#include "resources/ByteScrambler.h"

#include <map>
#include <memory>
#include <string>

struct CCachedFile {
    int size = 0;
    std::unique_ptr<unsigned char[]> bytes; // null while not loaded
};

class CResourceCache {
public:
    // Hands out the plain bytes of the file `name` in the "res" folder of
    // gBaseDir. A missing or unreadable file gives size 0 and is not
    // created; the bytes stay valid until the cache goes or the entry is
    // released.
    bool get(const std::string& name, const unsigned char*& bytes, int& size);
    // Frees the bytes of `name`, so that the next `get` reads it again;
    // false when the name has no entry.
    bool release(const std::string& name);

private:
    void readFile(const std::string& name, CCachedFile& entry);

    CByteScrambler scrambler;
    std::map<std::string, std::unique_ptr<CCachedFile>> files; // names compared bytewise
};
