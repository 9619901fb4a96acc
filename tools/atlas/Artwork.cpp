/*
 * Draws the two HUD pictures as layers of coverage masks painted onto a canvas. Each picture
 * starts with a framed panel, then adds lettering fitted to a box, then small decorations, and
 * this order matters because later layers cover earlier ones. Positions inside a picture are
 * relative to the left and top passed in, so several can share one canvas. Colour callbacks
 * receive canvas positions, which is why the gradients subtract or include the top offset.
 */
#include "Artwork.h"

#include <algorithm>
#include <cmath>

namespace {

// The ink mask includes the margin on all four sides, and baseline is a row counted from the top
// of that mask.
struct CLettering {
    CMask ink;
    int baseline;
};

// Dilating and blurring keep the size of the mask, so anything that spreads further than this
// margin is cut off.
const int LETTERING_MARGIN = 8; // room for the outline and the shadow

// The text at the largest pixel size whose ink fits the box.
CLettering fitLettering(FontLibrary& library, const std::string& path, const std::string& text,
                        int maxWidth, int maxHeight)
{
    // Sizes are tried from large to small, so the first fit is the largest. The start is twice the
    // box height because ink can be much lower than the pixel size: a box of 92 rows starts at
    // 184.
    for (int size = maxHeight * 2; size > 6; --size) {
        FontFace face(library, path, size);
        int baseline = 0;
        CMask ink = face.line(text, LETTERING_MARGIN, baseline);
        // The margin on both sides, 16 pixels in all, is not ink and must not count against the
        // box.
        if (ink.width - 2 * LETTERING_MARGIN <= maxWidth && ink.height - 2 * LETTERING_MARGIN <= maxHeight)
            return CLettering{ink, baseline};
    }
    // Size 6 is the floor and is returned even if the text is still too large for the box.
    FontFace face(library, path, 6);
    int baseline = 0;
    CMask ink = face.line(text, LETTERING_MARGIN, baseline);
    return CLettering{ink, baseline};
}

// Shadow, dark outline, then the ink filled with a vertical gradient from
// `topColour` over `middleColour` to `bottomColour` across the ink's rows.
void paintLettering(CCanvas& canvas, const CLettering& lettering, int left, int top,
                    const CColour& topColour, const CColour& middleColour,
                    const CColour& bottomColour, float outlineRadius, const CColour& outlineColour,
                    int shadowOffset, const CColour& shadowColour)
{
    // The grown mask also covers the ink itself, so the outline is a solid backing that the ink is
    // painted over.
    const CMask outline = lettering.ink.dilated(outlineRadius);
    canvas.paint(outline.blurred(2), left + shadowOffset, top + shadowOffset, shadowColour);
    canvas.paint(outline, left, top, outlineColour);
    const float inkTop = float(top + LETTERING_MARGIN);
    const float inkHeight = float(lettering.ink.height - 2 * LETTERING_MARGIN);
    canvas.paint(lettering.ink, left, top, [&](int, int y) {
        // Samples the centre of the row. With 10 ink rows the first gives t = 0.05, a tenth of the
        // way from the top colour to the middle one; both branches meet at the middle colour at
        // 0.5.
        float t = (float(y) + 0.5f - inkTop) / inkHeight;
        return t < 0.5f ? mix(topColour, middleColour, t * 2.0f)
                        : mix(middleColour, bottomColour, t * 2.0f - 1.0f);
    });
}

// A panel: soft glow around it, translucent body with a vertical gradient,
// a bright rim and a fine inner line.
void paintPanel(CCanvas& canvas, int left, int top, int width, int height, float inset,
                float radius, float rim, const CColour& bodyTop, const CColour& bodyBottom,
                const CColour& rimColour, const CColour& innerLineColour)
{
    // The inset keeps the body away from the edges of the masks and leaves room for the glow
    // around it.
    const float l = inset, t = inset, r = float(width) - inset, b = float(height) - inset;
    const CMask body = roundedBox(width, height, l, t, r, b, radius);
    // Edges and radius shrink by the same amount, so the corners stay concentric and the rim has
    // even thickness.
    const CMask inside = roundedBox(width, height, l + rim, t + rim, r - rim, b - rim, radius - rim);
    const CMask ring = body.without(inside);
    // The fine line lies 3 pixels inside the rim and is 1 pixel thick. radius must be larger than
    // rim + 4; the small panel, with 9 and 2, ends at an inner radius of 3.
    const float line = rim + 3.0f;
    const CMask innerLine = roundedBox(width, height, l + line, t + line, r - line, b - line,
                                       radius - line)
                                .without(roundedBox(width, height, l + line + 1, t + line + 1,
                                                    r - line - 1, b - line - 1, radius - line - 1));

    CColour glow = rimColour;
    glow.a = 0.55f;
    // Goes down before the body, which then covers most of the glow's inner side. The blur is half
    // the inset, 5 pixels for an inset of 10, and at least 1.
    canvas.paint(ring.dilated(1.5f).blurred(int(std::max(1.0f, inset / 2))), left, top, glow);
    canvas.paint(body, left, top, [&](int, int y) {
        // Runs from 0 at the upper edge of the body to 1 at the lower. With height 200 and inset
        // 10, row 100 gives 90 / 180 = 0.5.
        return mix(bodyTop, bodyBottom, (float(y - top) - t) / (b - t));
    });
    canvas.paint(ring, left, top, rimColour);
    canvas.paint(innerLine, left, top, innerLineColour);
}

// A thin rule whose ends fade out.
void paintRule(CCanvas& canvas, int left, int top, int width, int thickness, const CColour& colour)
{
    CMask rule(width, thickness);
    for (int x = 0; x < width; ++x) {
        // Distance from the middle, 0 there and near 1 at the ends. For a width of 4 the coverage
        // comes out as 0.44, 0.94, 0.94 and 0.44.
        float t = std::fabs((float(x) + 0.5f) / float(width) * 2.0f - 1.0f);
        for (int y = 0; y < thickness; ++y)
            rule.set(x, y, 1.0f - t * t);
    }
    canvas.paint(rule, left, top, colour);
}

const CColour DEEP_BLUE{0.03f, 0.05f, 0.16f, 0.86f};
const CColour DEEP_PLUM{0.12f, 0.02f, 0.12f, 0.86f};
const CColour CYAN_RIM{0.45f, 0.85f, 1.0f, 1.0f};
const CColour GOLD_LINE{0.95f, 0.78f, 0.32f, 0.85f};
const CColour SHADOW{0.0f, 0.0f, 0.0f, 0.7f};

} // namespace

void drawGameOver(CCanvas& canvas, FontLibrary& library, const std::string& boldFace, int left,
                  int top)
{
    const int width = 512, height = 200;
    paintPanel(canvas, left, top, width, height, 10.0f, 26.0f, 4.0f, DEEP_BLUE, DEEP_PLUM,
               CYAN_RIM, GOLD_LINE);

    const CLettering lettering = fitLettering(library, boldFace, "GAME OVER", 430, 92);
    // The margins are equal on both sides, so centring the whole mask also centres the space set
    // aside for the text.
    const int textLeft = left + (width - lettering.ink.width) / 2;
    // Centres the mask on row 92, a little above the panel's middle, leaving the lower part to the
    // two rules.
    const int textTop = top + 92 - lettering.ink.height / 2;
    paintLettering(canvas, lettering, textLeft, textTop, CColour{1.0f, 0.97f, 0.66f, 1.0f},
                   CColour{1.0f, 0.70f, 0.16f, 1.0f}, CColour{0.92f, 0.22f, 0.05f, 1.0f}, 3.5f,
                   CColour{0.14f, 0.03f, 0.0f, 1.0f}, 5, SHADOW);

    // The width gives up twice the left indent, 172 for 86, which keeps the rule centred; the
    // shorter one below does the same with 300 and 150.
    paintRule(canvas, left + 86, top + 160, width - 172, 2, GOLD_LINE);
    paintRule(canvas, left + 150, top + 167, width - 300, 1, CYAN_RIM);
}

void drawLoading(CCanvas& canvas, FontLibrary& library, const std::string& boldFace, int left,
                 int top)
{
    const int width = 150, height = 50;
    paintPanel(canvas, left, top, width, height, 4.0f, 9.0f, 2.0f, DEEP_BLUE, DEEP_PLUM, CYAN_RIM,
               CColour{0.45f, 0.85f, 1.0f, 0.35f});

    const CLettering lettering = fitLettering(library, boldFace, "LOADING", 112, 17);
    const int textLeft = left + (width - lettering.ink.width) / 2;
    const int textTop = top + 20 - lettering.ink.height / 2;
    paintLettering(canvas, lettering, textLeft, textTop, CColour{1.0f, 1.0f, 1.0f, 1.0f},
                   CColour{0.80f, 0.95f, 1.0f, 1.0f}, CColour{0.40f, 0.75f, 1.0f, 1.0f}, 1.5f,
                   CColour{0.02f, 0.04f, 0.12f, 1.0f}, 2, SHADOW);

    // Segments brightening toward the right, as if filling up.
    const int segments = 8, gap = 3, segmentWidth = 11;
    // Eight segments of 11 and seven gaps of 3 take 109 pixels. The remaining 41 are halved to 20
    // on the left, with 21 on the right.
    const int rowLeft = left + (width - (segments * segmentWidth + (segments - 1) * gap)) / 2;
    for (int i = 0; i < segments; ++i) {
        // Dividing by segments - 1 gives the last segment the full bright colour; it needs at
        // least two segments.
        CColour colour = mix(CColour{0.15f, 0.35f, 0.6f, 0.9f}, CColour{0.55f, 0.95f, 1.0f, 1.0f},
                             float(i) / float(segments - 1));
        CMask segment = roundedBox(segmentWidth, 5, 0, 0, float(segmentWidth), 5, 1.5f);
        canvas.paint(segment, rowLeft + i * (segmentWidth + gap), top + 35, colour);
    }
}
