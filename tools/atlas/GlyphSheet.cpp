#include "GlyphSheet.h"

#include <algorithm>
#include <sstream>

namespace {

const CColour WHITE{1, 1, 1, 1};

// At this size the face's own advances let round digits touch, so every
// gap between two glyphs gets one pixel more.
const int LETTER_SPACING = 1;

} // namespace

std::string drawGlyphGrid(CCanvas& canvas, const FontFace& face, unsigned int fontIndex,
                          const CGlyphGrid& grid)
{
    const int lineHeight = face.lineHeight();
    const int baseline = face.ascender();
    // The face's kerning between every pair of drawn codes, kept by the
    // right-hand character. A pair's amount stands for the whole gap, letter
    // spacing included; a pair that closes the gap exactly (amount 0) cannot
    // be written and keeps the spacing.
    std::ostringstream kerning;
    int widestAdvance = 0;
    std::ostringstream glyphs;
    for (unsigned int code = grid.first; code <= grid.last; ++code) {
        const int slot = int(code - grid.first);
        const int cellX = grid.left + grid.cellSize * (slot % grid.columns);
        const int cellY = grid.top + grid.cellSize * (slot / grid.columns);
        CGlyphImage image = face.glyph(code);
        // A negative bearing cannot be drawn left of the pen; such ink moves
        // right by that much instead.
        const int inkLeft = std::max(0, image.left);
        CMask mask(grid.cellSize, lineHeight);
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.width; ++x) {
                int mx = inkLeft + x, my = baseline - image.top + y;
                if (mx < grid.cellSize - 1 && my >= 0 && my < lineHeight)
                    mask.set(mx, my, image.cover[y * image.width + x]);
            }
        canvas.paint(mask, cellX, cellY, WHITE);

        const int width = image.width > 0 ? std::min(inkLeft + image.width, grid.cellSize - 1) : 0;
        glyphs << "glyph_" << code << ' ' << cellX << ' ' << cellY << ' ' << width << ' '
               << lineHeight << ' ' << image.advance << '\n';
        widestAdvance = std::max(widestAdvance, image.advance);
        for (unsigned int left = grid.first; left <= grid.last; ++left)
            if (int amount = face.kerning(left, code))
                if (amount + LETTER_SPACING != 0)
                    kerning << "kerning_" << code << ' ' << left << ' ' << amount + LETTER_SPACING
                            << '\n';
    }

    std::ostringstream section;
    section << "[font." << fontIndex << "]\n"
            << "lineheight " << lineHeight << '\n'
            << "spacelength " << face.glyph(' ').advance << '\n'
            << "baseline " << baseline << '\n'
            << "monowidth " << widestAdvance << '\n'
            << "range " << grid.first << ' ' << grid.last << '\n'
            << "letterspacing " << LETTER_SPACING << '\n'
            << "offset 0 0\n"
            << glyphs.str() << kerning.str();
    return section.str();
}
