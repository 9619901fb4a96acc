/*
 * Builds a whole PNG in memory, which writePng then sends to disk in a single write. encodePng
 * filters the rows into one buffer, deflates it with zlib and places the result between a header
 * chunk and an empty end chunk. putChunk frames each of the three, and putBigEndian gives integers
 * the byte order PNG requires.
 */
#include "tools/png/PngEncoder.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace {

void putBigEndian(std::string& out, unsigned long v)
{
    out.push_back(char((v >> 24) & 255));
    out.push_back(char((v >> 16) & 255));
    out.push_back(char((v >> 8) & 255));
    out.push_back(char(v & 255));
}

void putChunk(std::string& out, const char* type, const std::string& payload)
{
    putBigEndian(out, payload.size());
    // The length above counts the payload alone, but the CRC must also cover the four type bytes,
    // so both are joined before crc32 runs.
    std::string body = std::string(type, 4) + payload;
    out += body;
    putBigEndian(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
}

} // namespace

std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels)
{
    const size_t stride = size_t(width) * channels;

    // Each row is filtered with "up" (type 2): smooth pictures compress well.
    std::string raw;
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(char(2));
        for (size_t i = 0; i < stride; ++i) {
            // Row 0 has nothing above it and is taken against zeros. Differences wrap modulo 256:
            // a 3 below a 250 is stored as 9, and a decoder gets 3 back from 250 + 9 = 259.
            const unsigned char above = y > 0 ? pixels[(y - 1) * stride + i] : 0;
            raw.push_back(char((pixels[y * stride + i] - above) & 255));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9)
        != Z_OK)
        throw std::runtime_error("zlib could not compress a picture");
    // compress2 has replaced the worst-case bound with the real length, so the unused tail is cut
    // before the chunk is measured.
    packed.resize(packedSize);

    std::string header;
    putBigEndian(header, unsigned(width));
    putBigEndian(header, unsigned(height));
    header.push_back(char(8));                      // bits per channel
    header.push_back(char(channels == 4 ? 6 : 2));  // colour type: RGBA or RGB
    header.append(3, '\0');                         // deflate, adaptive filters, no interlace

    std::string png("\x89PNG\r\n\x1a\n", 8);
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", "");
    return png;
}

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba)
{
    const std::string png = encodePng(width, height, 4, rgba);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    return bool(out);
}
