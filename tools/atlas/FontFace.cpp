/*
 * Loads a font face through FreeType and turns text into measurements and coverage masks. A
 * FontLibrary owns the FreeType instance, and each FontFace opened from it holds one face at one
 * pixel size. glyph renders a single character, and the line methods place glyphs by adding
 * kerning and advances to a running pen. The library must outlive its faces, since closing it also
 * releases them.
 */
#include "FontFace.h"

#include <algorithm>
#include <stdexcept>

FontLibrary::FontLibrary()
{
    if (FT_Init_FreeType(&handle) != 0)
        throw std::runtime_error("FreeType did not start");
}

FontLibrary::~FontLibrary()
{
    FT_Done_FreeType(handle);
}

FontFace::FontFace(FontLibrary& library, const std::string& path, int pixelSize)
{
    if (FT_New_Face(library.handle, path.c_str(), 0, &face_) != 0)
        throw std::runtime_error("cannot read the font face " + path);
    // A width of 0 tells FreeType to use the same value as the height.
    if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize)) != 0)
        throw std::runtime_error("the face " + path + " has no size " + std::to_string(pixelSize));
}

FontFace::~FontFace()
{
    FT_Done_Face(face_);
}

CGlyphImage FontFace::glyph(unsigned int code) const
{
    CGlyphImage image;
    // A character that cannot be loaded returns the image unfilled, without an error.
    if (FT_Load_Char(face_, code, FT_LOAD_RENDER) != 0)
        return image;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = int(bitmap.width);
    image.rows = int(bitmap.rows);
    // FreeType advances are in 1/64 pixel, and adding 32 before the shift rounds to the nearest
    // pixel: 100 becomes 132 >> 6 = 2.
    image.advance = int((slot->advance.x + 32) >> 6);
    image.cover.resize(std::size_t(image.width) * image.rows);
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.width; ++x)
            image.cover[y * image.width + x] = bitmap.buffer[y * bitmap.pitch + x] / 255.0f;
    return image;
}

int FontFace::kerning(unsigned int left, unsigned int right) const
{
    // Faces without a kerning table skip the lookup and leave the spacing to the advances.
    if (!FT_HAS_KERNING(face_))
        return 0;
    FT_Vector delta{0, 0};
    FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right),
                   FT_KERNING_DEFAULT, &delta);
    return int((delta.x + 32) >> 6);
}

int FontFace::ascender() const
{
    return int(face_->size->metrics.ascender >> 6);
}

int FontFace::lineHeight() const
{
    return int(face_->size->metrics.height >> 6);
}

int FontFace::lineWidth(const std::string& text) const
{
    int pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast keeps bytes above 127 from turning into negative codes; each byte counts as one
        // character.
        unsigned int code = static_cast<unsigned char>(text[i]);
        if (i > 0)
            pen += kerning(static_cast<unsigned char>(text[i - 1]), code);
        pen += glyph(code).advance;
    }
    return pen;
}

// Works in two passes: the first places the glyphs and finds the extents, the second copies them
// into a mask of exactly that size plus margins.
CMask FontFace::line(const std::string& text, int margin, int& baseline) const
{
    std::vector<CGlyphImage> glyphs;
    std::vector<int> pens;
    int pen = 0, top = 0, bottom = 0, right = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned int code = static_cast<unsigned char>(text[i]);
        if (i > 0)
            pen += kerning(static_cast<unsigned char>(text[i - 1]), code);
        glyphs.push_back(glyph(code));
        pens.push_back(pen);
        const CGlyphImage& g = glyphs.back();
        top = std::max(top, g.top);
        // Rows below the baseline: a glyph of 13 rows whose top is 10 above it reaches 3 below.
        bottom = std::max(bottom, g.rows - g.top);
        right = std::max(right, pen + g.left + g.width);
        pen += g.advance;
    }
    // With top 10, bottom 3 and margin 8, the baseline is row 18 and the mask is 29 rows high.
    // Empty text gives a blank mask made of margins only.
    baseline = margin + top;
    CMask mask(right + 2 * margin, top + bottom + 2 * margin);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const CGlyphImage& g = glyphs[i];
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x) {
                int mx = margin + pens[i] + g.left + x, my = baseline - g.top + y;
                // A glyph can start left of its pen, even beyond the margin, and set does not
                // check bounds. Rows need no test, as top and bottom cover every glyph.
                if (mx >= 0 && mx < mask.width)
                    mask.set(mx, my, std::max(mask.at(mx, my), g.cover[y * g.width + x]));
            }
    }
    return mask;
}
