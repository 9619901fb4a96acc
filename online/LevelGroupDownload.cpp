#include "online/LevelGroupDownload.h"
#include "app/LevelState.h"

#include <OgreLogManager.h>

// Placeholder until the online client lands: nothing is downloaded.
bool fetchReinforcementSequences(int levelGroup)
{
    gLevelGroup = levelGroup;
    Ogre::LogManager::getSingleton().logMessage("Level-group download is not built yet");
    return true;
}
