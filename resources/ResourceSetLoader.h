#pragma once
// The engine resources and sound effects of the current game phase: the
// intro, the main menu, or a level, whose archives depend on its level
// group. All of them live in the group "CurrentResources", which is rebuilt
// at every phase change and every level build.

#include <string>

extern const char* const CURRENT_RESOURCES_GROUP;

class CResourceSetLoader {
public:
    // Rebuilds the group for the phase the state flags name (a level by the
    // level of the active profile), exchanges the sound effects, and in a
    // level fetches the level group's enemy sequences.
    void load();

    // The level group's enemy sequences were not obtained by the last
    // level build (or the profile's level has no level group).
    bool downloadFailed = false;

private:
    void addArchive(const std::string& relativePath);
    void loadLevelArchives();
};
