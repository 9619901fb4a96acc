/*
 * Puts up and takes down the loading picture, and keeps gLoadingShown, by which the loader tells
 * its first pass from its second.
 */
#include "app/LoadingIndicator.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "hud/Layer.h"
#include "hud/LayerContainer.h"
#include "hud/Rectangle.h"

#include <Overlay/OgreOverlay.h>

Hud::Layer* gLoadingLayer = nullptr;

void showLoadingIndicator()
{
    gFadeOverlay->hide();
    // Without a window there is no HUD to draw on.
    if (gHudScreen && !gLoadingLayer) {
        gLoadingLayer = gHudScreen->createLayer(0);
        Hud::Rectangle* picture = gLoadingLayer->createRectangle(50, gWindowHeight - 125, 150, 50);
        picture->setBackgroundImage("loading");
    }
    // Set even without a HUD; otherwise the loader would repeat its first pass for ever.
    gLoadingShown = true;
}

void hideLoadingIndicator()
{
    gFadeOverlay->show();
    if (gLoadingLayer) {
        gHudScreen->destroyLayer(gLoadingLayer);
        gLoadingLayer = nullptr;
    }
    gLoadingShown = false;
}
