/*
 * Sends the message to the engine log, or to the standard error stream while no log manager
 * exists, and then passes the number to the hook if one is set.
 */
#include "app/UnknownEnemyKind.h"
#include "app/TextConversion.h"

#include <OgreLogManager.h>

#include <iostream>

void (*gUnknownEnemyKindHook)(int kind) = nullptr;

void reportUnknownEnemyKind(int kind)
{
    std::string text = "Enemy kind " + toString(kind) + " is unknown: no enemy of it comes into play";
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(text, Ogre::LML_CRITICAL);
    else
        std::cerr << text << std::endl;
    if (gUnknownEnemyKindHook)
        gUnknownEnemyKindHook(kind);
}
