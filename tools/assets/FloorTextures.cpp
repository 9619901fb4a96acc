// The corridor of each level group: numbered floors with the level painted
// on, the plain floor between them and the side walls.

#include "tools/assets/TexturePaint.h"

#include <algorithm>
#include <cmath>

namespace {

struct CFloorTheme {
    CColour deck;    // plating
    CColour seam;    // panel lines
    CColour light;   // guide lights and glowing trim
    CColour marking; // painted markings
    float cell;      // panel size in pixels
};

const CFloorTheme THEMES[5] = {
    {hexColour(0x4a5a6e), hexColour(0x1c2430), CColour(0.3f, 0.85f, 1), hexColour(0xe8e8e8), 64},
    {hexColour(0x7a6448), hexColour(0x2a2016), CColour(1, 0.7f, 0.2f), hexColour(0xf0c020), 48},
    {hexColour(0x3e6248), hexColour(0x142418), CColour(0.4f, 1, 0.4f), hexColour(0xd0f0a0), 56},
    {hexColour(0x6a3432), hexColour(0x240e0e), CColour(1, 0.35f, 0.15f), hexColour(0xf0a060), 64},
    {hexColour(0x4a3a66), hexColour(0x1a1228), CColour(0.8f, 0.4f, 1), hexColour(0xe0c0ff), 48},
};

// The plain deck of a group: plating, seams, a centre lane and edge lights.
CCanvas deck(int g, unsigned seed)
{
    const CFloorTheme& t = THEMES[g - 1];
    CCanvas c(512, 384);
    paintMetal(c, t.deck, seed, 0.16f);
    paintPanels(c, t.cell, t.cell * 0.75f, t.seam, seed);
    // Wear: darker grime patches.
    c.shadeAll([&](float x, float y) {
        const float n = fractalNoise(x / 70, y / 70, 4, seed + 5);
        return c.at(int(x), int(y)).scaled(0.82f + 0.3f * n);
    });
    // Edge lanes along the corridor (the tile's x edges meet the walls).
    for (float x : {18.0f, 494.0f}) {
        c.fill(boxShape(x - 4, 0, x + 4, 384), t.light.withAlpha(0.85f));
        c.glow(boxShape(x - 4, 0, x + 4, 384), 8, t.light.withAlpha(0.4f));
    }
    for (float y = 24; y < 384; y += 48)
        for (float x : {40.0f, 472.0f})
            c.fill(circleShape(x, y, 4), t.light, BLEND_ADD);
    // Group-specific deck markings.
    switch (g) {
    case 1:
        for (float x : {170.0f, 342.0f})
            for (float y = 0; y < 384; y += 64)
                c.fill(boxShape(x - 3, y + 8, x + 3, y + 40), t.marking.withAlpha(0.6f));
        break;
    case 2:
        paintHazard(c, 60, 0, 84, 384, t.marking, hexColour(0x201810), 16);
        paintHazard(c, 428, 0, 452, 384, t.marking, hexColour(0x201810), 16);
        break;
    case 3:
        for (float y = 32; y < 384; y += 96)
            c.fill(boxShape(200, y, 312, y + 32, 6), CColour(0.2f, 0.9f, 0.3f, 0.35f), BLEND_ADD);
        break;
    case 4:
        for (float y = 0; y < 384; y += 64)
            c.fill(polygonShape({256, y + 10, 300, y + 40, 256, y + 30, 212, y + 40}), t.marking.withAlpha(0.5f));
        break;
    default:
        for (int k = 0; k < 6; ++k)
            c.stroke(ringShape(256, 192, 40.0f + 30.0f * float(k), 0), 2, t.light.withAlpha(0.25f));
    }
    return c;
}

void numberedFloor(int g, int i)
{
    const CFloorTheme& t = THEMES[g - 1];
    CCanvas c = deck(g, unsigned(400 + g * 17 + i));
    const int level = 10 * (g - 1) + i;
    // A start line across the corridor and the level number in a plate.
    c.fill(boxShape(60, 320, 452, 332), t.marking.withAlpha(0.9f));
    for (int k = 0; k < 14; ++k)
        c.fill(boxShape(60 + 28 * float(k), 320, 74 + 28 * float(k), 326), hexColour(0x101010));
    c.fill(boxShape(136, 70, 376, 290, 26), CColour(0, 0, 0, 0.45f));
    c.stroke(boxShape(136, 70, 376, 290, 26), 6, t.light);
    c.glow(boxShape(136, 70, 376, 290, 26), 10, t.light.withAlpha(0.4f));
    CTextStyle label;
    label.size = 34;
    label.colour = t.marking;
    label.outline = 2;
    drawText(c, "LEVEL", 256, 120, label);
    CTextStyle number;
    number.size = level >= 10 ? 150 : 170;
    number.colour = CColour(1, 1, 1);
    number.glowRadius = 10;
    number.glowColour = t.light.withAlpha(0.9f);
    number.outline = 4;
    drawText(c, std::to_string(level), 256, 262, number);
    if (i == 10) {
        CTextStyle warn;
        warn.size = 26;
        warn.colour = CColour(1, 0.3f, 0.2f);
        warn.outline = 2;
        // Above the plate, far from the ship's line (row 339 of 384): the
        // ship must not hide it, nor it the ship. The plate stays in view
        // through the whole level, from the boss's approach to the banner
        // after its fall, so its words must hold all that time.
        drawText(c, "BOSS LEVEL", 256, 52, warn);
    }
    savePicture("bg" + std::to_string(g) + std::to_string(i) + ".png", c, false);
}

void wall(int g)
{
    // 128 across the wall's height (u: top at 0), 1024 along its length (v).
    const CFloorTheme& t = THEMES[g - 1];
    CCanvas c(128, 1024);
    paintMetal(c, t.deck.scaled(0.9f), unsigned(600 + g), 0.2f);
    paintPanels(c, 108, 1024.0f / 12, t.seam, unsigned(600 + g));
    c.shadeAll([&](float x, float y) {
        CColour p = c.at(int(x), int(y));
        if (x < 12)
            p = mix(p, t.deck.scaled(1.3f), 0.6f);            // top rail
        if (x > 98 && x < 110)
            p = mix(p, std::fmod(y + x, 24.0f) < 12 ? t.marking : hexColour(0x141414), 0.85f);
        return p;
    });
    // Glowing light strip and lamps at the buttresses.
    c.fill(boxShape(40, 0, 46, 1024), t.light.withAlpha(0.9f));
    c.glow(boxShape(40, 0, 46, 1024), 6, t.light.withAlpha(0.5f));
    for (int k = 0; k < 12; ++k)
        c.fill(circleShape(26, 1024.0f / 12 * (float(k) + 0.5f), 5), t.light, BLEND_ADD);
    // The wall top (u 0.9 .. 1): a dark coping with a bright edge.
    c.fill(boxShape(115, 0, 128, 1024), t.deck.scaled(0.6f));
    c.fill(boxShape(124, 0, 128, 1024), t.light.withAlpha(0.8f));
    savePicture("barrier" + std::to_string(g) + ".png", c, false);
}

} // namespace

void generateFloorTextures(int g)
{
    for (int i = 1; i <= 10; ++i)
        numberedFloor(g, i);
    savePicture("bg_plane" + std::to_string(g) + ".png", deck(g, unsigned(500 + g)), false);
    wall(g);
}
