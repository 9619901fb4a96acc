// Paint jobs of the ship, the enemies and the bosses. Each is painted in
// the mesh's own top-view coordinates (see CBodyPainter), so cockpits,
// eyes, stripes and glowing vents sit on the parts they belong to.

#include "tools/assets/TexturePaint.h"

#include <cmath>

namespace {

const CColour DARK(0.12f, 0.13f, 0.15f);

// Paints the ship and its missile on separate canvases, each by its own mesh's coordinates.
// Smaller y is further forward: the muzzles lie at y -22, the nacelle glow at y 20.5. The hull
// goes on first because the marks after it are laid over it.
void heroPicture()
{
    CCanvas c(512, 512);
    CBodyPainter p(c, "hero.mesh");
    p.hull(hexColour(0xd8dde4), hexColour(0x5a6270), 3, 96, CColour(0.3f, 0.8f, 1));
    // Blue racing flashes along the wings and the spine.
    for (float s : {-1.0f, 1.0f}) {
        // Both wings come from one set of numbers: s mirrors x about the spine, so the flash that
        // starts at x 6 on one side starts at x -6 on the other. A mark moved here moves on both
        // sides.
        p.fillPolygon({6 * s, -2, 22 * s, 11, 23 * s, 14, 6 * s, 4}, hexColour(0x1f5fd0));
        p.fillPolygon({22 * s, 12, 25 * s, 12, 25 * s, 18, 20 * s, 18}, hexColour(0xd03020));
        p.fillRect(9.2f * s, -22.5f, 13 * s, 10, hexColour(0x3a4048), 1);       // gun pod
        p.glowCircle(11.1f * s, -22, 0.8f, 1.2f, CColour(0.3f, 1, 0.4f, 0.9f)); // muzzle
        p.fillRect(5 * s, 5, 10 * s, 21, hexColour(0x50565e), 1.5f);           // nacelle
        p.glowCircle(7.5f * s, 20.5f, 1.6f, 2.2f, CColour(1, 0.55f, 0.1f));
    }
    // The spine, canopy and highlight lie on or near x 0 and so stay outside the mirrored loop.
    // The highlight is set off centre and goes on after the canopy, which would cover it
    // otherwise.
    p.fillRect(-1, -22, 1, 18, hexColour(0x1f5fd0));
    p.fillCircle(0, -5, 2.6f, hexColour(0x0c1a30));                          // canopy
    p.fillCircle(-0.8f, -7.5f, 0.9f, CColour(0.7f, 0.9f, 1, 0.8f));
    float x0, y0, x1, y1;
    // sideBandRect hands back the rectangle through its four arguments, and it is filled on the
    // canvas itself rather than through the painter. At an alpha of 0.6 the hull's paint still
    // shows through the tint.
    p.sideBandRect(x0, y0, x1, y1);
    c.fill(boxShape(x0, y0, x1, y1), hexColour(0x2a3040).withAlpha(0.6f));
    savePicture("hero.png", c, false);

    CCanvas m(128, 128);
    CBodyPainter q(m, "missile.mesh");
    q.hull(hexColour(0xb8bcc0), hexColour(0x606468), 5, 32, CColour(1, 0.2f, 0.1f));
    q.fillRect(-2, 0, 2, 5, hexColour(0xd02818));                            // warhead
    q.fillRect(-2, 9, 2, 10.5f, hexColour(0xf0c020));
    q.fillRect(-5, 15, 5, 19, hexColour(0x30343a));
    q.glowCircle(0, 19, 0.8f, 1.5f, CColour(1, 0.6f, 0.1f));
    savePicture("missile.png", m, false);
}

// What sets one enemy's picture apart from another's. The hull colour also gives the darker
// shades, scaled by 0.4 for the hull's second colour, 0.55 for the gun pods and 0.75 for the dome,
// so changing it recolours all of them together. The light colours the muzzles, the eyes and the
// glow, while the thruster keeps its orange in every look.
struct CEnemyLook {
    CColour hull, accent, light;
    float glow;     // how much the whole body glows (charge stages)
    int pattern;    // 0 stripes, 1 chevrons, 2 rings, 3 spots
};

// Paints one enemy in the layout of enemy1.mesh, whatever the file is called, so a single set of
// coordinates serves all the looks. The order is hull, sides, pattern, dome and face, then the
// glow over the whole.
void enemyPicture(const std::string& file, const CEnemyLook& look, unsigned seed)
{
    CCanvas c(256, 256);
    CBodyPainter p(c, "enemy1.mesh");
    p.hull(look.hull, look.hull.scaled(0.4f), seed, 40, look.light);
    for (float s : {-1.0f, 1.0f}) {
        p.fillPolygon({20 * s, -4, 25 * s, 3, 25 * s, 12, 20 * s, 9}, look.accent);  // wing
        // These stripes belong to pattern 0 alone and lie over the accent-coloured wing. The last,
        // k = 2, runs from y 8 to y 12, just ahead of the wing's rear edge, which runs from 9 to
        // 12.
        if (look.pattern == 0)
            for (int k = 0; k < 3; ++k)
                p.line(20 * s, 1 + 3.5f * float(k), 25 * s, 5 + 3.5f * float(k), 1.2f, DARK);
        p.fillRect(14.6f * s, -17.5f, 21.4f * s, 9, look.hull.scaled(0.55f), 1.5f);    // gun pod
        p.line(18 * s, -16, 18 * s, 7, 0.8f, look.accent);
        p.glowCircle(18 * s, -17, 1, 2, look.light);                                   // muzzle
    }
    // The pattern is painted before the dome, which then covers its middle. The dome reaches 8.5
    // from (0, -1), so marks that must stay whole have to lie further out than that.
    switch (look.pattern) {
    case 1:
        // Each chevron points forward and sits 4 behind the one before: the tips are at y -1, 3
        // and 7. The dome reaches back to y 7.5, so it hides the first two tips and leaves their
        // arms showing.
        for (int k = 0; k < 3; ++k)
            p.fillPolygon({-12, 4 + 4 * float(k), 0, -1 + 4 * float(k), 12, 4 + 4 * float(k), 12, 6 + 4 * float(k),
                           0, 1 + 4 * float(k), -12, 6 + 4 * float(k)},
                          look.accent);
        break;
    case 2:
        // Radii 11.5 and 13.5 keep both rings outside the dome's 8.5.
        p.ring(0, -1, 11.5f, 1.5f, look.accent);
        p.ring(0, -1, 13.5f, 0.8f, look.light.withAlpha(0.8f));
        break;
    case 3:
        // 1.047 radians is a sixth of a turn, so the six spots close the circle evenly. At 11 from
        // the dome's centre with a radius of 1.6 they come no nearer than 9.4, clear of its edge
        // at 8.5.
        for (int k = 0; k < 6; ++k)
            p.fillCircle(11 * std::cos(k * 1.047f + 0.5f), -1 + 11 * std::sin(k * 1.047f + 0.5f), 1.6f, look.accent);
        break;
    default:
        // Pattern 0 ends up here, adding bars across the body to the wing stripes above, and so
        // would any number other than 1 to 3.
        p.fillRect(-13, 6, 13, 9, look.accent);
        p.fillRect(-13, 10.5f, 13, 12, DARK);
    }
    p.fillCircle(0, -1, 8.5f, look.hull.scaled(0.75f));                       // dome
    p.fillCircle(-2, -4, 3, CColour(1, 1, 1, 0.25f));
    p.fillRect(-5.5f, -9.5f, 5.5f, -6.5f, DARK, 1.5f);                         // visor
    p.glowCircle(-2.5f, -8, 0.8f, 1.6f, look.light);                           // eyes
    p.glowCircle(2.5f, -8, 0.8f, 1.6f, look.light);
    p.glowCircle(0, 16.5f, 2, 3, CColour(1, 0.55f, 0.15f));                    // thruster
    // The heat must come last, since the shading reads back what the canvas already holds and
    // blends it towards the light colour, marks included. A glow of 0.45 gives a blend of about
    // 0.2 and one of 0.9 about 0.4, so even the hottest stage keeps its pattern visible. A glow of
    // 0 skips both steps.
    if (look.glow > 0) {
        const CColour heat = look.light.withAlpha(look.glow);
        p.glowCircle(0, 0, 6, 10, heat);
        c.shadeAll([&](float x, float y) {
            return mix(c.at(int(x), int(y)), look.light, look.glow * 0.45f);
        });
    }
    savePicture(file, c, false);
}

void enemyPictures()
{
    enemyPicture("enemy1.png", {hexColour(0xe0b020), hexColour(0x303030), CColour(1, 0.9f, 0.2f), 0, 0}, 201);
    enemyPicture("enemy2.png", {hexColour(0x3a6ab8), hexColour(0xc8e0ff), CColour(0.3f, 0.7f, 1), 0, 2}, 202);
    enemyPicture("enemy3.png", {hexColour(0xb82424), hexColour(0xf0f0f0), CColour(1, 0.25f, 0.15f), 0, 1}, 203);
    enemyPicture("enemy4.png", {hexColour(0x3e8a3a), hexColour(0x1c3a1a), CColour(0.3f, 1, 0.3f), 0, 3}, 204);
    // The three charge stages share seed 205 and pattern 2, so only their colours and glow differ
    // from one to the next. Giving one of them another seed would change more than its charge.
    enemyPicture("enemy5_1.png", {hexColour(0x6a3aa0), hexColour(0xd0b0ff), CColour(0.8f, 0.4f, 1), 0, 2}, 205);
    enemyPicture("enemy5_2.png", {hexColour(0x9a40c0), hexColour(0xffb0ff), CColour(1, 0.3f, 0.9f), 0.45f, 2}, 205);
    enemyPicture("enemy5_3.png", {hexColour(0xf0e0ff), hexColour(0xffffff), CColour(1, 0.95f, 0.85f), 0.9f, 2}, 205);
    enemyPicture("enemy6.png", {hexColour(0xe07020), hexColour(0x6a3010), CColour(1, 0.6f, 0.1f), 0, 1}, 206);
}

void bladeRobotPicture()
{
    CCanvas c(256, 256);
    CBodyPainter p(c, "enemy7.mesh");
    p.hull(hexColour(0x40305a), hexColour(0x181020), 207, 32, CColour(0.4f, 1, 0.5f));
    for (float s : {-1.0f, 1.0f}) {
        // Scythe blades: polished steel with a glowing red edge.
        p.fillPolygon({6 * s, -2, 25 * s, -18, 24 * s, -24, 9 * s, -8}, hexColour(0xd8dce8));
        // The red line follows the blade polygon's own edge between its last two corners, so the
        // two must be moved together.
        p.line(9 * s, -8, 24 * s, -24, 1.0f, CColour(1, 0.2f, 0.2f));
        p.fillPolygon({6 * s, 8, 14 * s, 14, 13 * s, 18, 5 * s, 13}, hexColour(0x6a9a40));   // wing
    }
    for (int k = 0; k < 4; ++k)
        p.line(-7, 2 + 3.5f * float(k), 7, 2 + 3.5f * float(k), 1.0f, hexColour(0x8ac050));
    p.fillCircle(0, -9, 5, hexColour(0x2a2038));
    p.glowCircle(-2.2f, -11, 1.1f, 1.5f, CColour(0.3f, 1, 0.4f));
    p.glowCircle(2.2f, -11, 1.1f, 1.5f, CColour(0.3f, 1, 0.4f));
    savePicture("enemy7.png", c, false);
}

void hopperPicture()
{
    CCanvas c(256, 256);
    CBodyPainter p(c, "enemy8.mesh");
    p.hull(hexColour(0x7a7a50), hexColour(0x2a2a1a), 208, 40, CColour(1, 0.3f, 0.1f));
    p.fillRect(-10, -7, 10, 11, hexColour(0x5a5a38), 2);                      // armour top
    // paintHazard works on the canvas, not in mesh coordinates, so each corner is converted with
    // px and py first. The strip covers y 7 to 11, the rear end of the armour top painted just
    // before.
    paintHazard(c, p.px(-10), p.py(7), p.px(10), p.py(11), hexColour(0xf0c020), DARK, 8);
    p.fillRect(-9, -16.5f, 9, -12.5f, DARK, 1);                               // visor
    p.glowCircle(0, -14.5f, 1.5f, 3, CColour(1, 0.2f, 0.1f));
    // Two sides times two depths make the four feet. Each is 9 deep about its centre: the front
    // pair spans y -18.5 to -9.5, the rear pair 10.5 to 19.5.
    for (float s : {-1.0f, 1.0f})
        for (float z : {-14.0f, 15.0f})
            p.fillRect(17 * s, z - 4.5f, 25 * s, z + 4.5f, hexColour(0x3a3a30), 1);   // feet
    savePicture("enemy8.png", c, false);
}

void discPicture()
{
    CCanvas c(256, 256);
    // Two meshes share this picture: the disc takes the left three quarters of the canvas, and its
    // gun gets the remaining quarter from a second painter below. The two ranges must not overlap,
    // or one body's paint would land on the other.
    CBodyPainter p(c, "enemy9.mesh", 0, 0, 0.75f, 1);
    p.hull(hexColour(0x8a9aa8), hexColour(0x303a44), 209, 32, CColour(0.3f, 1, 0.6f));
    p.ring(0, 0, 22, 2, hexColour(0x2a6a8a));
    for (int k = 0; k < 12; ++k) {
        // 0.5236 radians is a twelfth of a turn, so the lights and spokes go evenly round the
        // disc. The spokes run from 10 to 18, between the hub of radius 8 and the ring at 22.
        const float a = float(k) * 0.5236f;
        p.glowCircle(23.5f * std::cos(a), 23.5f * std::sin(a), 0.8f, 1.5f, CColour(0.3f, 1, 0.6f));
        p.line(10 * std::cos(a), 10 * std::sin(a), 18 * std::cos(a), 18 * std::sin(a), 1.2f, hexColour(0x404a54));
    }
    p.fillCircle(0, 0, 8, hexColour(0x4a5a68));
    p.ring(0, 0, 8, 1, CColour(0.3f, 1, 0.6f));
    CBodyPainter t(c, "enemy9_rotating_gun.mesh", 0.75f, 0, 1, 1);
    t.hull(hexColour(0x5a6a78), hexColour(0x20262c), 210, 24, CColour(0.3f, 1, 0.6f));
    for (float s : {-1.0f, 1.0f})
        t.glowCircle(3.5f * s, -20, 0.5f, 1, CColour(0.3f, 1, 0.4f));
    savePicture("enemy9.png", c, false);
}

// Paints the boss pictures one block at a time, each on a fresh canvas. Every boss is made of
// several meshes that share a picture, so each mesh gets a painter for its own part of the canvas
// and uses that mesh's own coordinates.
void bossPictures()
{
    {
        CCanvas c(512, 512);
        CBodyPainter p(c, "boss1.mesh", 0, 0, 0.75f, 1);
        p.hull(hexColour(0x7a8088), hexColour(0x2a2e34), 301, 80, CColour(1, 0.3f, 0.2f));
        p.fillRect(-23, 14, 23, 58, hexColour(0x5a6068), 4);                    // bridge
        p.fillRect(-12, 35, 12, 53, hexColour(0x30343a), 2);
        for (float s : {-1.0f, 1.0f}) {
            // The x ends are chosen by side instead of multiplied by s, which keeps the smaller
            // one first: -108 to -74 on the left, 74 to 108 on the right.
            paintHazard(c, p.px(s < 0 ? -108 : 74), p.py(-65), p.px(s < 0 ? -74 : 108), p.py(85),
                        hexColour(0x2a2a2a), hexColour(0x8a6a10), 14);               // channel deck
            p.fillRect(106 * s, -60, 125 * s, 82, hexColour(0x6a7078), 4);       // outer hull
            p.line(115 * s, -50, 115 * s, 72, 3, hexColour(0xb02020));
            p.glowCircle(115 * s, 88, 4, 6, CColour(1, 0.5f, 0.1f));
            p.glowCircle(37 * s, -91, 2, 4, CColour(1, 0.9f, 0.3f));
            // The outer light sits at x 91, the middle of the deck from 74 to 108. The bands on
            // the missile tubes below, 80 to 102 and 82 to 100, are centred on 91 as well.
            p.glowCircle(91 * s, -91, 2, 4, CColour(1, 0.9f, 0.3f));
        }
        p.fillPolygon({-30, -60, 0, -84, 30, -60, 30, -40, 0, -62, -30, -40}, hexColour(0xb02020));
        for (int k = 0; k < 5; ++k)
            p.glowCircle(-40 + 20 * float(k), 0, 2, 3, CColour(1, 0.3f, 0.2f));
        CBodyPainter t(c, "missile_tubes.mesh", 0.75f, 0, 1, 1);
        t.hull(hexColour(0x5a6068), hexColour(0x202428), 302, 24, CColour(1, 0.3f, 0.2f));
        for (float s : {-1.0f, 1.0f}) {
            t.fillRect(80 * s, -33, 102 * s, -26, hexColour(0xc02020));
            t.fillRect(82 * s, 0, 100 * s, 4, hexColour(0xf0c020));
        }
        savePicture("boss1.png", c, false);
    }
    // The hull and the engine are painted alike in every pass, with the same seeds and colours;
    // only the weapon pod changes with the stage. The whole picture is made anew each time because
    // the pod shares it with them, which gives boss2_1.png to boss2_3.png.
    for (int stage = 1; stage <= 3; ++stage) {
        CCanvas c(512, 512);
        CBodyPainter p(c, "boss2.mesh", 0, 0, 0.75f, 1);
        p.hull(hexColour(0x2a5a70), hexColour(0x0c2030), 303, 80, CColour(0.3f, 0.9f, 1));
        for (float s : {-1.0f, 1.0f}) {
            p.line(40 * s, -70, 146 * s, -12, 4, CColour(0.3f, 0.9f, 1, 0.8f));
            p.line(112 * s, 38, 44 * s, 34, 3, CColour(0.3f, 0.9f, 1, 0.6f));
            p.fillRect(107 * s, -41, 123 * s, -11, hexColour(0x1c3a48), 3);
            p.glowCircle(115 * s, -99, 2, 5, CColour(1, 0.9f, 0.3f));
            p.glowCircle(40 * s, -99, 2, 5, CColour(1, 0.9f, 0.3f));
            p.fillRect(126 * s, -10, 138 * s, 30, hexColour(0xd0a020), 2);
        }
        p.fillCircle(0, -28, 12, hexColour(0x103040));
        p.glowCircle(0, -32, 4, 6, CColour(0.4f, 1, 1));
        for (int k = 0; k < 6; ++k)
            p.fillRect(-20, -10 + 12 * float(k), 20, -6 + 12 * float(k), hexColour(0x1c3a48));
        // The right quarter is split again: the engine has its upper half and the weapon pod below
        // has the lower.
        CBodyPainter e(c, "engine.mesh", 0.75f, 0, 1, 0.5f);
        e.hull(hexColour(0x40505a), hexColour(0x101418), 304, 16, CColour(1, 0.5f, 0.1f));
        for (int k = 0; k < 8; ++k)
            e.fillRect(-40 + 10 * float(k), -24, -37 + 10 * float(k), 24, hexColour(0x202830));
        CBodyPainter pod(c, "weapon_combo.mesh", 0.75f, 0.5f, 1, 1);
        // The pod goes from blue to orange to near white as the stage rises, and its light follows
        // the same steps. Any stage after the second would get the last pair.
        const CColour podColour = stage == 1 ? hexColour(0x3a6a80) : stage == 2 ? hexColour(0xe07020) : hexColour(0xfff0d0);
        const CColour podLight = stage == 1 ? CColour(0.3f, 0.9f, 1) : stage == 2 ? CColour(1, 0.6f, 0.1f) : CColour(1, 1, 0.9f);
        pod.hull(podColour, podColour.scaled(0.4f), 305, 16, podLight);
        pod.fillRect(-2.4f, -30, 2.4f, -12, stage == 1 ? DARK : podLight);
        // The halo grows with the stage, from 2 through 4 to 6.
        pod.glowCircle(0, -28, 2.5f, stage * 2.0f, podLight);
        if (stage > 1) {
            float x0, y0, x1, y1;
            // region gives the pod's own part of the canvas, and the glowing box is drawn 20
            // inside it on each side. The glow's size is 16 at stage 2 and 24 at stage 3; stage 1
            // has none.
            pod.region(x0, y0, x1, y1);
            c.glow(boxShape(x0 + 20, y0 + 20, x1 - 20, y1 - 20, 10), 8.0f * float(stage), podLight.withAlpha(0.5f));
        }
        savePicture("boss2_" + std::to_string(stage) + ".png", c, false);
    }
    {
        CCanvas c(512, 512);
        CBodyPainter p(c, "boss3.mesh", 0, 0, 0.75f, 1);
        p.hull(hexColour(0x8a6a40), hexColour(0x302010), 306, 80, CColour(0.4f, 1, 0.3f));
        p.fillCircle(0, 0, 30, hexColour(0x5a4a30));
        p.ring(0, 0, 22, 3, CColour(0.4f, 1, 0.3f));
        p.glowCircle(0, 0, 6, 8, CColour(0.4f, 1, 0.3f));
        p.fillRect(-30, 32, 30, 56, hexColour(0x302418), 3);                    // robot bay
        // The warning strip lies over the first 4 of the bay's depth, y 32 to 36, and so has to
        // follow the bay's own fill.
        paintHazard(c, p.px(-30), p.py(32), p.px(30), p.py(36), hexColour(0xf0c020), DARK, 10);
        for (float s : {-1.0f, 1.0f}) {
            p.fillRect(61 * s, -6, 79 * s, 34, hexColour(0x6a5030), 3);
            p.glowCircle(20 * s, -78, 1.5f, 4, CColour(1, 0.9f, 0.3f));
            p.glowCircle(70 * s, -34, 1.5f, 4, CColour(1, 0.9f, 0.3f));
            p.line(50 * s, -60, 80 * s, -20, 3, hexColour(0xd0d0c0));
        }
        CBodyPainter r(c, "rotational_engine.mesh", 0.75f, 0, 1, 1);
        r.hull(hexColour(0x50585e), hexColour(0x181c20), 307, 32, CColour(0.4f, 1, 0.3f));
        r.ring(0, 0, 93, 6, hexColour(0xd0a030));
        for (int k = 0; k < 16; ++k) {
            // 0.3927 radians is a sixteenth of a turn. The lights use the ring's radius of 93, so
            // they sit on the band; change both together.
            const float a = float(k) * 0.3927f;
            r.glowCircle(93 * std::cos(a), 93 * std::sin(a), 1.5f, 3, CColour(0.4f, 1, 0.3f));
        }
        savePicture("boss3.png", c, false);
    }
    {
        CCanvas c(512, 512);
        CBodyPainter p(c, "boss4.mesh", 0, 0, 0.75f, 1);
        p.hull(hexColour(0x8a2a28), hexColour(0x2a0c0c), 308, 80, CColour(1, 0.6f, 0.2f));
        p.fillCircle(0, 0, 42, hexColour(0x404448));
        p.ring(0, 0, 40, 3, hexColour(0xf0c020));
        for (float s : {-1.0f, 1.0f}) {
            p.fillRect(60 * s, -60, 100 * s, 60, hexColour(0x3a3e44), 6);           // engine block
            // The six grooves run from y -50 to y 50 and from x 64 to x 96, inside the engine
            // block's 60 by 100 edges.
            for (int k = 0; k < 6; ++k)
                p.line(64 * s, -50 + 20 * float(k), 96 * s, -50 + 20 * float(k), 2, hexColour(0x202428));
            p.glowCircle(80 * s, 68, 6, 8, CColour(1, 0.5f, 0.1f));
            // As on the first boss, the ends are picked by side to keep the smaller x first: -61
            // to -31, then 31 to 61.
            paintHazard(c, p.px(s < 0 ? -61 : 31), p.py(-75), p.px(s < 0 ? -31 : 61), p.py(-49),
                        hexColour(0xf0c020), DARK, 10);
        }
        CBodyPainter t(c, "rotating_gun.mesh", 0.75f, 0, 1, 1);
        t.hull(hexColour(0x50565c), hexColour(0x1a1c20), 309, 24, CColour(1, 0.3f, 0.2f));
        t.ring(0, 0, 30, 2, hexColour(0xf0c020));
        t.fillCircle(0, 0, 12, hexColour(0x8a2a28));
        for (float s : {-1.0f, 1.0f})
            t.glowCircle(10 * s, -139, 2, 4, CColour(1, 0.4f, 0.2f));
        savePicture("boss4.png", c, false);
    }
    {
        CCanvas c(512, 512);
        // Head and legs split the canvas evenly, left half and right half.
        CBodyPainter h(c, "head.mesh", 0, 0, 0.5f, 1);
        h.hull(hexColour(0xd8d0c0), hexColour(0x5a5040), 310, 40, CColour(1, 0.2f, 0.1f));
        h.fillRect(-23, -25, 23, -11, hexColour(0x3a3834), 4);                    // face plate
        for (float s : {-1.0f, 1.0f}) {
            // The dark socket has to come before the glowing eye, which is smaller and would
            // vanish beneath it.
            h.fillCircle(12 * s, -20, 5, hexColour(0x200808));                   // eye sockets
            h.glowCircle(12 * s, -20, 2.5f, 4, CColour(1, 0.15f, 0.05f));
            h.line(26 * s, 10, 40 * s, 22, 4, hexColour(0x3a3530));
        }
        h.fillPolygon({-4, -2, 0, 20, 4, -2}, hexColour(0x8a2a20));                // crest
        CBodyPainter l(c, "legs.mesh", 0.5f, 0, 1, 1);
        l.hull(hexColour(0x4a4e56), hexColour(0x18191c), 311, 40, CColour(1, 0.2f, 0.1f));
        l.ring(0, 0, 52, 8, hexColour(0x8a2a20));
        for (int k = 0; k < 6; ++k) {
            // The angle is in degrees until the factor 0.017453 turns it into radians. The lights
            // stand at 30, 90 and on to 330 degrees, so two of them fall on the body's middle
            // line, at y 92 and y -92.
            const float a = (30.0f + 60.0f * float(k)) * 0.017453f;
            l.glowCircle(92 * std::cos(a), 92 * std::sin(a), 4, 6, CColour(1, 0.3f, 0.1f));
        }
        savePicture("boss5.png", c, false);
    }
}

} // namespace

// Each painter makes its own canvases and saves under file names that no other one here uses, so
// nothing is handed from one call to the next.
void generateBodyTextures()
{
    heroPicture();
    enemyPictures();
    bladeRobotPicture();
    hopperPicture();
    discPicture();
    bossPictures();
}
