/*
 * Opens font faces through FreeType and turns strings into coverage masks, which drawText layers
 * onto a canvas as glow, outline and lettering. Rendering first measures the text, both to place
 * it and to set the glyph size. One lock covers opening, measuring and rendering, and it is
 * recursive because rendering measures while already holding it.
 */
#include "tools/assets/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace {

// FreeType's library and faces serve one thread at a time.
std::recursive_mutex gFreeTypeLock;

// The library starts on the first call; the FontFace constructor calls this with the lock held,
// which keeps the null check to one thread.
FT_Library library()
{
    static FT_Library lib = nullptr;
    if (!lib && FT_Init_FreeType(&lib) != 0)
        throw std::runtime_error("FreeType could not start");
    return lib;
}

} // namespace

FontFace::FontFace(const std::string& file)
{
    std::lock_guard<std::recursive_mutex> lock(gFreeTypeLock);
    const std::string path = std::string(ZELQAR_FONT_DIR) + "/" + file;
    if (FT_New_Face(library(), path.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot open font " + path);
}

FontFace::~FontFace()
{
    FT_Done_Face(face);
}

float FontFace::measure(const std::string& text, float pixels) const
{
    std::lock_guard<std::recursive_mutex> lock(gFreeTypeLock);
    // Sizes go in as 1/64 units, and at 72 dpi one point is one pixel: 15 pixels become 960. The
    // size stays set on the face, and render relies on that.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(pixels * 64)), 72, 72);
    float width = 0;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            width += face->glyph->advance.x / 64.0f;
    }
    return width;
}

void FontFace::render(CMask& mask, const std::string& text, float pixels, float x, float baseline,
                      TextAlign align) const
{
    std::lock_guard<std::recursive_mutex> lock(gFreeTypeLock);
    const float width = measure(text, pixels);
    // For width 100 and x = 256 the pen starts at 256, 206 or 156 for left, centre and right.
    float pen = align == ALIGN_LEFT ? x : align == ALIGN_CENTRE ? x - width * 0.5f : x - width;
    for (unsigned char c : text) {
        // measure also leaves out the advance of a character that fails to load, so the two stay
        // in step.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        const int left = int(std::lround(pen)) + g->bitmap_left;
        const int top = int(std::lround(baseline)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int px = left + int(col), py = top + int(row);
                if (px < 0 || py < 0 || px >= mask.width() || py >= mask.height())
                    continue;
                const float v = g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0f;
                mask.at(px, py) = std::min(1.0f, mask.at(px, py) + v);
            }
        pen += g->advance.x / 64.0f;
    }
}

FontFace& boldFace()
{
    static FontFace face("FreeSansBold.otf");
    return face;
}

FontFace& regularFace()
{
    static FontFace face("FreeSans.otf");
    return face;
}

void drawText(CCanvas& canvas, const std::string& text, float x, float baseline,
              const CTextStyle& style)
{
    CMask mask(canvas.width(), canvas.height());
    (style.bold ? boldFace() : regularFace()).render(mask, text, style.size, x, baseline, style.align);
    if (style.glowRadius > 0)
        canvas.composite(mask.blurred(int(style.glowRadius)), style.glowColour, BLEND_ADD);
    if (style.outline > 0) {
        CMask thick = mask.blurred(int(style.outline));
        // Four times the blurred coverage, capped at 1, makes a firm rim: 0.25 and above becomes
        // 1, while 0.1 becomes 0.4.
        for (int y = 0; y < thick.height(); ++y)
            for (int x2 = 0; x2 < thick.width(); ++x2)
                thick.at(x2, y) = std::min(1.0f, thick.at(x2, y) * 4.0f);
        canvas.composite(thick, style.outlineColour);
    }
    canvas.composite(mask, style.colour);
}
