#pragma once
// A file of raw bytes seen as an array of fixed-size records, addressed by
// index: the game's only way of reading and writing its own files. Records
// lie back to back from byte 0 with no header; a trailing partial record is
// not counted and is overwritten by the next record written at the end.

#include <cstdint>
#include <fstream>
#include <string>

enum RecordFileAccess {
    RECORD_READ_WRITE, // a missing file is created empty
    RECORD_READ_ONLY,  // a missing file stays missing: nothing is opened
};

class CRecordFile {
public:
    CRecordFile() = default;
    CRecordFile(const std::string& path, int recordSize, RecordFileAccess access = RECORD_READ_WRITE);

    // Opens the file without ever shortening or changing an existing one.
    // A record size of 0 serves whole-file reads (`size` and `readAt` only).
    bool open(const std::string& path, int recordSize, RecordFileAccess access = RECORD_READ_WRITE);
    bool isOpen() const { return opened; }

    int count();
    int size();
    // Both take or give a whole record; a short or failed transfer is
    // reported as false, and a failed read leaves `buffer` untouched.
    bool read(int index, void* buffer);
    bool write(int index, const void* buffer); // index == count() appends
    bool readAt(std::int64_t offset, void* buffer, int n);

private:
    std::int64_t endPosition();

    bool opened = false;
    std::fstream stream;
    int recordSize = 0;
};
