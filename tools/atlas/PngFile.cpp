/*
 * Builds a whole PNG in memory and writes it to disk in one go. The rows are gathered and deflated
 * first, so a compression failure returns before the target file is opened or truncated.
 */
#include "PngFile.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>

namespace {

// Takes the top byte first, as PNG stores its integers: 640 goes out as 00 00 02 80.
void putBigEndian(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// Length, type, data, then the CRC of type and data.
void putChunk(std::vector<unsigned char>& out, const char type[4],
              const std::vector<unsigned char>& data)
{
    // The length covers the data alone, whereas the CRC also covers the type, hence the separate
    // body.
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian(out, static_cast<std::uint32_t>(crc32(0L, body.data(), uInt(body.size()))));
}

} // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba)
{
    // Every row starts with filter type 0 (none).
    std::vector<unsigned char> raw;
    // Each row takes one byte more than its pixels: a 2 x 2 picture needs 2 * (2 * 4 + 1) = 18
    // bytes.
    raw.reserve(std::size_t(height) * (width * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba.begin() + std::size_t(y) * width * 4,
                   rgba.begin() + std::size_t(y + 1) * width * 4);
    }
    // This is the worst-case size; compress2 replaces it with the size really used, and the resize
    // below cuts off the unused tail, which must not end up in the IDAT chunk.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<unsigned char> header;
    putBigEndian(header, std::uint32_t(width));
    putBigEndian(header, std::uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter set, no interlace

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return bool(out);
}
