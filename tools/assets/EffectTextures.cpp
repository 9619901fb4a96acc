// Pictures of effects and markers: the fade, banners, spinner, beams,
// flames and smoke, bonus scores, shields and glows, shots and power-ups.

#include "tools/assets/TexturePaint.h"

#include <algorithm>
#include <cmath>

namespace {

const float PI = 3.14159265f;

// puff centres its shading on 64 with a radius of 60, so those numbers must change along with this
// one.
constexpr int PUFF_SIDE = 128;

// A soft radial blob with noisy edge; `core` at the centre, `edge` outside.
CCanvas puff(const CColour& core, const CColour& edge, unsigned seed, float softness, bool lumpy)
{
    CCanvas c(PUFF_SIDE, PUFF_SIDE);
    c.shadeAll([&](float x, float y) {
        const float dx = (x - 64) / 60, dy = (y - 64) / 60;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float a = std::atan2(dy, dx);
        const float n = fractalNoise(x / 22, y / 22, 4, seed);
        // The angle is multiplied by a whole number, so the five lobes meet without a seam where
        // atan2 jumps from PI to -PI. The noise shifts their phase and makes them uneven.
        const float edgeNoise = lumpy ? 0.22f * std::sin(a * 5 + n * 6) + 0.25f * (n - 0.5f) : 0.15f * (n - 0.5f);
        // The noise moves the rim in and out. For a lumpy puff the divisor stays between about 0.5
        // and 1.2, so it cannot reach zero.
        const float t = std::clamp(r / (0.85f + edgeNoise), 0.0f, 1.0f);
        // A higher softness thins the rim faster. In the centre the noise factor can lift this to
        // 1.25, hence the clamp on return.
        const float alpha = std::pow(std::max(0.0f, 1 - t), softness) * (0.75f + 0.5f * n);
        CColour col = mix(core, edge, std::clamp(t * 1.3f, 0.0f, 1.0f));
        col = col.scaled(0.8f + 0.4f * n);
        return col.withAlpha(std::clamp(alpha, 0.0f, 1.0f));
    });
    return c;
}

// Flames and smoke in one picture, so that every puff of the game is drawn
// in one batch: four cells a row, two rows, in the order the game numbers
// them. The colours are premultiplied by their alpha, which lets one blend
// (one, one minus source alpha) serve both: a flame keeps no alpha and so
// adds its light to what lies behind, smoke keeps its alpha and covers it.
void effectAtlas()
{
    struct Cell {
        CCanvas picture;
        bool adds;
    };
    // The position in this list decides the cell in the atlas, so the order must not change. Six
    // entries leave the last two cells of the bottom row transparent.
    const Cell cells[] = {
        {puff(CColour(1, 0.85f, 0.4f), CColour(0.9f, 0.25f, 0.02f), 11, 1.4f, true), true},
        {puff(CColour(1, 1, 0.8f), CColour(1, 0.65f, 0.1f), 23, 1.2f, true), true},
        {puff(CColour(0.22f, 0.2f, 0.19f), CColour(0.08f, 0.08f, 0.08f), 31, 1.6f, true), false},
        {puff(CColour(0.18f, 0.17f, 0.17f), CColour(0.05f, 0.05f, 0.06f), 37, 1.8f, true), false},
        {puff(CColour(0.8f, 0.8f, 0.78f), CColour(0.55f, 0.55f, 0.55f), 41, 1.6f, true), false},
        {puff(CColour(0.75f, 0.76f, 0.8f), CColour(0.5f, 0.5f, 0.52f), 43, 1.9f, true), false},
    };
    CCanvas atlas(4 * PUFF_SIDE, 2 * PUFF_SIDE);
    int index = 0;
    for (const Cell& cell : cells) {
        // Index 5 lands in column 1 of row 1, at (128, 128). The atlas has room for eight cells,
        // and at() does not check bounds, so a ninth would write past the end.
        const int left = index % 4 * PUFF_SIDE, top = index / 4 * PUFF_SIDE;
        for (int y = 0; y < PUFF_SIDE; ++y)
            for (int x = 0; x < PUFF_SIDE; ++x) {
                const CColour& p = cell.picture.at(x, y);
                // Written straight to the pixel: blend works with unpremultiplied colour and could
                // not store light that has zero alpha.
                atlas.at(left + x, top + y) = CColour(p.r * p.a, p.g * p.a, p.b * p.a, cell.adds ? 0 : p.a);
            }
        ++index;
    }
    savePicture("effects.png", atlas, true);
}

// Across the width, a narrow white core sits in a wider halo of the edge colour. The halo has
// almost vanished at the sides, where exp(-5) leaves under 1 percent.
void beam(const std::string& name, const CColour& edge)
{
    CCanvas c(32, 512);
    c.shadeAll([&](float x, float y) {
        const float d = std::fabs(x - 16) / 16;
        const float core = std::exp(-d * d * 30);
        const float halo = std::exp(-d * d * 5);
        // Twelve waves run along the length, and the second sine fades them to nothing at both
        // ends, where the factor settles at 0.85. Halfway along it swings between 0.7 and 1. On
        // the axis core and halo sum to 1.8, so the clamp hides the ripple there.
        const float ripple = 0.85f + 0.15f * std::sin(y / 512 * PI * 24) * std::sin(y / 512 * PI);
        CColour col = mix(edge, CColour(1, 1, 1), core);
        return col.withAlpha(std::clamp((core + halo * 0.8f) * ripple, 0.0f, 1.0f));
    });
    savePicture(name + ".png", c, true);
}

void shot(const std::string& name, const CColour& colour)
{
    CCanvas c(32, 64, CColour(0, 0, 0, 1));
    c.shadeAll([&](float x, float y) {
        // Rows 18 to 46 have no vertical distance, which stretches the round spot into an upright
        // capsule.
        const float dx = (x - 16) / 14, dy = std::max(0.0f, std::fabs(y - 32) - 14) / 16;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float core = std::exp(-r * r * 18), halo = std::exp(-r * r * 3.5f);
        // The colour is dimmed by the halo as well as the alpha, so the rim runs towards black
        // instead of keeping its full tint.
        CColour col = mix(colour.scaled(halo), CColour(1, 1, 1), core);
        return CColour(col.r, col.g, col.b, std::clamp(halo + core, 0.0f, 1.0f));
    });
    savePicture(name + ".png", c, true);
}

void bonus(const std::string& name, const std::string& score, const std::string& label,
           const CColour& colour, const CColour& glow)
{
    CCanvas c(256, 256);
    // A ring of no thickness stroked 6 wide covers radii 101 to 107. The glow below uses a half
    // width of 3 to start from the same two edges.
    c.stroke(ringShape(128, 128, 104, 0), 6, glow.withAlpha(0.55f));
    c.glow(ringShape(128, 128, 104, 3), 10, glow.withAlpha(0.5f));
    CTextStyle big;
    big.size = 92;
    big.colour = colour;
    big.glowRadius = 10;
    big.glowColour = glow.withAlpha(0.9f);
    big.outline = 3;
    drawText(c, score, 128, 150, big);
    CTextStyle small;
    small.size = 22;
    small.colour = CColour(1, 1, 1);
    small.outline = 2;
    small.glowRadius = 4;
    small.glowColour = glow.withAlpha(0.7f);
    drawText(c, label, 128, 190, small);
    drawText(c, "BONUS", 128, 82, small);
    savePicture(name + ".png", c, true);
}

void energyBand(const std::string& name, unsigned seed, float phase)
{
    CCanvas c(512, 64);
    c.shadeAll([&](float x, float y) {
        const float v = std::fabs(y - 32) / 32;
        // v is 0 on the middle line and 1 at the long sides, so this gives bright rims and a
        // fainter streak along the centre.
        const float edge = std::exp(-(1 - v) * (1 - v) * 40) + std::exp(-v * v * 60) * 0.5f;
        // Hexagonal cell lines.
        const float hx = x / 18 + phase, hy = y / 15.6f;
        // Odd rows shift by half a cell, so the upright lines are staggered like bricks. At y =
        // 20, hy is 1.28, which is row 1 and shifted. d is the distance to the nearest line, in
        // cells.
        const float row = std::floor(hy);
        const float fx = hx + (int(row) % 2) * 0.5f;
        const float d = std::min(std::fabs(fx - std::round(fx)), std::fabs(hy - std::round(hy)) * 0.9f);
        const float cells = std::exp(-d * d * 200) * 0.6f;
        const float n = fractalNoise(x / 40 + phase * 3, y / 12, 3, seed);
        // The constant 0.18 keeps the band faintly visible between the lines, at no less than
        // about 0.14 after the last noise factor.
        const float a = std::clamp(0.18f + edge * 0.8f + cells * (0.6f + 0.4f * n), 0.0f, 1.0f);
        CColour col = mix(CColour(0.1f, 0.7f, 1.0f), CColour(0.85f, 1, 1), std::clamp(edge + cells * 0.5f, 0.0f, 1.0f));
        return col.withAlpha(a * (0.8f + 0.2f * n));
    });
    savePicture(name + ".png", c, true);
}

// Uses the same staggered lines as energyBand but without bright rims. Cells 16 wide fit exactly
// eight times across the picture. Alpha runs from 0.25 in a cell's middle up to 1 on a line.
void bubble(const std::string& name, const CColour& colour, unsigned seed)
{
    CCanvas c(128, 128);
    c.shadeAll([&](float x, float y) {
        const float hx = x / 16, hy = y / 13.9f;
        const float row = std::floor(hy);
        const float fx = hx + (int(row) % 2) * 0.5f;
        const float d = std::min(std::fabs(fx - std::round(fx)), std::fabs(hy - std::round(hy)) * 0.9f);
        const float lines = std::exp(-d * d * 160);
        const float n = fractalNoise(x / 30, y / 30, 3, seed);
        return mix(colour, CColour(1, 1, 1), lines * 0.6f).withAlpha(std::clamp(0.25f + lines * 0.6f + 0.15f * n, 0.0f, 1.0f));
    });
    savePicture(name + ".png", c, true);
}

void floorGlow(const std::string& name, const CColour& colour)
{
    CCanvas c(128, 128);
    c.shadeAll([&](float x, float y) {
        const float r = std::hypot(x - 64, y - 64) / 62;
        // Subtracting exp(-3) * r makes the fade reach exactly zero at r = 1, so the disc ends
        // without a visible step.
        const float a = std::clamp(std::exp(-r * r * 3) - std::exp(-3.0f) * r, 0.0f, 1.0f);
        // A pale ring at 0.7 of the radius, about 43 pixels from the centre. The r < 1 tests below
        // clear the corners, where r goes up to about 1.45.
        const float ringBand = std::exp(-(r - 0.7f) * (r - 0.7f) * 120) * 0.5f;
        return mix(colour, CColour(1, 1, 1), ringBand).withAlpha(std::clamp(a * (r < 1 ? 1.0f : 0.0f) + ringBand * (r < 1 ? 1.0f : 0.0f), 0.0f, 1.0f));
    });
    savePicture(name + ".png", c, true);
}

void commonPictures()
{
    savePicture("black.png", CCanvas(8, 8, CColour(0, 0, 0, 1)), true);

    CCanvas done(512, 512);
    done.fill(boxShape(36, 176, 476, 336, 18), CColour(0.02f, 0.05f, 0.12f, 0.7f));
    done.stroke(boxShape(36, 176, 476, 336, 18), 4, CColour(0.4f, 0.9f, 1, 0.9f));
    // This light also covers the whole inside of the panel, so the words are drawn after it to
    // keep their own colours.
    done.glow(boxShape(36, 176, 476, 336, 18), 12, CColour(0.2f, 0.7f, 1, 0.5f));
    CTextStyle words;
    words.size = 74;
    words.colour = CColour(1, 0.92f, 0.5f);
    words.glowRadius = 8;
    words.glowColour = CColour(1, 0.6f, 0.1f, 0.9f);
    words.outline = 3;
    drawText(done, "AREA", 256, 250, words);
    drawText(done, "COMPLETED", 256, 320, words);
    savePicture("area_completed.png", done, true);

    CCanvas spin(128, 128);
    for (int k = 0; k < 12; ++k) {
        const float a = 2 * PI * float(k) / 12;
        // Dividing by 11 lets the last of the twelve dots reach exactly 1, while the first has
        // 0.25. As y grows downwards the dots brighten clockwise.
        const float bright = 0.25f + 0.75f * float(k) / 11;
        const float cx = 64 + 50 * std::cos(a), cy = 64 + 50 * std::sin(a);
        spin.fill(circleShape(cx, cy, 7), CColour(0.3f + 0.7f * bright, 0.8f, 1, bright));
    }
    spin.stroke(ringShape(64, 64, 50, 0), 2, CColour(0.4f, 0.8f, 1, 0.35f));
    savePicture("saving.png", spin, true);

    CCanvas disk(128, 128);
    // Painted from the back forwards, each box covering the ones before it. The small box at
    // 70..78 repeats the body colour, so it looks like an opening in the light plate.
    disk.fill(boxShape(36, 36, 92, 92, 5), hexColour(0x2a4a8a));
    disk.fill(polygonShape({84, 36, 92, 44, 92, 36}), CColour(0, 0, 0, 0));
    disk.fill(boxShape(46, 36, 82, 58, 2), hexColour(0xc8d0d8));
    disk.fill(boxShape(70, 40, 78, 54, 1), hexColour(0x2a4a8a));
    disk.fill(boxShape(44, 66, 84, 92, 3), hexColour(0xf0f0e8));
    for (int k = 0; k < 3; ++k)
        disk.fill(boxShape(48, 71 + 6 * float(k), 80, 73 + 6 * float(k)), hexColour(0x8090a0));
    disk.stroke(boxShape(36, 36, 92, 92, 5), 2, hexColour(0x101830));
    savePicture("floppy.png", disk, true);

    beam("power_laser", CColour(0.2f, 1, 0.5f));
    beam("enemy_power_laser", CColour(1, 0.15f, 0.45f));
    effectAtlas();
    bonus("b1", "1000", "CRASH", CColour(1, 0.9f, 0.3f), CColour(1, 0.5f, 0));
    bonus("b2", "1000", "BEAM", CColour(0.7f, 1, 0.8f), CColour(0.1f, 0.9f, 0.4f));
    bonus("b3", "2000", "MISSILE", CColour(1, 0.7f, 0.7f), CColour(1, 0.15f, 0.1f));
    // The second band is shifted by half a cell, which puts its upright lines midway between those
    // of the first.
    energyBand("shield1", 51, 0);
    energyBand("shield2", 52, 0.5f);

    CCanvas scrap(64, 64);
    paintMetal(scrap, hexColour(0x6a6660), 61, 0.3f);
    // Repaints the picture from itself, which works because the callback reads only the pixel it
    // is about to replace.
    scrap.shadeAll([&](float x, float y) {
        CColour p = scrap.at(int(x), int(y));
        const float burn = fractalNoise(x / 14, y / 14, 4, 62);
        p = mix(p, CColour(0.08f, 0.06f, 0.05f), std::clamp((burn - 0.45f) * 2.5f, 0.0f, 0.9f));
        // Charring starts at burn 0.45 and embers only at 0.72, where the char is already at
        // 0.675, so the glow appears only inside burnt patches.
        const float hot = std::clamp((burn - 0.72f) * 5, 0.0f, 1.0f);
        return mix(p, CColour(1, 0.45f, 0.1f), hot * 0.7f);
    });
    savePicture("piece.png", scrap, false);

    bubble("shield_enemy1_1", CColour(0.2f, 0.55f, 1), 71);
    bubble("shield_enemy2_1", CColour(1, 0.5f, 0.1f), 72);
    floorGlow("shield_floor_glow1_1", CColour(0.25f, 0.6f, 1));
    floorGlow("shield_floor_glow2_1", CColour(1, 0.55f, 0.15f));
}

// A round badge for a power-up, upright with its top at the far side.
CCanvas badge(const CColour& colour)
{
    CCanvas c(128, 128);
    // The glow goes first because it also lights the inside of its circle; the opaque disc then
    // covers that and leaves only the halo around it.
    c.glow(circleShape(64, 64, 52), 6, colour.withAlpha(0.6f));
    c.fillShaded(circleShape(64, 64, 54), [&](float x, float y) {
        // Runs from 0 at y = 10 to 1 at y = 118, the top and bottom of the disc, shading it from
        // light to dark.
        const float t = std::clamp((y - 10) / 108, 0.0f, 1.0f);
        const float shine = std::exp(-std::pow(std::hypot(x - 50, y - 40) / 30, 2));
        return mix(mix(colour.scaled(1.2f), colour.scaled(0.45f), t), CColour(1, 1, 1), shine * 0.35f);
    });
    c.stroke(circleShape(64, 64, 54), 5, CColour(0.95f, 0.95f, 1, 0.95f));
    c.stroke(circleShape(64, 64, 46), 2, CColour(0, 0, 0, 0.35f));
    return c;
}

void powerUps()
{
    const CColour white(1, 1, 1);
    CCanvas laser = badge(hexColour(0x1f9d3a));
    laser.fill(segmentShape(64, 26, 64, 102, 7), white);
    // The white bar is already at full brightness, so adding the glow after it tints only the
    // surroundings.
    laser.glow(segmentShape(64, 26, 64, 102, 7), 5, CColour(0.6f, 1, 0.6f, 0.8f));
    savePicture("p_laser.png", laser, true);

    CCanvas wide = badge(hexColour(0xc0308a));
    for (int k = -1; k <= 1; ++k)
        wide.fill(segmentShape(64, 100, 64 + 30 * float(k), 30, 6), white);
    savePicture("p_wide_laser.png", wide, true);

    CCanvas points = badge(hexColour(0xd9a400));
    CTextStyle t;
    t.size = 40;
    t.colour = white;
    t.outline = 2;
    drawText(points, "1000", 64, 78, t);
    savePicture("p_1000.png", points, true);

    CCanvas rapid = badge(hexColour(0xe0601a));
    for (int k = 0; k < 3; ++k) {
        const float y = 36 + 22 * float(k);
        // Each chevron has its tip at (64, y), with y = 36, 58 and 80. Joining both arms into one
        // shape blends their shared tip once.
        rapid.fill(unionShape(segmentShape(38, y + 16, 64, y, 5), segmentShape(64, y, 90, y + 16, 5)), white);
    }
    savePicture("p_rapid_fire.png", rapid, true);

    CCanvas aid = badge(hexColour(0xeeeeee));
    aid.fill(boxShape(52, 28, 76, 100, 3), hexColour(0xd01818));
    aid.fill(boxShape(28, 52, 100, 76, 3), hexColour(0xd01818));
    savePicture("p_first_aid.png", aid, true);

    CCanvas power = badge(hexColour(0x0a8a70));
    // The glow must come before the bar: it lights the bar's inside as well, and the white fill
    // then covers it.
    power.glow(boxShape(54, 22, 74, 106, 8), 8, CColour(0.5f, 1, 0.8f, 0.9f));
    power.fill(boxShape(54, 22, 74, 106, 8), white);
    savePicture("p_power_laser.png", power, true);

    CCanvas shield = badge(hexColour(0x1a6ad0));
    // The outline closes from the last point back to the first. The stroke below needs the same
    // points, or the border would leave the filled edge.
    shield.fill(polygonShape({36, 36, 92, 36, 92, 64, 64, 100, 36, 64}), CColour(0.7f, 0.95f, 1));
    shield.stroke(polygonShape({36, 36, 92, 36, 92, 64, 64, 100, 36, 64}), 3, white);
    savePicture("p_shield.png", shield, true);

    CCanvas life = badge(hexColour(0xb01030));
    // The points mirror each other about x = 64, such as 74 with 54 and 100 with 28, so moving one
    // means moving its partner.
    life.fill(polygonShape({64, 26, 74, 56, 100, 80, 100, 90, 72, 82, 64, 96, 56, 82, 28, 90, 28, 80, 54, 56}), white);
    CTextStyle up;
    up.size = 22;
    up.colour = CColour(1, 0.95f, 0.4f);
    up.outline = 2;
    drawText(life, "1UP", 64, 118, up);
    savePicture("p_extra_life.png", life, true);

    shot("laser_green", CColour(0.2f, 1, 0.3f));
    shot("laser_pink", CColour(1, 0.3f, 0.85f));
    shot("laser_red", CColour(1, 0.15f, 0.1f));
    shot("laser_blue", CColour(0.2f, 0.5f, 1));
    shot("laser_yellow", CColour(1, 0.9f, 0.15f));
    shot("laser_orange", CColour(1, 0.5f, 0.05f));
}

} // namespace

// Neither call uses a picture made by the other, so their order does not matter.
void generateEffectTextures()
{
    commonPictures();
    powerUps();
}
