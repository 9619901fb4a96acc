#pragma once
// A file of raw bytes seen as an array of fixed-size records, addressed by
// index: the game's only way of reading and writing its own files. Records
// lie back to back from byte 0 with no header; a trailing partial record is
// not counted and is overwritten by the next record written at the end.
// Every write replaces the file whole (resources/FileReplacement.h), so the
// file on disk is always the one before the write or the one after it.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

enum RecordFileAccess {
    RECORD_READ_WRITE, // a missing file is created empty
    RECORD_READ_ONLY,  // a missing file stays missing: nothing is opened
    // Read once, then kept in memory: writes change only that copy, and a
    // missing file is an empty one. For a folder this copy may not write.
    RECORD_IN_MEMORY,
};

// One record's new bytes, `recordSize` of them.
struct RecordChange {
    int index;
    const void* bytes;
};

class CRecordFile {
public:
    CRecordFile() = default;
    CRecordFile(const std::string& path, int recordSize, RecordFileAccess access = RECORD_READ_WRITE);

    // Opens the file without ever shortening or changing an existing one;
    // for writing, a replacement a crash left beside it is removed. A record
    // size of 0 serves whole-file reads (`size` and `readAt` only).
    bool open(const std::string& path, int recordSize, RecordFileAccess access = RECORD_READ_WRITE);
    bool isOpen() const { return opened; }

    int count();
    int size();
    // Both take or give a whole record; a short or failed transfer is
    // reported as false, and a failed read leaves `buffer` untouched.
    bool read(int index, void* buffer);
    bool write(int index, const void* buffer); // index == count() appends
    // Several records in one replacement of the file: all of them or none.
    // Each index is at most count() as it was before.
    bool write(const std::vector<RecordChange>& changes);
    bool readAt(std::int64_t offset, void* buffer, int n);

private:
    std::int64_t endPosition();
    bool openStream();
    bool keepInMemory();
    bool readWhole(std::string& bytes);

    std::string path;
    bool opened = false;
    bool writable = false;
    bool inMemory = false;
    std::string memory; // the file's bytes, when they are kept in memory
    std::fstream stream;
    int recordSize = 0;
};
