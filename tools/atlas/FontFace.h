#pragma once
// FreeType faces: glyph coverage and metrics at a pixel size, and whole
// lines of text rendered into a coverage mask.

#include "Canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    FT_Library handle = nullptr;
};

struct CGlyphImage {
    int left = 0;    // ink's offset right of the pen
    int top = 0;     // ink's top row above the baseline
    int width = 0, rows = 0;
    int advance = 0; // pen advance in whole pixels
    std::vector<float> cover; // rows x width
};

class FontFace {
public:
    // Throws std::runtime_error when the file is no readable face.
    FontFace(FontLibrary& library, const std::string& path, int pixelSize);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    CGlyphImage glyph(unsigned int code) const;
    // Horizontal kerning between two character codes in whole pixels.
    int kerning(unsigned int left, unsigned int right) const;
    int ascender() const;
    int lineHeight() const;

    // The text on one line with its baseline at `baseline` rows from the
    // top of a mask `margin` pixels wider than the ink on every side.
    CMask line(const std::string& text, int margin, int& baseline) const;
    // The pen travel of the text, kerning included.
    int lineWidth(const std::string& text) const;

private:
    FT_Face face_ = nullptr;
};
