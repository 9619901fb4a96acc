/*
 * Holds a table of the game's archives with their expected members, and turns the scrambled files
 * into zips that an ordinary reader can open. The table is built once, on first use, and shared by
 * reference. unscrambleGameArchives walks it in order, reads each path below the game's res folder
 * and writes one numbered zip for it, so an index into the table is also an index into the
 * returned paths.
 */
#include "tests/support/PlainArchives.h"
#include "tests/support/TestPaths.h"

#include "resources/ResourceKey.h"

#include <fstream>
#include <iterator>

namespace TestSupport {

namespace {

// Adds the picture extension to bare names, so "hero" becomes "hero.png"; names that need another
// extension are listed in full and joined on.
std::vector<std::string> pictures(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& n : names)
        out.push_back(n + ".png");
    return out;
}

// The first list is taken by value, so it can grow into the result without changing the caller's.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The order of the entries matters beyond this function: it numbers the plain zips, and callers
// match the returned paths to the entries by position. An entry put in the middle shifts the
// numbers of those after it.
std::vector<ArchiveContents> makeArchiveTable()
{
    std::vector<ArchiveContents> t;
    t.push_back({"common.oz",
                 join({"common.material", "fade.overlay", "bg11.mesh", "barrier.mesh", "piece.mesh"},
                      pictures({"black", "area_completed", "saving", "floppy", "power_laser",
                                "enemy_power_laser", "effects", "b1", "b2", "b3", "shield1", "shield2", "piece", "shield_enemy1_1",
                                "shield_enemy2_1", "shield_floor_glow1_1", "shield_floor_glow2_1"}))});
    t.push_back({"a.oz", join({"awards.material", "achievement_shield.mesh"},
                              pictures({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"}))});
    t.push_back({"intro.oz", {"intro.material", "vexo.png", "love.png", "saveinfo.png"}});
    t.push_back({"mm.oz", join({"mainmenu.material"},
                               pictures({"mainmenu_bg", "plane_bg", "plane2_bg", "credits", "page1",
                                         "page2", "page3", "page4"}))});
    t.push_back({"logo.oz", {"logo.material", "logo.mesh", "logo.png", "two.png"}});
    t.push_back({"hero/hero.oz",
                 join({"hero.material", "hero.mesh", "missile.mesh", "shield.mesh"},
                      pictures({"hero", "missile", "laser_green", "laser_pink", "laser_red",
                                "laser_blue", "laser_yellow", "laser_orange", "p_laser",
                                "p_wide_laser", "p_1000", "p_rapid_fire", "p_first_aid",
                                "p_power_laser", "p_shield", "p_extra_life"}))});
    t.push_back({"enemy_group_1.oz",
                 join({"enemy_group_1.material", "enemy1.mesh", "shield_enemy.mesh", "shield_enemy2.mesh"},
                      pictures({"enemy1", "enemy2", "enemy3", "enemy4", "enemy5_1", "enemy5_2",
                                "enemy5_3", "enemy6"}))});
    t.push_back({"enemy_group_2.oz", {"enemy_group_2.material", "enemy7.mesh", "enemy7.skeleton", "enemy7.png"}});
    t.push_back({"enemy_group_3.oz", {"enemy_group_3.material", "enemy8.mesh", "enemy8.png"}});
    t.push_back({"enemy_group_4.oz",
                 {"enemy_group_4.material", "enemy9.mesh", "enemy9_rotating_gun.mesh", "enemy9.png"}});
    t.push_back({"boss1.oz", {"boss1.material", "boss1.mesh", "missile_tubes.mesh", "boss1.png"}});
    t.push_back({"boss2.oz", {"boss2.material", "boss2.mesh", "weapon_combo.mesh", "engine.mesh",
                              "boss2_1.png", "boss2_2.png", "boss2_3.png"}});
    t.push_back({"boss3.oz", {"boss3.material", "boss3.mesh", "rotational_engine.mesh", "boss3.png"}});
    t.push_back({"boss4.oz", {"boss4.material", "boss4.mesh", "rotating_gun.mesh", "boss4.png"}});
    t.push_back({"boss5.oz", {"boss5.material", "head.mesh", "head.skeleton", "legs.mesh",
                              "legs.skeleton", "boss5.png"}});
    // Each group covers ten levels. For g = 2, first is "11" and last is "20", so the archive is
    // "level11_20/bgs.oz" with "bgs_11_20.material" and the floors bg21 to bg210.
    for (int g = 1; g <= 5; ++g) {
        const std::string first = std::to_string(10 * g - 9), last = std::to_string(10 * g);
        std::vector<std::string> floors;
        for (int i = 1; i <= 10; ++i)
            floors.push_back("bg" + std::to_string(g) + std::to_string(i));
        // These two carry the group's number alone, as in "bg_plane2" and "barrier2", and bring
        // the group to twelve pictures.
        floors.push_back("bg_plane" + std::to_string(g));
        floors.push_back("barrier" + std::to_string(g));
        t.push_back({"level" + first + "_" + last + "/bgs.oz",
                     join({"bgs_" + first + "_" + last + ".material"}, pictures(floors))});
    }
    return t;
}

} // namespace

const std::vector<ArchiveContents>& gameArchives()
{
    // A static local is initialised on the first call and lives until the program ends, so the
    // returned reference stays valid between tests.
    static const std::vector<ArchiveContents> table = makeArchiveTable();
    return table;
}

bool unscrambleArchive(const std::string& scrambled, const std::string& plainZip)
{
    // Binary mode on both streams keeps the bytes as they are, with no newline translation on any
    // platform.
    std::ifstream in(scrambled, std::ios::binary);
    if (!in)
        return false;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each byte is XORed with the same key whatever its position, and XOR undoes itself, so
    // running this over a plain zip would scramble it again. The cast to unsigned char keeps a
    // byte above 127 from being widened as a negative number.
    for (char& c : bytes)
        c = char((unsigned char)c ^ RESOURCE_KEY);
    std::ofstream out(plainZip, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // A stream that could not be opened, or whose write failed, converts to false.
    return bool(out);
}

std::vector<std::string> unscrambleGameArchives(const std::string& scratchName)
{
    const std::string dir = makeScratchDir(scratchName);
    std::vector<std::string> zips;
    int n = 0;
    for (const ArchiveContents& a : gameArchives()) {
        // Numbers replace the archives' own names, which would clash: the five level archives are
        // all called bgs.oz. "hero/hero.oz", sixth in the table, becomes archive5.zip. The name is
        // appended straight to `dir`, which has to end in a slash.
        const std::string zip = dir + "archive" + std::to_string(n++) + ".zip";
        unscrambleArchive(gameDir() + "/res/" + a.path, zip);
        zips.push_back(zip);
    }
    return zips;
}

} // namespace TestSupport
