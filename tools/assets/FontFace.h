#pragma once
// Lettering for the textures: FreeType renders a face of the FreeFont
// family into coverage masks.

#include "tools/assets/Canvas.h"

#include <string>

struct FT_FaceRec_;

enum TextAlign { ALIGN_LEFT, ALIGN_CENTRE, ALIGN_RIGHT };

class FontFace {
public:
    // `file` is a face of the FreeFont folder, e.g. "FreeSansBold.otf".
    explicit FontFace(const std::string& file);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Advance width of a line of text at `pixels` em size.
    float measure(const std::string& text, float pixels) const;
    // Adds the text's coverage to the mask; (x, baseline) by the alignment.
    void render(CMask& mask, const std::string& text, float pixels, float x, float baseline,
                TextAlign align = ALIGN_LEFT) const;

private:
    FT_FaceRec_* face = nullptr;
};

// The faces used everywhere, opened once.
FontFace& boldFace();
FontFace& regularFace();

// Paints text with an optional soft glow and dark outline behind it.
struct CTextStyle {
    float size = 32;
    CColour colour = CColour(1, 1, 1);
    TextAlign align = ALIGN_CENTRE;
    bool bold = true;
    float glowRadius = 0;
    CColour glowColour = CColour(1, 1, 1, 0.8f);
    float outline = 0;
    CColour outlineColour = CColour(0, 0, 0, 0.9f);
};
void drawText(CCanvas& canvas, const std::string& text, float x, float baseline,
              const CTextStyle& style);
