/*
 * Compares the window's size with the stored one and leaves at once when they agree, so a call in
 * each frame costs little.
 */
#include "app/WindowSize.h"
#include "app/Application.h"
#include "app/LevelFlowSteps.h"
#include "app/World.h"
#include "menu/MainMenu.h"
#include "menu/UiContext.h"

#include <OgreLogManager.h>
#include <OgreRenderWindow.h>

#include <string>

void followWindowSize()
{
    if (!gWindow)
        return;
    const unsigned width = gWindow->getWidth();
    const unsigned height = gWindow->getHeight();
    if (width == unsigned(gWindowWidth) && height == unsigned(gWindowHeight))
        return;
    // The size is taken before anything is placed, because the HUD captions are set from
    // gWindowHeight.
    takeWindowSize();
    takeWindowMetrics();
    fitCameraToViewport();
    placeHudCaptions();
    placeGameOverPicture();
    // The menu's context is skipped while there is none.
    if (gRocketContext)
        gRocketContext->setDimensions(int(width), int(height));
    // The tests of the real game wait for this line.
    Ogre::LogManager::getSingleton().logMessage("Window: laid out for " + std::to_string(width) + " x " +
                                                std::to_string(height));
}
