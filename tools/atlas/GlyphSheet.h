#pragma once
// A HUD font drawn into a grid of cells of the atlas texture, with the
// section of the ".atlas" file that describes it.

#include "Canvas.h"
#include "FontFace.h"

#include <string>

struct CGlyphGrid {
    int left, top;        // pixel of the first cell
    int cellSize;         // square cells
    int columns;
    unsigned int first, last; // character codes drawn
};

// Draws every code of the grid white with coverage as alpha, the baseline at
// the face's ascender, and returns the "[font.N]" section: the glyph
// rectangles start at the pen (so the left bearing is part of them), are one
// line high, and carry the face's hinted advances and kerning, with one
// pixel of letter spacing between glyphs.
std::string drawGlyphGrid(CCanvas& canvas, const FontFace& face, unsigned int fontIndex,
                          const CGlyphGrid& grid);
