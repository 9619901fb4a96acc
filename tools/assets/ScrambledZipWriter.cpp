/*
 * Packs the members into an ordinary zip with libzip, in a temporary file beside the target. That
 * file is read back into memory, every byte is XORed with one key, and the result goes to a second
 * temporary file. Only the final rename touches the target path, so an earlier failure leaves the
 * previous archive in place.
 */
#include "tools/assets/ScrambledZipWriter.h"

#include "resources/ResourceKey.h"

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// 2000-01-01 12:00; every member carries it so that builds are repeatable.
const time_t MEMBER_TIME = 946728000;

void check(bool ok, zip_t* archive, const std::string& what)
{
    if (!ok)
        throw std::runtime_error(what + ": " + (archive ? zip_strerror(archive) : "libzip"));
}

} // namespace

void writeScrambledZip(const std::string& path, const MemberList& members)
{
    const std::string plain = path + ".zip-part";
    // A leftover from an interrupted run would make ZIP_EXCL refuse the open.
    std::remove(plain.c_str());
    int error = 0;
    zip_t* archive = zip_open(plain.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        throw std::runtime_error("cannot create " + plain);
    for (const auto& [name, bytes] : members) {
        // The final 0 leaves the buffer with the caller. libzip reads it during zip_close, so the
        // strings in members must live until then.
        zip_source_t* source = zip_source_buffer(archive, bytes->data(), bytes->size(), 0);
        check(source != nullptr, archive, "zip source for " + name);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
        // The archive owns the source only once the add succeeds.
        if (index < 0)
            zip_source_free(source);
        check(index >= 0, archive, "adding " + name);
        const zip_uint64_t i = zip_uint64_t(index);
        check(zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 9) == 0, archive, "compression of " + name);
        check(zip_file_set_mtime(archive, i, MEMBER_TIME, 0) == 0, archive, "time of " + name);
        check(zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) == 0,
              archive, "attributes of " + name);
    }
    if (zip_close(archive) != 0) {
        // Copied first, because zip_discard frees the archive that holds the text.
        const std::string why = zip_strerror(archive);
        zip_discard(archive);
        throw std::runtime_error("writing " + plain + ": " + why);
    }

    std::ifstream in(plain, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string bytes = buffer.str();
    in.close();
    std::remove(plain.c_str());
    for (char& c : bytes)
        c = char((unsigned char)c ^ RESOURCE_KEY);
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + part);
    }
    if (std::rename(part.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot replace " + path);
}
