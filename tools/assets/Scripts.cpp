// The material scripts of every archive and the fade overlay script.
// Every material is fixed-function, one technique with one pass, built
// from the few templates the game's code relies on.

#include "tools/assets/AssetStore.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Chooses the lighting, blend and depth lines in materialText. PICTURE_ALPHA, BILLBOARD and FADED
// yield the same lines, as do BILLBOARD_ADD and FADED_ADD; the separate names only record how a
// material is used.
enum Template {
    LIT,         // lit body with a texture
    PICTURE,     // unlit, opaque
    PICTURE_ALPHA, // unlit with transparent parts
    BILLBOARD,   // unlit, alpha from the billboard colour
    BILLBOARD_ADD, // the same, added to what lies behind
    PREMULTIPLIED, // unlit, colours premultiplied by their alpha
    FADED,       // alpha driven by the code through unit 0
    FADED_ADD,   // the same, added to what lies behind
    GLOW         // additive shot
};

// Filled by position in braces, both in spec and in generateScripts, so the order of the fields
// matters.
struct CMaterialSpec {
    std::string name;
    Template kind;
    std::string texture;
    std::string extraPass;   // further pass lines
    std::string extraUnit;   // further texture-unit lines
    // Read for LIT only; the other kinds ignore it.
    float emissive = 0.3f;
};

// Writes the pass lines of the kind first, then extraPass, then the single texture unit with
// extraUnit. Extra lines can therefore add to what the template has set, such as "depth_check off"
// for a fade.
std::string materialText(const CMaterialSpec& m)
{
    std::ostringstream s;
    s << "material " << m.name << "\n{\n    technique\n    {\n        pass\n        {\n";
    auto line = [&](const std::string& l) { s << "            " << l << "\n"; };
    switch (m.kind) {
    case LIT: {
        // Full ambient and diffuse leave the shading to the lights and the texture. The last
        // specular number is the shininess exponent.
        line("lighting on");
        line("ambient 1 1 1");
        line("diffuse 1 1 1");
        line("specular 0.4 0.4 0.4 24");
        std::ostringstream e;
        // The same value goes to all three channels, so the glow is grey: 0.35 gives "emissive
        // 0.35 0.35 0.35".
        e << "emissive " << m.emissive << " " << m.emissive << " " << m.emissive;
        line(e.str());
        break;
    }
    // Without a scene_blend line Ogre replaces what lies behind and still writes depth, which
    // suits an opaque picture.
    case PICTURE:
        line("lighting off");
        break;
    case PICTURE_ALPHA:
    case BILLBOARD:
    case FADED:
        line("lighting off");
        // Depth is still tested but not written, so a transparent texel does not hide what is
        // drawn after it.
        line("scene_blend alpha_blend");
        line("depth_write off");
        break;
    case BILLBOARD_ADD:
    case FADED_ADD:
        line("lighting off");
        // Alpha weights the colour, and the background stays whole: 0.5 at alpha 0.5 over 0.4
        // gives 0.25 + 0.4 = 0.65.
        line("scene_blend src_alpha one");
        line("depth_write off");
        break;
    case PREMULTIPLIED:
        line("lighting off");
        // The picture's colours already contain their alpha, so only the background is weighted:
        // 0.5 at alpha 0.5 over 0.4 gives 0.5 + 0.2 = 0.7. With alpha_blend the alpha would count
        // twice and darken soft edges.
        line("scene_blend one one_minus_src_alpha");
        line("depth_write off");
        break;
    case GLOW:
        line("lighting off");
        // Adds the full colour whatever the alpha, so only black texels leave the background
        // unchanged.
        line("scene_blend add");
        line("depth_write off");
        break;
    }
    // Splitting at line breaks lets one string carry several attributes, each indented like the
    // rest. An empty string yields no line at all.
    std::istringstream extra(m.extraPass);
    for (std::string l; std::getline(extra, l);)
        line(l);
    s << "            texture_unit\n            {\n";
    s << "                texture " << m.texture << "\n";
    std::istringstream unit(m.extraUnit);
    for (std::string l; std::getline(unit, l);)
        s << "                " << l << "\n";
    // Closes the unit, pass, technique and material in turn; the blank line parts it from the next
    // material in the same script.
    s << "            }\n        }\n    }\n}\n\n";
    return s.str();
}

// For the usual case in which the picture is named after the material: "saving" reads saving.png.
// Materials with another picture name are written out in braces instead.
CMaterialSpec spec(const std::string& name, Template kind, const std::string& extraPass = "",
                   const std::string& extraUnit = "", float emissive = 0.3f)
{
    return {name, kind, name + ".png", extraPass, extraUnit, emissive};
}

// Keeps filtering at a picture's border from blending in texels of the opposite edge.
const char* CLAMP = "tex_address_mode clamp";
// Flames and smoke are soft blobs, drawn many on top of each other and
// mostly larger than their pictures: sampled without mipmaps they look the
// same and cost a software renderer less for every pixel they cover.
const char* EFFECT_UNIT = "tex_address_mode clamp\nfiltering linear linear none";

// Joins the materials in the given order and stores them as one member.
void script(const std::string& file, const std::vector<CMaterialSpec>& materials)
{
    std::string text;
    for (const CMaterialSpec& m : materials)
        text += materialText(m);
    storeMember(file, text);
}

void commonScript()
{
    script("common.material",
           {spec("black", FADED, "depth_check off"),
            spec("area_completed", FADED, "", CLAMP),
            spec("saving", BILLBOARD, "depth_check off", CLAMP),
            spec("floppy", BILLBOARD, "depth_check off", CLAMP),
            spec("power_laser", FADED_ADD, "cull_hardware none", CLAMP),
            spec("enemy_power_laser", FADED_ADD, "cull_hardware none", CLAMP),
            spec("effects", PREMULTIPLIED, "", EFFECT_UNIT),
            spec("b1", FADED, "", CLAMP),
            spec("b2", FADED, "", CLAMP),
            spec("b3", FADED, "", CLAMP),
            spec("shield1", FADED, "cull_hardware none"),
            spec("shield2", FADED, "cull_hardware none"),
            spec("piece", LIT),
            spec("shield_enemy1_1", FADED),
            spec("shield_enemy2_1", FADED),
            spec("shield_floor_glow1_1", FADED, "", CLAMP),
            spec("shield_floor_glow2_1", FADED, "", CLAMP)});
}

void overlayScript()
{
    // Relative metrics measure in window sizes, so 0, 0, 1, 1 covers the window at any resolution.
    // Ogre draws overlays of a higher zorder on top.
    storeMember("fade.overlay",
                "// The full-window black panel of every screen fade; the code\n"
                "// fades it through the material's first texture unit.\n"
                "overlay overlay_fade\n"
                "{\n"
                "    zorder 500\n"
                "    overlay_element overlay_fade/panel Panel\n"
                "    {\n"
                "        metrics_mode relative\n"
                "        left 0\n"
                "        top 0\n"
                "        width 1\n"
                "        height 1\n"
                "        material black\n"
                "    }\n"
                "}\n");
}

// Each of the five groups covers ten levels: g = 1 goes to bgs_1_10.material and g = 5 to
// bgs_41_50.material. Group 1 holds bg11 to bg110, bg_plane1 and barrier1.
void levelScripts()
{
    for (int g = 1; g <= 5; ++g) {
        std::vector<CMaterialSpec> m;
        for (int i = 1; i <= 10; ++i)
            m.push_back(spec("bg" + std::to_string(g) + std::to_string(i), LIT, "", "", 0.35f));
        m.push_back(spec("bg_plane" + std::to_string(g), LIT, "", "", 0.35f));
        m.push_back(spec("barrier" + std::to_string(g), LIT));
        script("bgs_" + std::to_string(10 * g - 9) + "_" + std::to_string(10 * g) + ".material", m);
    }
}

} // namespace

void generateScripts()
{
    commonScript();
    overlayScript();
    std::vector<CMaterialSpec> awards;
    for (int i = 1; i <= 8; ++i)
        awards.push_back(spec("a" + std::to_string(i), PICTURE));
    script("awards.material", awards);
    script("intro.material",
           {spec("vexo", PICTURE, "", CLAMP), spec("love", BILLBOARD_ADD, "", CLAMP),
            spec("saveinfo", PICTURE, "", CLAMP)});
    // The names end in "_mat" but the pictures do not, so spec cannot derive the texture.
    script("mainmenu.material",
           {{"mainmenu_bg_mat", LIT, "mainmenu_bg.png", "", "", 0.35f},
            {"plane_bg_mat", LIT, "plane_bg.png", "", "", 0.35f},
            {"plane2_bg_mat", LIT, "plane2_bg.png", "", "", 0.35f},
            spec("credits", PICTURE, "", CLAMP),
            spec("page1", PICTURE, "", CLAMP),
            spec("page2", PICTURE, "", CLAMP),
            spec("page3", PICTURE, "", CLAMP),
            spec("page4", PICTURE, "", CLAMP)});
    script("logo.material",
           {{"logo_mat", LIT, "logo.png", "", "", 0.35f}, spec("two", BILLBOARD, "", CLAMP)});
    std::vector<CMaterialSpec> hero = {spec("hero", LIT), spec("missile", LIT)};
    for (const char* c : {"green", "pink", "red", "blue", "yellow", "orange"})
        hero.push_back(spec(std::string("laser_") + c, GLOW, "", CLAMP));
    for (const char* p : {"laser", "wide_laser", "1000", "rapid_fire", "first_aid", "power_laser",
                          "shield", "extra_life"})
        hero.push_back(spec(std::string("p_") + p, PICTURE_ALPHA, "", CLAMP));
    script("hero.material", hero);
    script("enemy_group_1.material",
           {spec("enemy1", LIT), spec("enemy2", LIT), spec("enemy3", LIT), spec("enemy4", LIT),
            spec("enemy5_1", LIT), spec("enemy5_2", LIT, "", "", 0.6f),
            spec("enemy5_3", LIT, "", "", 0.9f), spec("enemy6", LIT)});
    script("enemy_group_2.material", {spec("enemy7", LIT)});
    script("enemy_group_3.material", {spec("enemy8", LIT)});
    script("enemy_group_4.material", {spec("enemy9", LIT)});
    script("boss1.material", {spec("boss1", LIT)});
    script("boss2.material",
           {spec("boss2_1", LIT), spec("boss2_2", LIT, "", "", 0.6f), spec("boss2_3", LIT, "", "", 0.9f)});
    script("boss3.material", {spec("boss3", LIT)});
    script("boss4.material", {spec("boss4", LIT)});
    script("boss5.material", {spec("boss5", LIT)});
    levelScripts();
}
