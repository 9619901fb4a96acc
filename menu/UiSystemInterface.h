#pragma once
// The menu layer's clock and its log: elapsed time since the menu was built,
// and every message of the layer in the engine log.

#include <OgreTimer.h>

#include <string>

// Kinds of message the menu layer writes.
enum UiLogType {
    UI_LOG_ALWAYS = 0,
    UI_LOG_ERROR = 1,
    UI_LOG_ASSERT = 2,
    UI_LOG_WARNING = 3,
    UI_LOG_INFO = 4,
    UI_LOG_DEBUG = 5,
};

class UiSystemInterface {
public:
    UiSystemInterface();

    // Seconds since construction.
    float GetElapsedTime();
    // Writes the message to the engine log: critical for the kinds below
    // info, normal otherwise. Always returns false.
    bool LogMessage(int type, const std::string& message);

    Ogre::Timer timer;
};
