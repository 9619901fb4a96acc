#pragma once
// The engine archive type "OZ": zip archives whose every byte is XORed with
// RESOURCE_KEY. zziplib does all the zip work; its input is de-scrambled as
// it arrives by a replaced read callback. The XOR does not depend on the
// position in the file, so zziplib's seeks work on the scrambled file as is.

#include "resources/MemberChecksums.h"

#include <OgreArchive.h>
#include <OgreArchiveFactory.h>
#include <OgreDataStream.h>

#include <zzip/plugin.h>
#include <zzip/zzip.h>

#include <cstdint>
#include <optional>
#include <string>

// One callback table shared by every archive: zziplib's plain file calls
// (never memory-mapped: mapped reads would bypass the read callback) with
// the read entry replaced by scrambledRead. zziplib keeps a pointer to it.
extern zzip_plugin_io_handlers gScrambledIo;

// Running total of the bytes scrambledRead has handed to zziplib.
extern int gScrambledBytesRead;

// Reads like read(2) and XORs the bytes delivered with RESOURCE_KEY.
zzip_ssize_t scrambledRead(int fd, void* buffer, zzip_size_t count);

// The text of a zziplib error code.
std::string describeZzipError(int code);

class ScrambledZip : public Ogre::Archive {
public:
    ScrambledZip(const Ogre::String& name, const Ogre::String& archType);
    ~ScrambledZip() override;

    bool isCaseSensitive() const override { return false; }
    void load() override;
    void unload() override;
    // Missing members are logged and then reported as OGRE's not-found
    // error: the engine's loaders use the stream they get without a check.
    // A member whose sizes cannot be true of this archive is damaged: the
    // engine would reserve its declared size before reading a byte.
    Ogre::DataStreamPtr open(const Ogre::String& filename, bool readOnly = true) const override;
    Ogre::StringVectorPtr list(bool recursive = true, bool dirs = false) const override;
    Ogre::FileInfoListPtr listFileInfo(bool recursive = true, bool dirs = false) const override;
    Ogre::StringVectorPtr find(const Ogre::String& pattern, bool recursive = true,
                               bool dirs = false) const override;
    bool exists(const Ogre::String& filename) const override;
    time_t getModifiedTime(const Ogre::String& filename) const override;
    Ogre::FileInfoListPtr findFileInfo(const Ogre::String& pattern, bool recursive = true,
                                       bool dirs = false) const override;

private:
    void checkZzipError(int code, const std::string& operation) const;
    bool selected(const Ogre::FileInfo& info, bool recursive, bool dirs) const;
    Ogre::FileInfoList matching(const Ogre::String& pattern, bool recursive, bool dirs) const;

    std::optional<std::uint32_t> checksumOf(const Ogre::String& filename) const;

    ZZIP_DIR* zzipDir = nullptr;
    Ogre::FileInfoList fileList; // central-directory order
    MemberChecksums checksums;
};

// The text of the internal error raised for a damaged member: it names the
// archive and the member, so the log says which file to replace.
std::string damagedMemberText(const std::string& archive, const std::string& member);

// One open member. It counts the bytes it has delivered itself: zziplib
// takes the end of a deflate stream for the end of the member, so a member
// whose data ends before its declared size is caught here, and the
// engine's readers, which read until eof(), always come to an end. It also
// sums the CRC-32 of the member's bytes from the first on, and a member read
// to its end whose sum is not the one its archive declares is damaged: a
// seek past what was summed reads the bytes between, so no byte escapes.
class ScrambledZipDataStream : public Ogre::DataStream {
public:
    // Without a declared checksum the bytes are not checked.
    ScrambledZipDataStream(const Ogre::String& name, ZZIP_FILE* zzipFile, size_t uncompressedSize,
                           const Ogre::String& archiveName, std::optional<std::uint32_t> checksum);
    ~ScrambledZipDataStream() override;

    size_t read(void* buffer, size_t count) override;
    void skip(long count) override;
    void seek(size_t position) override;
    size_t tell() const override;
    bool eof() const override;
    void close() override;

private:
    // Nothing more comes from a damaged member: it is at its end.
    [[noreturn]] void raiseDamaged(const char* source);
    void moveTo(size_t target);
    void readThrough(size_t target);
    void sum(const char* bytes, size_t count);

    ZZIP_FILE* zzipFile;
    Ogre::String archiveName;
    size_t position = 0; // bytes delivered before the next read
    std::optional<std::uint32_t> declaredChecksum;
    std::uint32_t checksum;
    size_t summed = 0; // the first bytes the checksum covers; never less than `position`
};

class ScrambledZipFactory : public Ogre::ArchiveFactory {
public:
    using Ogre::ArchiveFactory::createInstance;

    const Ogre::String& getType() const override;
    // Every "OZ" archive is read-only; the flag asked for plays no part.
    Ogre::Archive* createInstance(const Ogre::String& name, bool readOnly) override;
    void destroyInstance(Ogre::Archive* archive) override;
};
