#pragma once
// The menu's text: font faces read with FreeType and, for every face and
// pixel size the documents ask for, a font whose glyphs are drawn once into
// one RGBA sheet (white, coverage in alpha) that becomes a texture.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct UiTexture;
struct FT_LibraryRec_;
struct FT_FaceRec_;

struct UiGlyph {
    int advance = 0;         // pixels to the next pen position
    int left = 0, top = 0;   // bitmap offset from the pen on the baseline (top: upward)
    int width = 0, height = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class UiFont {
public:
    int size = 0;
    int ascent = 0, descent = 0, height = 0, xHeight = 0;
    bool underline = false;

    // The glyph of a character; characters the sheet lacks show as '?'.
    const UiGlyph* glyph(uint32_t codePoint) const;
    int textWidth(const std::string& utf8) const;

    std::map<uint32_t, UiGlyph> glyphs;
    std::vector<unsigned char> sheet; // RGBA, sheetWidth x sheetHeight
    int sheetWidth = 0, sheetHeight = 0;

    // The sheet's texture once it has been made (null before, or when the
    // engine could not make one).
    UiTexture* texture = nullptr;
    bool textureTried = false;
};

class UiFontDatabase {
public:
    UiFontDatabase();
    ~UiFontDatabase();
    UiFontDatabase(const UiFontDatabase&) = delete;
    UiFontDatabase& operator=(const UiFontDatabase&) = delete;

    // Registers a face file under the family its file name begins with
    // ("Delicious-Bold.otf" is family "Delicious"); bold and italic come
    // from the face itself. False when FreeType cannot read it.
    bool loadFontFace(const std::string& path);

    // The font of that family (case does not matter; an unknown family gets
    // the first face's), weight and slant, `size` pixels high. Null when no
    // face is loaded.
    UiFont* font(const std::string& family, int size, bool bold, bool italic, bool underline);

    // Every font made so far (their textures are released by the caller).
    std::vector<UiFont*> fonts() const;

private:
    struct Face {
        std::string family;
        bool bold;
        bool italic;
        FT_FaceRec_* face;
    };
    const Face* chooseFace(const std::string& family, bool bold, bool italic) const;
    std::unique_ptr<UiFont> makeFont(const Face& face, int size, bool underline);

    FT_LibraryRec_* library = nullptr;
    std::vector<Face> faces;
    std::map<std::tuple<const Face*, int, bool>, std::unique_ptr<UiFont>> cache;
};

// Decodes one UTF-8 character at `at` and moves past it; malformed bytes
// read as U+FFFD one byte at a time.
uint32_t nextCodePoint(const std::string& text, size_t& at);
