/*
 * Turns font files into glyph sheets that text can be measured with and drawn from. The database
 * opens faces through FreeType, picks the closest one for a requested style and builds a sheet the
 * first time a combination of face, size and underline is asked for. Later requests return the
 * same cached font, which the database owns. On the text side, nextCodePoint decodes UTF-8 and the
 * font maps each code point to its glyph.
 */
#include "menu/UiFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>

namespace {

constexpr int SHEET_WIDTH = 512;
constexpr int GLYPH_PADDING = 1;

// The characters every sheet holds: printable ASCII and Latin-1.
std::vector<uint32_t> sheetCharacters()
{
    std::vector<uint32_t> characters;
    for (uint32_t c = 32; c < 127; ++c)
        characters.push_back(c);
    for (uint32_t c = 160; c < 256; ++c)
        characters.push_back(c);
    return characters;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string familyFromPath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The family ends at the first dash or dot: "fonts/Sans-Bold.ttf" gives "Sans". With neither,
    // the whole file name is used.
    size_t end = file.find_first_of("-.");
    return file.substr(0, end);
}

int nextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result *= 2;
    return result;
}

} // namespace

uint32_t nextCodePoint(const std::string& text, size_t& at)
{
    // The caller must pass a position inside the text. It moves forward by at least one byte on
    // every path, so loops over a string end even on malformed input.
    const unsigned char first = static_cast<unsigned char>(text[at]);
    int length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3
                                                          : (first >> 3) == 0x1E ? 4
                                                                                 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The mask strips the length bits from the first byte. For C3 A9 the length is 2, C3 & 1F
    // gives 3, and (3 << 6) | 29 gives E9 (all in hex but the shift).
    uint32_t codePoint = length == 1 ? first : first & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            // Skips only the first byte, so the byte that broke the sequence is read again as a
            // possible start.
            ++at;
            return 0xFFFD;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    at += length;
    return codePoint;
}

const UiGlyph* UiFont::glyph(uint32_t codePoint) const
{
    auto found = glyphs.find(codePoint);
    // Characters missing from the sheet are shown as a question mark; null is left for a font that
    // lacks that too.
    if (found == glyphs.end())
        found = glyphs.find('?');
    return found == glyphs.end() ? nullptr : &found->second;
}

int UiFont::textWidth(const std::string& utf8) const
{
    int width = 0;
    for (size_t at = 0; at < utf8.size();)
        if (const UiGlyph* g = glyph(nextCodePoint(utf8, at)))
            width += g->advance;
    return width;
}

UiFontDatabase::UiFontDatabase()
{
    // A null library makes every later loadFontFace return false.
    if (FT_Init_FreeType(&library) != 0)
        library = nullptr;
}

UiFontDatabase::~UiFontDatabase()
{
    cache.clear();
    // Faces belong to the library, so they must be closed before it is.
    for (Face& face : faces)
        FT_Done_Face(face.face);
    if (library)
        FT_Done_FreeType(library);
}

bool UiFontDatabase::loadFontFace(const std::string& path)
{
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, path.c_str(), 0, &face) != 0)
        return false;
    faces.push_back({lowerCase(familyFromPath(path)), (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                     (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0, face});
    return true;
}

const UiFontDatabase::Face* UiFontDatabase::chooseFace(const std::string& family, bool bold,
                                                       bool italic) const
{
    if (faces.empty())
        return nullptr;
    const std::string wanted = lowerCase(family);
    const bool known = std::any_of(faces.begin(), faces.end(),
                                   [&](const Face& face) { return face.family == wanted; });
    // An unknown family falls back to that of the first face loaded, so load order decides the
    // default.
    const std::string chosen = known ? wanted : faces.front().family;
    const Face* best = nullptr;
    int bestScore = -1;
    for (const Face& face : faces) {
        if (face.family != chosen)
            continue;
        // Weight outranks slant: a face matching only bold scores 2 and beats one matching only
        // italic with 1. On a tie the face loaded first stays.
        int score = (face.bold == bold ? 2 : 0) + (face.italic == italic ? 1 : 0);
        if (score > bestScore) {
            best = &face;
            bestScore = score;
        }
    }
    return best;
}

UiFont* UiFontDatabase::font(const std::string& family, int size, bool bold, bool italic,
                             bool underline)
{
    const Face* face = chooseFace(family, bold, italic);
    if (!face)
        return nullptr;
    // Clamped before the key is made, so sizes of 0 and below share the entry for 1.
    size = std::max(1, size);
    auto key = std::make_tuple(face, size, underline);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, makeFont(*face, size, underline)).first;
    return found->second.get();
}

std::vector<UiFont*> UiFontDatabase::fonts() const
{
    std::vector<UiFont*> all;
    for (const auto& entry : cache)
        all.push_back(entry.second.get());
    return all;
}

std::unique_ptr<UiFont> UiFontDatabase::makeFont(const Face& face, int size, bool underline)
{
    std::unique_ptr<UiFont> font(new UiFont);
    font->size = size;
    font->underline = underline;
    FT_Face ft = face.face;
    FT_Set_Pixel_Sizes(ft, 0, FT_UInt(size));
    // FreeType gives these metrics in 1/64 pixel, hence the shift by 6: 832 becomes 13. The
    // descender is normally negative and is negated to a distance below the baseline.
    font->ascent = int(ft->size->metrics.ascender >> 6);
    font->descent = int(-ft->size->metrics.descender >> 6);
    font->height = int(ft->size->metrics.height >> 6);
    // Half the size stands in when the letter x cannot be loaded.
    font->xHeight = size / 2;
    if (FT_Load_Char(ft, 'x', FT_LOAD_DEFAULT) == 0)
        font->xHeight = int(ft->glyph->metrics.height >> 6);

    // Render every glyph, then pack them row by row into the sheet.
    struct Bitmap {
        uint32_t codePoint;
        UiGlyph glyph;
        std::vector<unsigned char> coverage;
    };
    std::vector<Bitmap> bitmaps;
    for (uint32_t c : sheetCharacters()) {
        // Characters the face lacks are left out, except the question mark, which glyph() falls
        // back on.
        if (FT_Get_Char_Index(ft, c) == 0 && c != '?')
            continue;
        if (FT_Load_Char(ft, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot slot = ft->glyph;
        Bitmap bitmap{c, {}, {}};
        bitmap.glyph.advance = int(slot->advance.x >> 6);
        bitmap.glyph.left = slot->bitmap_left;
        bitmap.glyph.top = slot->bitmap_top;
        bitmap.glyph.width = int(slot->bitmap.width);
        bitmap.glyph.height = int(slot->bitmap.rows);
        for (int row = 0; row < bitmap.glyph.height; ++row) {
            // Rows lie pitch bytes apart, which can be more than the width, so they are copied one
            // by one without the padding. The copy is needed because the next load reuses the
            // slot.
            const unsigned char* line = slot->bitmap.buffer + row * slot->bitmap.pitch;
            bitmap.coverage.insert(bitmap.coverage.end(), line, line + bitmap.glyph.width);
        }
        bitmaps.push_back(std::move(bitmap));
    }

    int x = GLYPH_PADDING, y = GLYPH_PADDING, rowHeight = 0;
    std::vector<std::pair<int, int>> places;
    for (const Bitmap& bitmap : bitmaps) {
        // Starts a new row when the glyph and its padding would pass the edge: 20 pixels wide fits
        // at x 491 (491 + 20 + 1 = 512) but wraps at 492.
        if (x + bitmap.glyph.width + GLYPH_PADDING > SHEET_WIDTH) {
            x = GLYPH_PADDING;
            y += rowHeight + GLYPH_PADDING;
            rowHeight = 0;
        }
        // Kept in step with bitmaps, so the same index finds both below.
        places.emplace_back(x, y);
        x += bitmap.glyph.width + GLYPH_PADDING;
        rowHeight = std::max(rowHeight, bitmap.glyph.height);
    }
    font->sheetWidth = SHEET_WIDTH;
    font->sheetHeight = nextPowerOfTwo(y + rowHeight + GLYPH_PADDING);
    font->sheet.assign(size_t(font->sheetWidth) * font->sheetHeight * 4, 0);
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const Bitmap& bitmap = bitmaps[i];
        const auto [gx, gy] = places[i];
        for (int row = 0; row < bitmap.glyph.height; ++row) {
            for (int column = 0; column < bitmap.glyph.width; ++column) {
                unsigned char* pixel =
                    &font->sheet[(size_t(gy + row) * font->sheetWidth + gx + column) * 4];
                // White with the coverage as alpha, so a text colour can be multiplied in. Pixels
                // between glyphs stay fully transparent from the fill above.
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = bitmap.coverage[size_t(row) * bitmap.glyph.width + column];
            }
        }
        UiGlyph glyph = bitmap.glyph;
        // Texture coordinates are fractions of the sheet, so they can be worked out only now that
        // packing has settled its height.
        glyph.u0 = float(gx) / font->sheetWidth;
        glyph.v0 = float(gy) / font->sheetHeight;
        glyph.u1 = float(gx + glyph.width) / font->sheetWidth;
        glyph.v1 = float(gy + glyph.height) / font->sheetHeight;
        font->glyphs[bitmap.codePoint] = glyph;
    }
    return font;
}
