#pragma once
// Writes 8-bit RGBA pictures as PNG files (zlib does the compression).

#include <string>
#include <vector>

// `rgba` holds width x height pixels, top row first. False when the file
// cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba);
