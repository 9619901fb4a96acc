#include "resources/ScrambledZip.h"
#include "resources/ByteScrambler.h"

#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreStringVector.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>

zzip_plugin_io_handlers gScrambledIo;
int gScrambledBytesRead = 0;

namespace {

// zziplib keeps a pointer to the list; the callers always pass the full
// name, so zziplib's second try with the extension appended never matters.
zzip_strings_t ARCHIVE_EXTENSIONS[] = {".oz", nullptr};

// zziplib marks a directory entry by a compressed size with all bits set.
constexpr size_t DIRECTORY_SIZE = size_t(-1);

const char* const ARCHIVE_TYPE = "OZ";

void fillScrambledIo()
{
    zzip_init_io(&gScrambledIo, 0);
    gScrambledIo.fd.read = scrambledRead;
}

// Deflate makes at most 1032 bytes of one packed byte (runs of the longest
// match at the shortest codes).
constexpr std::uint64_t MOST_INFLATED_PER_BYTE = 1032;

bool isDirectory(const Ogre::FileInfo& info)
{
    return info.compressedSize == DIRECTORY_SIZE;
}

// The size of the archive file zziplib reads, whatever became of its name.
std::uint64_t archiveBytes(ZZIP_DIR* dir)
{
    struct stat status;
    return ::fstat(zzip_dirfd(dir), &status) == 0 ? std::uint64_t(status.st_size) : 0;
}

// The packed data lies inside the archive, and the declared size is what
// those packed bytes can give. zziplib hands the 32-bit size fields on as
// int, so they are read back as unsigned first.
bool sizesFit(const ZZIP_STAT& status, std::uint64_t archiveBytes)
{
    std::uint64_t packed = std::uint32_t(status.d_csize);
    std::uint64_t declared = std::uint32_t(status.st_size);
    std::uint64_t most = status.d_compr == 0 ? packed : packed * MOST_INFLATED_PER_BYTE;
    return packed <= archiveBytes && declared <= most;
}

} // namespace

zzip_ssize_t scrambledRead(int fd, void* buffer, zzip_size_t count)
{
    zzip_ssize_t n = ::read(fd, buffer, count);
    if (n <= 0)
        return n;
    CByteScrambler().descramble(static_cast<unsigned char*>(buffer), size_t(n));
    gScrambledBytesRead += int(n);
    return n;
}

std::string damagedMemberText(const std::string& archive, const std::string& member)
{
    return archive + " - error whilst reading " + member + ": Corrupted archive.";
}

std::string describeZzipError(int code)
{
    switch (code) {
    case ZZIP_NO_ERROR:
        return "";
    case ZZIP_OUTOFMEM:
        return "Out of memory.";
    case ZZIP_DIR_OPEN:
    case ZZIP_DIR_STAT:
    case ZZIP_DIR_SEEK:
    case ZZIP_DIR_READ:
    // A damaged, cut-off or wrongly keyed file has no readable central
    // directory; to the player that is a zip file that cannot be read.
    case ZZIP_DIR_TOO_SHORT:
    case ZZIP_DIR_EDH_MISSING:
        return "Unable to read zip file.";
    case ZZIP_UNSUPP_COMPR:
        return "Unsupported compression format.";
    case ZZIP_CORRUPTED:
        return "Corrupted archive.";
    default:
        return "Unknown error.";
    }
}

// ---------------------------------------------------------------------------

ScrambledZip::ScrambledZip(const Ogre::String& name, const Ogre::String& archType)
    : Ogre::Archive(name, archType)
{
    fillScrambledIo();
}

ScrambledZip::~ScrambledZip()
{
    unload();
}

void ScrambledZip::load()
{
    if (zzipDir)
        return;
    zzip_error_t code = ZZIP_NO_ERROR;
    zzipDir = zzip_dir_open_ext_io(mName.c_str(), &code, ARCHIVE_EXTENSIONS, &gScrambledIo);
    checkZzipError(code, "opening ZIP file");

    ZZIP_DIRENT entry;
    while (zzip_dir_read(zzipDir, &entry)) {
        Ogre::FileInfo info;
        info.archive = this;
        info.filename = entry.d_name;
        Ogre::StringUtil::splitFilename(info.filename, info.basename, info.path);
        info.compressedSize = size_t(entry.d_csize);
        info.uncompressedSize = size_t(entry.st_size);
        if (info.basename.empty()) {
            info.filename = info.filename.substr(0, info.filename.length() - 1);
            Ogre::StringUtil::splitFilename(info.filename, info.basename, info.path);
            info.compressedSize = DIRECTORY_SIZE;
        }
        fileList.push_back(info);
    }
    checksums = readMemberChecksums(zzip_dirfd(zzipDir));
}

void ScrambledZip::unload()
{
    if (!zzipDir)
        return;
    zzip_dir_close(zzipDir);
    zzipDir = nullptr;
    fileList.clear();
    checksums.clear();
}

Ogre::DataStreamPtr ScrambledZip::open(const Ogre::String& filename, bool) const
{
    gScrambledBytesRead = 0;
    ZZIP_FILE* file = zzipDir ? zzip_file_open(zzipDir, filename.c_str(), ZZIP_ONLYZIP | ZZIP_CASELESS)
                              : nullptr;
    ZZIP_STAT status;
    if (file && zzip_file_stat(file, &status) != 0) {
        zzip_file_close(file);
        file = nullptr;
    }
    if (!file) {
        std::string reason = describeZzipError(zzipDir ? zzip_error(zzipDir) : ZZIP_DIR_OPEN);
        std::string line = mName + " - Unable to open file " + filename + ", error was '" + reason + "'";
        Ogre::LogManager::getSingleton().logMessage(line, Ogre::LML_NORMAL);
        OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, line, "OZ::open");
    }
    if (!sizesFit(status, archiveBytes(zzipDir))) {
        zzip_file_close(file);
        OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, damagedMemberText(mName, filename), "OZ::open");
    }
    return Ogre::DataStreamPtr(OGRE_NEW ScrambledZipDataStream(
        filename, file, size_t(std::uint32_t(status.st_size)), mName, checksumOf(filename)));
}

// The member zziplib opens for a name asked without regard to case is the
// first it finds; its stat names it as stored.
std::optional<std::uint32_t> ScrambledZip::checksumOf(const Ogre::String& filename) const
{
    ZZIP_STAT status;
    if (zzip_dir_stat(zzipDir, filename.c_str(), &status, ZZIP_CASELESS) != ZZIP_NO_ERROR || !status.d_name)
        return std::nullopt;
    auto found = checksums.find(status.d_name);
    if (found == checksums.end())
        return std::nullopt;
    return found->second;
}

bool ScrambledZip::selected(const Ogre::FileInfo& info, bool recursive, bool dirs) const
{
    return isDirectory(info) == dirs && (recursive || info.path.empty());
}

Ogre::StringVectorPtr ScrambledZip::list(bool recursive, bool dirs) const
{
    auto names = std::make_shared<Ogre::StringVector>();
    for (const Ogre::FileInfo& info : fileList)
        if (selected(info, recursive, dirs))
            names->push_back(info.filename);
    return names;
}

Ogre::FileInfoListPtr ScrambledZip::listFileInfo(bool recursive, bool dirs) const
{
    auto infos = std::make_shared<Ogre::FileInfoList>();
    for (const Ogre::FileInfo& info : fileList)
        if (selected(info, recursive, dirs))
            infos->push_back(info);
    return infos;
}

Ogre::FileInfoList ScrambledZip::matching(const Ogre::String& pattern, bool recursive, bool dirs) const
{
    // A pattern with a separator in it is compared with whole paths.
    bool fullMatch = pattern.find_first_of("/\\") != Ogre::String::npos;
    Ogre::FileInfoList found;
    for (const Ogre::FileInfo& info : fileList) {
        // Whole paths reach into folders even when the search does not.
        if (!selected(info, recursive || fullMatch, dirs))
            continue;
        const Ogre::String& name = fullMatch ? info.filename : info.basename;
        if (Ogre::StringUtil::match(name, pattern, false))
            found.push_back(info);
    }
    return found;
}

Ogre::StringVectorPtr ScrambledZip::find(const Ogre::String& pattern, bool recursive, bool dirs) const
{
    auto names = std::make_shared<Ogre::StringVector>();
    for (const Ogre::FileInfo& info : matching(pattern, recursive, dirs))
        names->push_back(info.filename);
    return names;
}

Ogre::FileInfoListPtr ScrambledZip::findFileInfo(const Ogre::String& pattern, bool recursive,
                                                 bool dirs) const
{
    return std::make_shared<Ogre::FileInfoList>(matching(pattern, recursive, dirs));
}

bool ScrambledZip::exists(const Ogre::String& filename) const
{
    ZZIP_STAT status;
    return zzipDir && zzip_dir_stat(zzipDir, filename.c_str(), &status, ZZIP_CASELESS) == ZZIP_NO_ERROR;
}

time_t ScrambledZip::getModifiedTime(const Ogre::String&) const
{
    struct stat status;
    if (::stat(mName.c_str(), &status) != 0)
        return 0;
    return status.st_mtime;
}

void ScrambledZip::checkZzipError(int code, const std::string& operation) const
{
    if (code == ZZIP_NO_ERROR)
        return;
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR,
                mName + " - error whilst " + operation + ": " + describeZzipError(code),
                "OZ::checkZzipError");
}

// ---------------------------------------------------------------------------

ScrambledZipDataStream::ScrambledZipDataStream(const Ogre::String& name, ZZIP_FILE* zzipFile,
                                               size_t uncompressedSize,
                                               const Ogre::String& archiveName,
                                               std::optional<std::uint32_t> checksum)
    : Ogre::DataStream(name, READ)
    , zzipFile(zzipFile)
    , archiveName(archiveName)
    , declaredChecksum(checksum)
    , checksum(std::uint32_t(crc32(0L, Z_NULL, 0)))
{
    mSize = uncompressedSize;
}

ScrambledZipDataStream::~ScrambledZipDataStream()
{
    close();
}

void ScrambledZipDataStream::raiseDamaged(const char* source)
{
    position = mSize;
    OGRE_EXCEPT(Ogre::Exception::ERR_INTERNAL_ERROR, damagedMemberText(archiveName, mName), source);
}

size_t ScrambledZipDataStream::read(void* buffer, size_t count)
{
    if (!zzipFile)
        return 0;
    size_t wanted = std::min(count, mSize - position);
    char* bytes = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < wanted) {
        zzip_ssize_t n = zzip_file_read(zzipFile, bytes + got, wanted - got);
        // A deflate stream that cannot be inflated, or nothing more below
        // the declared size (the member's data ends early): damaged alike.
        if (n <= 0)
            raiseDamaged("OZDataStream::read");
        got += size_t(n);
    }
    const size_t start = position;
    position += got;
    if (position > summed)
        sum(bytes + (summed - start), position - summed);
    return got;
}

// Adds the bytes just after the summed ones; the last byte settles it.
void ScrambledZipDataStream::sum(const char* bytes, size_t count)
{
    checksum = std::uint32_t(crc32(checksum, reinterpret_cast<const Bytef*>(bytes), uInt(count)));
    summed += count;
    if (summed == mSize && declaredChecksum && checksum != *declaredChecksum)
        raiseDamaged("OZDataStream::read");
}

void ScrambledZipDataStream::skip(long count)
{
    seek(position + size_t(count));
}

// A place beyond the end is refused and changes nothing. Past the summed
// bytes the member is read up to the place, so that it is still checked
// whole; it would be inflated up to there anyway.
void ScrambledZipDataStream::seek(size_t target)
{
    if (!zzipFile || target > mSize)
        return;
    if (target > summed)
        readThrough(target);
    else
        moveTo(target);
}

// zziplib reaches a place in a deflated member by inflating up to it, so a
// member that ends early shows here too: zziplib then fails, or puts itself
// at the end.
void ScrambledZipDataStream::moveTo(size_t target)
{
    if (zzip_seek(zzipFile, zzip_off_t(target), SEEK_SET) != zzip_off_t(target))
        raiseDamaged("OZDataStream::seek");
    position = target;
}

void ScrambledZipDataStream::readThrough(size_t target)
{
    if (position != summed)
        moveTo(summed);
    char scratch[4096];
    while (position < target)
        read(scratch, std::min(sizeof scratch, target - position));
}

size_t ScrambledZipDataStream::tell() const
{
    return position;
}

bool ScrambledZipDataStream::eof() const
{
    return !zzipFile || position >= mSize;
}

void ScrambledZipDataStream::close()
{
    if (!zzipFile)
        return;
    zzip_file_close(zzipFile);
    zzipFile = nullptr;
}

// ---------------------------------------------------------------------------

const Ogre::String& ScrambledZipFactory::getType() const
{
    static const Ogre::String type = ARCHIVE_TYPE;
    return type;
}

Ogre::Archive* ScrambledZipFactory::createInstance(const Ogre::String& name, bool)
{
    // The archive carries the factory's own type: OGRE's archive manager
    // finds the factory that destroys an archive by the archive's type.
    return OGRE_NEW ScrambledZip(name, getType());
}

void ScrambledZipFactory::destroyInstance(Ogre::Archive* archive)
{
    OGRE_DELETE archive;
}
