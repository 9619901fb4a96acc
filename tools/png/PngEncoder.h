#pragma once
// PNG encoding of 8-bit RGB or RGBA pictures: one zlib stream, no time or
// text chunks, so the same picture always gives the same bytes.

#include <string>
#include <vector>

// `pixels` holds width x height pixels of `channels` bytes (3 or 4), top
// row first.
std::string encodePng(int width, int height, int channels, const std::vector<unsigned char>& pixels);

// Writes RGBA pixels as a PNG file; false when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);
