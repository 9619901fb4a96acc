/*
 * Both calls lean on the engine: time comes from the member Ogre timer in milliseconds, and
 * logging needs the LogManager singleton to exist already.
 */
#include "menu/UiSystemInterface.h"

#include <OgreLogManager.h>

UiSystemInterface::UiSystemInterface() = default;

float UiSystemInterface::GetElapsedTime()
{
    return float(double(timer.getMilliseconds()) * 0.001);
}

bool UiSystemInterface::LogMessage(int type, const std::string& message)
{
    Ogre::LogMessageLevel level = type < UI_LOG_INFO ? Ogre::LML_CRITICAL : Ogre::LML_NORMAL;
    Ogre::LogManager::getSingleton().logMessage(message, level, false);
    return false;
}
