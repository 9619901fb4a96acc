#pragma once
// The engine's start-up, one for the game, for the tests that open a window
// and for the benchmark: the log, the plug-ins, the window, the resource
// locations, the profile store and the resource-set loader.

#include <string>

struct CEngineStart {
    std::string logFile;      // the engine log, written there and not to the terminal (when saving)
    std::string profilesFile; // opened as the profile store
    std::string windowTitle;
    // The game's own start: the settings dialog (or ogre.cfg) chooses the
    // window, and the sound device, the input devices and the version check
    // come up. Otherwise a fixed window of the size below and none of them,
    // so that nothing from outside steers a test or a benchmark scene.
    bool interactive = false;
    // In a folder this copy may not write, why (as the player is told it):
    // the profiles are kept in memory, the log goes to the terminal
    // (`logFile` is not written) and the engine's settings are read but not
    // written. Empty: the game saves.
    std::string notSaving;
    bool saving() const { return notSaving.empty(); }
    unsigned windowWidth = 800;
    unsigned windowHeight = 600;
};

// Brings the engine up as `start` asks; false when the player cancels the
// settings dialog. The resource set is not loaded yet and no world is built.
bool startEngine(const CEngineStart& start);
