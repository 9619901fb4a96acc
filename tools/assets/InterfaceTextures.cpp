// Pictures with lettering: the awards, the intro screens, the title
// floor, the credits and instruction pages, the logo and its badge.

#include "tools/assets/TexturePaint.h"

#include <algorithm>
#include <cmath>

namespace {

const float PI = 3.14159265f;

// The award shield's outline in the 256 x 256 picture (the mesh's top view).
std::vector<float> shieldOutline()
{
    // The path starts at the right side, curves down to the tip, climbs the left side and returns
    // along the top edge, so consecutive points are neighbours on the outline.
    std::vector<float> pts;
    auto add = [&](float x, float z) {
        // x from -0.6667 to 0.6667 and z from -0.8 to 0.8 each stretch to 0 to 256, so z = -0.8
        // becomes the top row: the point (0, -0.72) would land at (128, 12.8).
        pts.push_back((x + 0.6667f) / 1.3334f * 256);
        pts.push_back((z + 0.8f) / 1.6f * 256);
    };
    std::vector<std::pair<float, float>> right;
    for (int i = 0; i <= 10; ++i) {
        const float t = float(i) / 10;
        // The 0.95 keeps the arc short of the centre line: at t = 1 x is still about 0.052 while z
        // reaches 0.8, the bottom row.
        right.emplace_back(0.6667f * std::cos(t * PI * 0.5f * 0.95f), -0.05f + 0.85f * std::sin(t * PI * 0.5f));
    }
    for (auto& p : right)
        add(p.first, p.second);
    // The left side runs backwards from point 9 to keep going round in one direction; point 10 at
    // the tip is used just once.
    for (int i = 9; i >= 0; --i)
        add(-right[size_t(i)].first, right[size_t(i)].second);
    add(-0.6667f, -0.8f);
    // The two points at z = -0.72 dip 12.8 pixels below the top row, giving the top edge a notch
    // on either side of its middle peak.
    add(-0.25f, -0.72f);
    add(0, -0.8f);
    add(0.25f, -0.72f);
    add(0.6667f, -0.8f);
    return pts;
}

// Outer and inner points alternate, the inner ones at 0.45 of r. The first angle is -90 degrees,
// which points up because y grows downwards; 5 points give 10 corners, 36 degrees apart.
void star(CCanvas& c, float cx, float cy, float r, int points, const CColour& col)
{
    std::vector<float> p;
    for (int i = 0; i < points * 2; ++i) {
        const float a = -PI / 2 + PI * float(i) / float(points);
        const float rr = i % 2 == 0 ? r : r * 0.45f;
        p.push_back(cx + rr * std::cos(a));
        p.push_back(cy + rr * std::sin(a));
    }
    c.fill(polygonShape(p), col);
}

// Paints back to front: field, rim, emblem, then lettering, so the emblem may reach under the
// captions without hiding them. The emblem callback runs before this returns, so it may hold
// references to the caller's locals.
void award(int n, const CColour& field, const std::string& title, const std::string& sub,
           const std::function<void(CCanvas&)>& emblem)
{
    CCanvas c(256, 256);
    c.shadeAll([&](float x, float y) {
        const float t = y / 256;
        // The cosine of 16 times the angle around (128, 110) makes 16 soft rays; they vary the
        // brightness between 0.9 and 1.02 of the vertical gradient.
        const float rays = 0.5f + 0.5f * std::cos(std::atan2(y - 110, x - 128) * 16);
        return mix(field.scaled(1.3f), field.scaled(0.45f), t).scaled(0.9f + 0.12f * rays);
    });
    const ShapeDistance outline = polygonShape(shieldOutline());
    // Taking the absolute value around -7 turns the outline into a band: the result is negative
    // for distances between -12 and -2, ten pixels wide. The next line puts a highlight 2.4 pixels
    // wide on the band's centre.
    c.fill([&](float x, float y) { return std::fabs(outline(x, y) + 7) - 5; }, hexColour(0xf2c14e));
    c.fill([&](float x, float y) { return std::fabs(outline(x, y) + 7) - 1.2f; }, hexColour(0xfff2b0));
    emblem(c);
    CTextStyle s;
    s.size = 24;
    s.colour = CColour(1, 0.97f, 0.85f);
    s.outline = 2;
    drawText(c, title, 128, 178, s);
    // One style is changed step by step, so whatever isn't set again carries over: the centre
    // alignment holds for all three captions, and the outline has to be cleared for the dark
    // number.
    s.size = 15;
    s.outline = 1.5f;
    s.bold = false;
    drawText(c, sub, 128, 200, s);
    s.size = 18;
    s.bold = true;
    s.colour = hexColour(0x3a2a00);
    s.outline = 0;
    drawText(c, "AWARD " + std::to_string(n), 128, 30, s);
    savePicture("a" + std::to_string(n) + ".png", c, false);
}

void awards()
{
    const CColour gold = hexColour(0xffd860), white(1, 1, 1);
    // The numbers name the files a1.png to a8.png and must keep the order of the names table in
    // pages(), which numbers its shields 1 to 8.
    award(1, hexColour(0x1d4fa0), "FLAWLESS", "no damage, no life lost",
          [&](CCanvas& c) { star(c, 128, 108, 52, 5, gold); c.stroke(circleShape(128, 108, 62), 4, white); });
    award(2, hexColour(0x1f7a4a), "QUICK LEVEL", "in 3 minutes or less", [&](CCanvas& c) {
        c.fill(circleShape(128, 110, 50), CColour(0.95f, 0.95f, 0.9f));
        c.stroke(circleShape(128, 110, 50), 6, gold);
        c.fill(segmentShape(128, 110, 128, 74, 4), hexColour(0x202020));
        c.fill(segmentShape(128, 110, 152, 122, 4), hexColour(0x202020));
        c.fill(boxShape(118, 48, 138, 60, 2), gold);
    });
    award(3, hexColour(0x7a2a90), "ALL POWER-UPS", "every one collected", [&](CCanvas& c) {
        const unsigned cols[4] = {0x1f9d3a, 0xc0308a, 0xd9a400, 0x1a6ad0};
        // The discs sit 90 degrees apart, 34 pixels out: right, below, left and above the centre.
        // Their colours are those of the laser, wide laser, 1000 points and shield discs on page
        // 2.
        for (int k = 0; k < 4; ++k)
            c.fill(circleShape(128 + 34 * std::cos(k * PI / 2), 110 + 34 * std::sin(k * PI / 2), 20), hexColour(cols[k]));
        star(c, 128, 110, 22, 4, white);
    });
    award(4, hexColour(0xa0401a), "CRASH MASTER", "five crash bonuses", [&](CCanvas& c) {
        // Centres run from x = 68 to 188 in steps of 30, even stars at y = 120 and odd ones at y =
        // 96, so the row zigzags.
        for (int k = 0; k < 5; ++k)
            star(c, 68 + 30 * float(k), 110 + (k % 2 ? -14.0f : 10.0f), 18, 8, hexColour(0xffa030));
        c.glow(circleShape(128, 110, 30), 20, CColour(1, 0.6f, 0.1f, 0.6f));
    });
    award(5, hexColour(0x8a6a10), "POINTS HARVEST", "every point power-up", [&](CCanvas& c) {
        for (int k = 0; k < 3; ++k) {
            // Centres are 28 apart across with a radius of 26, so the coins overlap; each gets its
            // rim before the next is drawn, which leaves the later coin whole on top.
            c.fill(circleShape(100 + 28 * float(k), 118 - 14 * float(k % 2), 26), gold);
            c.stroke(circleShape(100 + 28 * float(k), 118 - 14 * float(k % 2), 26), 3, hexColour(0x6a4a00));
        }
        CTextStyle t;
        t.size = 26;
        t.colour = hexColour(0x5a3a00);
        drawText(c, "1000", 128, 116, t);
    });
    award(6, hexColour(0x1a6a8a), "HAT TRICK", "3 levels without a loss", [&](CCanvas& c) {
        for (int k = 0; k < 3; ++k)
            star(c, 78 + 50 * float(k), 108, 24, 5, gold);
    });
    award(7, hexColour(0x5a1a6a), "UNBROKEN", "10 levels without a loss", [&](CCanvas& c) {
        CTextStyle t;
        t.size = 96;
        t.colour = gold;
        t.glowRadius = 8;
        t.glowColour = CColour(1, 0.8f, 0.2f, 0.8f);
        t.outline = 3;
        drawText(c, "10", 128, 146, t);
    });
    award(8, hexColour(0x8a1020), "BOSS BREAKER", "boss level in 5 minutes", [&](CCanvas& c) {
        c.fill(polygonShape({88, 70, 168, 70, 184, 110, 128, 150, 72, 110}), hexColour(0x303540));
        c.fill(circleShape(106, 100, 9), CColour(1, 0.2f, 0.1f));
        c.fill(circleShape(150, 100, 9), CColour(1, 0.2f, 0.1f));
        c.fill(segmentShape(80, 140, 176, 60, 5), gold);
    });
}

// Lines of a text section laid out in a column; returns the next baseline.
float paragraph(CCanvas& c, const std::vector<std::string>& lines, float x, float y, float size,
                TextAlign align, const CColour& heading, const CColour& body)
{
    // y is the top of the next line's slot, on return too; the baseline lies 0.8 of the letter
    // size lower. A leading '!' marks a heading and '*' a subheading, and both marks are cut off
    // before drawing. An empty string reads as a null character, falls to the last branch and
    // leaves a blank body line.
    for (const std::string& line : lines) {
        CTextStyle s;
        s.align = align;
        if (line[0] == '!') {
            s.size = size * 1.45f;
            s.colour = heading;
            s.glowRadius = 6;
            s.glowColour = heading.withAlpha(0.6f);
            s.outline = 2;
            // A heading gets half a body line of space above it. With size 30 and y = 100 the
            // letter size is 43.5, y moves to 115, the baseline falls at 149.8 and the next line
            // starts at about 173.7.
            y += size * 0.5f;
            drawText(c, line.substr(1), x, y + s.size * 0.8f, s);
            y += s.size * 1.35f;
        } else if (line[0] == '*') {
            s.size = size * 1.05f;
            s.colour = heading.scaled(0.95f);
            s.outline = 1.5f;
            drawText(c, line.substr(1), x, y + s.size * 0.8f, s);
            y += s.size * 1.2f;
        } else {
            s.size = size;
            s.bold = false;
            s.colour = body;
            s.outline = 1.5f;
            drawText(c, line, x, y + s.size * 0.8f, s);
            y += s.size * 1.35f;
        }
    }
    return y;
}

// A dark framed panel: the look shared by the pages and the intro screens.
CCanvas panelBackground(int w, int h, const CColour& tint, unsigned seed)
{
    CCanvas c(w, h);
    c.shadeAll([&](float x, float y) {
        const float n = fractalNoise(x / 90, y / 90, 4, seed);
        // Brightness falls with the square of the distance from the centre: 1 in the middle, about
        // 0.71 at the middle of an edge and 0.41 in the corners.
        const float vignette = 1 - 0.6f * std::pow(std::hypot(x / w - 0.5f, y / h - 0.5f) * 1.4f, 2);
        // Faint lines cover the first 1.5 pixels of every 64 in both directions; adding them
        // before the scaling lets them fade with the vignette.
        const float grid = (std::fmod(x, 64) < 1.5f || std::fmod(y, 64) < 1.5f) ? 0.07f : 0;
        return CColour(0.03f + tint.r * 0.12f * n + grid, 0.04f + tint.g * 0.12f * n + grid,
                       0.07f + tint.b * 0.14f * n + grid)
            .scaled(vignette);
    });
    return c;
}

// The dark plate must go down before the text, since it would dim anything already painted there.
void frame(CCanvas& c, float x0, float y0, float x1, float y1, const CColour& colour)
{
    c.fill(boxShape(x0, y0, x1, y1, 20), CColour(0, 0, 0, 0.45f));
    c.stroke(boxShape(x0, y0, x1, y1, 20), 4, colour);
    c.glow(boxShape(x0, y0, x1, y1, 20), 10, colour.withAlpha(0.35f));
}

void intro()
{
    CCanvas vexo(512, 512, CColour(0, 0, 0, 1));
    vexo.glow(circleShape(256, 230, 120), 60, CColour(0.1f, 0.3f, 0.9f, 0.5f));
    vexo.stroke(ringShape(256, 230, 150, 0), 6, CColour(0.3f, 0.7f, 1));
    vexo.fill(polygonShape({176, 150, 216, 150, 256, 250, 296, 150, 336, 150, 276, 310, 236, 310}),
              CColour(0.9f, 0.95f, 1));
    CTextStyle s;
    s.size = 84;
    s.colour = CColour(1, 1, 1);
    s.glowRadius = 10;
    s.glowColour = CColour(0.3f, 0.7f, 1, 0.9f);
    drawText(vexo, "VEXO", 256, 440, s);
    s.size = 26;
    // The style is reused; a radius of 0 makes drawText skip the glow for the second line.
    s.glowRadius = 0;
    s.bold = false;
    s.colour = CColour(0.6f, 0.8f, 1);
    drawText(vexo, "G  A  M  E  S", 256, 484, s);
    savePicture("vexo.png", vexo, false);

    CCanvas love(256, 256);
    love.shadeAll([&](float x, float y) {
        const float r = std::hypot(x - 128, y - 128) / 128;
        // Raising the twelve-fold cosine to the fourth power narrows its peaks into thin rays.
        const float rays = std::pow(0.5f + 0.5f * std::cos(std::atan2(y - 128, x - 128) * 12), 4);
        // A soft core plus rays that fade outwards. At r = 1 up to about 0.03 of alpha is left, so
        // the cut there keeps the corners of the square fully transparent.
        const float a = std::clamp(std::exp(-r * r * 6) + rays * std::exp(-r * 3) * 0.5f, 0.0f, 1.0f);
        return CColour(1, 0.55f + 0.3f * (1 - r), 0.75f, a * (r < 1 ? 1.0f : 0.0f));
    });
    // A heart: two circles and a point.
    love.fill(unionShape(unionShape(circleShape(106, 112, 26), circleShape(150, 112, 26)),
                         polygonShape({82, 122, 174, 122, 128, 176})),
              CColour(1, 0.3f, 0.45f, 0.9f), BLEND_ADD);
    savePicture("love.png", love, true);

    CCanvas info = panelBackground(512, 512, CColour(0.3f, 0.6f, 1), 81);
    frame(info, 28, 40, 484, 300, CColour(0.3f, 0.8f, 1));
    // The text starts 16 pixels below the frame's top and is centred on 256, midway between 28 and
    // 484. paragraph knows nothing of the frame, so the section must be short enough to end above
    // y = 300.
    paragraph(info, textSection("saveinfo"), 256, 56, 21, ALIGN_CENTRE, CColour(1, 0.85f, 0.3f),
              CColour(0.9f, 0.95f, 1));
    // The spinner appears in the lower middle; a soft plate marks its place.
    info.glow(circleShape(256, 384, 60), 18, CColour(0.2f, 0.5f, 1, 0.35f));
    savePicture("saveinfo.png", info, false);
}

void titleFloor(const std::string& file, const CColour& tint, unsigned seed, bool emblem)
{
    CCanvas c(512, 384);
    paintMetal(c, tint, seed, 0.18f);
    paintPanels(c, 64, 48, tint.scaled(0.35f), seed);
    // Glowing guide strips along the x axis.
    for (float y : {40.0f, 344.0f}) {
        // Each strip is 6 pixels high; the centres 40 and 344 lie equally far from the top and
        // bottom of the 384 rows.
        c.fill(boxShape(0, y - 3, 512, y + 3), CColour(0.2f, 0.9f, 1, 0.8f));
        c.glow(boxShape(0, y - 3, 512, y + 3), 8, CColour(0.1f, 0.6f, 1, 0.5f));
    }
    if (emblem) {
        c.stroke(ringShape(256, 192, 120, 0), 8, tint.scaled(1.8f));
        c.stroke(ringShape(256, 192, 96, 0), 3, CColour(0.3f, 0.8f, 1, 0.8f));
        star(c, 256, 192, 60, 6, tint.scaled(1.5f).withAlpha(0.8f));
    }
    savePicture(file, c, false);
}

// The frame is centred on 512, the x that the pages pass to paragraph, and ends at 640 of 768
// rows, leaving 128 free.
void pageBase(CCanvas& c, const CColour& accent)
{
    // Content inside the central 80 %, the bottom 15 % left for the buttons.
    frame(c, 110, 80, 914, 640, accent);
}

void pages()
{
    const CColour heading(1, 0.85f, 0.3f), body(0.9f, 0.95f, 1);
    CCanvas credits = panelBackground(1024, 768, CColour(0.8f, 0.4f, 1), 91);
    pageBase(credits, CColour(0.8f, 0.5f, 1));
    // Smaller than the pages' lettering: every line must fit in the frame.
    paragraph(credits, textSection("credits"), 512, 100, 24, ALIGN_CENTRE, heading, body);
    savePicture("credits.png", credits, false);

    CCanvas p1 = panelBackground(1024, 768, CColour(0.3f, 0.7f, 1), 92);
    pageBase(p1, CColour(0.3f, 0.8f, 1));
    paragraph(p1, textSection("page1"), 512, 100, 30, ALIGN_CENTRE, heading, body);
    savePicture("page1.png", p1, false);

    CCanvas p2 = panelBackground(1024, 768, CColour(0.3f, 1, 0.5f), 93);
    pageBase(p2, CColour(0.3f, 1, 0.5f));
    // The table below starts at fixed positions and ignores the returned y, so this section must
    // end above y = 206, the top of the first discs.
    paragraph(p2, textSection("page2"), 512, 100, 30, ALIGN_CENTRE, heading, body);
    struct { unsigned colour; const char* mark; const char* name; const char* what; } ups[8] = {
        {0x1f9d3a, "I", "Laser", "the plain twin gun"},
        {0xc0308a, "W", "Wide laser", "two shots spread apart"},
        {0xd9a400, "$", "1000 points", "straight to your score"},
        {0xe0601a, ">>", "Rapid fire", "four seconds of fast fire"},
        {0xeeeeee, "+", "First aid", "energy back to full"},
        {0x0a8a70, "||", "Power laser", "one devastating beam"},
        {0x1a6ad0, "O", "Shield", "a barrier for seven seconds"},
        {0xb01030, "1UP", "Extra life", "one more ship"}};
    for (int k = 0; k < 8; ++k) {
        // Entries fill the left column first, then the right: k = 5 gives x = 540 and y = 335. The
        // last row's discs end at 559, inside the frame.
        const float x = k < 4 ? 170.0f : 540.0f, y = 240 + 95 * float(k % 4);
        p2.fill(circleShape(x + 34, y, 34), hexColour(ups[k].colour));
        p2.stroke(circleShape(x + 34, y, 34), 4, CColour(1, 1, 1));
        CTextStyle m;
        m.size = 26;
        // White on the near-white first aid disc would hardly show, so that one gets a red mark
        // without an outline.
        m.colour = ups[k].colour == 0xeeeeee ? hexColour(0xd01818) : CColour(1, 1, 1);
        m.outline = ups[k].colour == 0xeeeeee ? 0 : 1.5f;
        drawText(p2, ups[k].mark, x + 34, y + 9, m);
        CTextStyle n;
        n.size = 28;
        n.align = ALIGN_LEFT;
        n.colour = heading;
        n.outline = 1.5f;
        drawText(p2, ups[k].name, x + 84, y - 2, n);
        n.size = 22;
        n.bold = false;
        n.colour = body;
        drawText(p2, ups[k].what, x + 84, y + 26, n);
    }
    savePicture("page2.png", p2, false);

    CCanvas p3 = panelBackground(1024, 768, CColour(1, 0.4f, 0.3f), 94);
    pageBase(p3, CColour(1, 0.45f, 0.3f));
    paragraph(p3, textSection("page3"), 512, 100, 27, ALIGN_CENTRE, heading, body);
    savePicture("page3.png", p3, false);

    CCanvas p4 = panelBackground(1024, 768, CColour(1, 0.8f, 0.3f), 95);
    pageBase(p4, CColour(1, 0.8f, 0.3f));
    paragraph(p4, textSection("page4"), 512, 100, 30, ALIGN_CENTRE, heading, body);
    const char* names[8][2] = {{"Flawless", "a level without damage"},
                               {"Quick level", "three minutes or less"},
                               {"All power-ups", "collect every one dropped"},
                               {"Crash master", "five crash bonuses"},
                               {"Points harvest", "all point power-ups of an advance"},
                               {"Hat trick", "three levels without a loss"},
                               {"Unbroken", "ten levels without a loss"},
                               {"Boss breaker", "a boss level in five minutes"}};
    for (int k = 0; k < 8; ++k) {
        const float x = k < 4 ? 150.0f : 530.0f, y = 230 + 96 * float(k % 4);
        // A small shield 56 wide and 70 high, with its tip at x + 28, where the number is centred
        // too. The lowest one ends at y = 554, clear of the note at 612.
        p4.fill(polygonShape({x, y - 34, x + 56, y - 34, x + 56, y + 2, x + 28, y + 36, x, y + 2}),
                hexColour(0xf2c14e));
        CTextStyle m;
        m.size = 30;
        m.colour = hexColour(0x3a2a00);
        drawText(p4, std::to_string(k + 1), x + 28, y + 8, m);
        CTextStyle n;
        n.size = 27;
        n.align = ALIGN_LEFT;
        n.colour = heading;
        n.outline = 1.5f;
        drawText(p4, names[k][0], x + 74, y - 4, n);
        n.size = 20;
        n.bold = false;
        n.colour = body;
        drawText(p4, names[k][1], x + 74, y + 24, n);
    }
    CTextStyle note;
    note.size = 22;
    note.bold = false;
    note.colour = body;
    drawText(p4, "Each award is worth 5000 points.", 512, 612, note);
    savePicture("page4.png", p4, false);
}

void logoPicture()
{
    // at() throws if the logo mesh has no entry, so its bounds must be recorded before this runs.
    const CMeshBounds& b = gMeshBounds.at("logo.mesh");
    CCanvas c(1024, 256);
    c.shadeAll([&](float x, float y) {
        // Each pixel is mapped to a point in the mesh's x and z range, so column 512 is the middle
        // in x; the picture fits the letters only when laid over these same bounds.
        const float mx = b.minimum.x + (b.maximum.x - b.minimum.x) * x / 1024;
        const float mz = b.minimum.z + (b.maximum.z - b.minimum.z) * y / 256;
        const float cover = logoCoverage(mx, mz);
        // Inside the letters a chrome gradient, bright rim near the edges.
        const float rim = std::clamp((0.85f - cover) * 3, 0.0f, 1.0f);
        const float t = y / 256;
        // The two halves meet abruptly at mid height, light blue against dark blue, like a horizon
        // reflected in metal.
        CColour chrome = t < 0.5f ? mix(hexColour(0xe8f6ff), hexColour(0x58a8e8), t * 2)
                                  : mix(hexColour(0x1c3c8c), hexColour(0x9ad8ff), (t - 0.5f) * 2);
        // The rim is 0 from a coverage of 0.85 up, 0.45 at 0.7 and full below about 0.52; it
        // replaces at most 80 percent of the chrome.
        chrome = mix(chrome, hexColour(0x40ffb0), rim * 0.8f);
        return chrome;
    });
    savePicture("logo.png", c, false);

    CCanvas two(128, 128);
    // The star's inner corners lie 27 pixels out (0.45 of 60), so the disc of radius 40 hides them
    // and just the twelve tips show.
    star(two, 64, 64, 60, 12, hexColour(0xffb020));
    two.fill(circleShape(64, 64, 40), hexColour(0xd02050));
    two.stroke(circleShape(64, 64, 40), 4, CColour(1, 1, 1));
    CTextStyle s;
    s.size = 56;
    s.colour = CColour(1, 1, 1);
    s.outline = 2;
    drawText(two, "II", 64, 84, s);
    savePicture("two.png", two, true);
}

} // namespace

void generateInterfaceTextures()
{
    awards();
    intro();
    // Tints and seeds set the three floors apart; the ringed star goes on the first alone.
    titleFloor("mainmenu_bg.png", hexColour(0x3a4a68), 101, true);
    titleFloor("plane_bg.png", hexColour(0x2e3c58), 102, false);
    titleFloor("plane2_bg.png", hexColour(0x242a38), 103, false);
    pages();
    logoPicture();
}
