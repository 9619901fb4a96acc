#pragma once
// A file of raw bytes seen as an array of fixed-size records, addressed by
// index: the game's only way of reading and writing its own files. Records
// lie back to back from byte 0 with no header; a trailing partial record is
// not counted, and the next write leaves it out.
// Every write replaces the file whole (resources/FileReplacement.h), so the
// file on disk is always the one before the write or the one after it.
// A write the disk refuses (a full disk, a read-only one, a failing one) is
// not lost: the file's new bytes are kept in memory, read from there, and
// each later write tries the disk with all of them again, so that what the
// player did reaches the disk as soon as the disk takes it.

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
    // size of 0 serves whole-file reads (`size` and `readAt` only). False,
    // with the reason in `failure`, when it cannot be opened.
    bool open(const std::string& path, int recordSize, RecordFileAccess access = RECORD_READ_WRITE);
    bool isOpen() const { return opened; }

    int count();
    int size();
    // Both take or give a whole record; a short or failed transfer is
    // reported as false, and a failed read leaves `buffer` untouched.
    bool read(int index, void* buffer);
    // True when the change is taken, on the disk or kept in memory where
    // the disk refused it (`failure` then says why); false when it is
    // refused: an index past count(), a file not open for writing.
    bool write(int index, const void* buffer); // index == count() appends
    // Several records in one replacement of the file: all of them or none.
    // Each index is at most count() as it was before.
    bool write(const std::vector<RecordChange>& changes);
    bool readAt(std::int64_t offset, void* buffer, int n);

    // Why the disk does not hold what this file holds, naming the file:
    // the last open that failed or the last write the disk refused
    // ("profiles.dat could not be written (No space left on device)").
    // Empty while the disk holds every change.
    const std::string& failure() const { return problem; }
    // Tries the disk once more with what it refused; true when it holds
    // everything now.
    bool writeKept();

    // The next write first copies the file as it stands on the disk beside
    // it, as the path followed by "." `label` "-" and the UTC time
    // (20240131T235959Z), never over an earlier copy; until that copy is
    // made nothing is written over the file, and writes are kept in memory
    // as on a disk that refuses them.
    void keepCopyBeforeWriting(const std::string& label);
    // The copy made by the last write; empty when it made none.
    const std::string& copyMade() const { return madeCopy; }

private:
    std::int64_t endPosition();
    bool openStream();
    bool keepInMemory();
    bool readWhole(std::string& bytes);
    bool putOnDisk(const std::string& bytes);
    bool copyAside(int& error);
    void keep(const std::string& bytes, const std::string& why);
    std::string fileName() const;

    std::string path;
    bool opened = false;
    RecordFileAccess access = RECORD_READ_ONLY;
    bool inMemory = false; // `memory` holds the file: kept by choice or refused by the disk
    std::string memory;
    std::string problem;
    std::string copyLabel; // a copy owed before the next replacement
    std::string madeCopy;
    std::fstream stream;
    int recordSize = 0;
};
