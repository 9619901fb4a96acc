/*
 * Animates the menu scenes: the title logo's flight and hover, the badge's fade, the camera's sway
 * and the swap of instruction pages. Each animation has a set-up that fills the activity's fields
 * and a step that runs per frame, advances its clocks by gSpeedFactor and sets `finished` where
 * the animation has an end. The logo's flight starts the shake, the hover and the badge's fade,
 * and the sway pauses while the shake runs. Menu objects are reached through gMainMenu, which can
 * be null.
 */
#include "app/MenuAnimationSteps.h"
#include "app/Activity.h"
#include "app/ActivityState.h"
#include "app/GameTime.h"
#include "app/LevelFlowSteps.h"
#include "app/PlayField.h"
#include "app/StateFlags.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "menu/MainMenu.h"
#include "menu/MenuScene.h"

#include <OgreBillboard.h>
#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace {

constexpr float LOGO_FLIGHT_TICKS = 420;
const Ogre::Vector3 LOGO_REST(400, 50, 100);
constexpr float LOGO_ROLL = -90; // degrees about z over the flight
constexpr float LOGO_SWING = 100;
constexpr float HOVER_TICKS = 600;
constexpr float BADGE_FADE = 0.01f; // alpha per tick
constexpr float SWAY_HEIGHT_TICKS = 600;
constexpr float SWAY_HEIGHT = 100;
constexpr float SWAY_TURN_TICKS = 420;
constexpr float SWAY_FIRST_TURN = 2; // degrees: 0 to 2, then between 2 and -2
constexpr float SWAY_TURN = 4;
constexpr float PAGE_TICKS = 60;
constexpr float PAGE_WAIT_HEIGHT = 2000, PAGE_SHOWN_HEIGHT = 250;
// Shown centred under the camera of the instructions screen.
constexpr float PAGE_WAIT_DEPTH = -1000, PAGE_SHOWN_DEPTH = 300;

Ogre::SceneNode* logoNode()
{
    return gMainMenu ? gMainMenu->logoNode : nullptr;
}

void colourBadge(float alpha)
{
    if (gMainMenu && gMainMenu->billboard)
        gMainMenu->billboard->setColour(Ogre::ColourValue(1, 1, 1, alpha));
}

// Sets a page node's height and depth, leaving its x.
void placePage(Ogre::SceneNode* page, float height, float depth)
{
    Ogre::Vector3 at = page->getPosition();
    page->setPosition(at.x, height, depth);
}

} // namespace

void setUpTitleLogo(CActivity& activity)
{
    activity.clock = activity.clock2 = activity.clock3 = 0;
    Ogre::SceneNode* logo = logoNode();
    if (!logo) {
        activity.finished = true; // no title scene in this menu
        return;
    }
    // The flight is worked out from this starting position and orientation in every frame, so no
    // rounding adds up.
    activity.origin = logo->getPosition();
    activity.savedOrientation = logo->getOrientation();
    playEffect(EFFECT_JINGLE); // the fly-by sound of the title's resources
    CShakeParameter shake = {7, true};
    startActivity(ACT_CAMERA_SHAKE, -1, 90, &shake);
}

void stepTitleLogo(CActivity& activity)
{
    Ogre::SceneNode* logo = logoNode();
    if (!logo) {
        activity.finished = true;
        return;
    }
    // The fraction uses the clock before it is advanced: the first frame shows the logo at its
    // start, and a clock of 420 gives 1, exactly LOGO_REST.
    float d = activity.clock / LOGO_FLIGHT_TICKS;
    const Ogre::Vector3 way = LOGO_REST - activity.origin;
    logo->setPosition(activity.origin.x + arrive(d, way.x), activity.origin.y + arrive(d, way.y),
                      activity.origin.z + arrive(d, way.z));
    logo->setOrientation(activity.savedOrientation
                         * Ogre::Quaternion(Ogre::Degree(LOGO_ROLL * arrive(d, 1)), Ogre::Vector3::UNIT_Z));
    activity.clock += gSpeedFactor;
    if (activity.clock <= LOGO_FLIGHT_TICKS)
        return;
    // The hover starts from where the logo really is. A last frame drawn at a clock below 420
    // leaves it just short of LOGO_REST, and using the constant would make it jump.
    const Ogre::Vector3& at = logo->getPosition();
    CHoverParameter hover = {at.x, at.y, at.z, LOGO_SWING};
    startActivity(ACT_LOGO_HOVER, -1, 0, &hover);
    // Before the first game the form waits for the logo to arrive; after that buildMenu has
    // already shown it at the start.
    if (!gGameStartedOnce)
        gMainMenu->showMainMenuForm();
    startActivity(ACT_BILLBOARD_FADE_IN, -1, 0);
    activity.finished = true;
}

void setUpLogoHover(CActivity& activity, const CHoverParameter* hover)
{
    if (!hover) {
        activity.finished = true; // nothing to hover about
        return;
    }
    activity.origin = Ogre::Vector3(hover->x, hover->y, hover->z);
    activity.delta.y = hover->swing;
    activity.clock = 0;
}

void stepLogoHover(CActivity& activity)
{
    Ogre::SceneNode* logo = logoNode();
    if (!logo)
        return;
    // Dividing by half the duration gives the 0 to 2 that easeInOut expects. From y 50 with a
    // swing of 100, the logo is at 100 after 300 ticks and at 150 after 600.
    float y = activity.origin.y + easeInOut(activity.clock / (HOVER_TICKS / 2), activity.delta.y);
    logo->setPosition(activity.origin.x, y, activity.origin.z);
    activity.clock += gSpeedFactor;
    if (activity.clock > HOVER_TICKS) {
        activity.clock = 0;
        // The end of this swing becomes the start of the next and the distance changes sign, so
        // the logo goes 50, 150, 50 without a jump.
        activity.origin.y += activity.delta.y;
        activity.delta.y = -activity.delta.y;
    }
}

void setUpBillboardFadeIn(CActivity&)
{
    if (gMainMenu)
        gMainMenu->billboardAlpha = 0;
    colourBadge(0);
}

void stepBillboardFadeIn(CActivity& activity)
{
    if (!gMainMenu) {
        activity.finished = true;
        return;
    }
    // A reference, so the progress is kept in the menu and not in the activity. At 0.01 per tick
    // the fade takes about 100 ticks.
    float& alpha = gMainMenu->billboardAlpha;
    alpha += BADGE_FADE * gSpeedFactor;
    if (alpha >= 1) {
        alpha = 1;
        activity.finished = true;
    }
    colourBadge(alpha);
}

// Height: origin.y, swing delta.y, direction phase[0], clock. Turn:
// origin.x, swing delta.x, direction phase[1], clock2; the angle in value.
void setUpMenuCameraSway(CActivity& activity)
{
    // Taken once as the centre of the sway; the steps add their offset to it and not to the
    // camera's current position, which would drift.
    gMenuCameraPos = gCameraNode->getPosition();
    activity.origin.y = 0;
    activity.delta.y = SWAY_HEIGHT;
    activity.phase[0] = true;
    activity.clock = 0;
    activity.origin.x = 0;
    activity.delta.x = SWAY_FIRST_TURN;
    activity.phase[1] = false;
    activity.clock2 = 0;
    gMenuSwayOffset = 0;
    activity.value = 0;
}

void stepMenuCameraSway(CActivity& activity)
{
    // The shake swings the camera about the title's position meanwhile.
    if (gShakeRunning) {
        // Returning here leaves both clocks untouched, so the sway goes on where it stopped once
        // the shake is over.
        gCameraPos = gMenuCameraPos;
        return;
    }
    activity.value = activity.origin.x + easeInOut(activity.clock2 / (SWAY_TURN_TICKS / 2), activity.delta.x);
    activity.clock2 += gSpeedFactor;
    if (activity.clock2 >= SWAY_TURN_TICKS) {
        // The first turn goes from 0 to 2. The flip then gives a distance of -4, to -2, and the
        // next one 4, back to 2, so later turns are twice as wide as the first.
        activity.phase[1] = !activity.phase[1];
        activity.origin.x += activity.delta.x;
        activity.clock2 = 0;
        activity.delta.x = activity.phase[1] ? -SWAY_TURN : SWAY_TURN;
    }
    gMenuSwayOffset = activity.origin.y + easeInOut(activity.clock / (SWAY_HEIGHT_TICKS / 2), activity.delta.y);
    activity.clock += gSpeedFactor;
    if (activity.clock >= SWAY_HEIGHT_TICKS) {
        // The phase starts true for the rise from 0 to 100; the first flip makes it false and the
        // height goes back to 0.
        activity.phase[0] = !activity.phase[0];
        activity.origin.y += activity.delta.y;
        activity.clock = 0;
        activity.delta.y = activity.phase[0] ? SWAY_HEIGHT : -SWAY_HEIGHT;
    }
    gCameraNode->setPosition(gMenuCameraPos + Ogre::Vector3(0, gMenuSwayOffset, 0));
    gCameraNode->setOrientation(gMenuCameraOrientation
                                * Ogre::Quaternion(Ogre::Degree(activity.value), Ogre::Vector3::UNIT_Y));
}

// The incoming page is pageNodes[frontPageNode - 1]; phase[0] tells that
// another page goes out meanwhile.
void setUpPageSwap(CActivity& activity)
{
    CMainMenu* menu = gMainMenu;
    // Pages count from 1, and the page count is checked against the array as well, so that
    // currentPage - 1 is a valid index.
    bool pageInRange = menu && menu->currentPage >= 1 && menu->currentPage <= menu->pageCount
                       && menu->pageCount <= int(std::size(menu->pageMaterials));
    // A refused swap leaves gPageSwapRunning alone, as the flag may belong to a swap still under
    // way.
    if (!pageInRange || !menu->pageEntities[0] || menu->currentPage == menu->shownPage || gPageSwapRunning) {
        activity.finished = true;
        return;
    }
    gPageSwapRunning = true;
    const std::string& material = menu->pageMaterials[menu->currentPage - 1];
    // The two nodes take turns: with node 1 in front the incoming index is 1, with node 2 or none
    // (-1) it is 0.
    int incoming = menu->frontPageNode == 1 ? 1 : 0;
    menu->pageEntities[incoming]->setMaterialName(material);
    // Has to be read before frontPageNode is overwritten below; on the first page there is nothing
    // to send out.
    activity.phase[0] = menu->frontPageNode != -1;
    menu->frontPageNode = incoming + 1;
    activity.clock = 0;
}

void stepPageSwap(CActivity& activity)
{
    CMainMenu* menu = gMainMenu;
    // The flag is cleared on this way out too, or every later swap would be refused.
    if (!menu || menu->frontPageNode < 1) {
        gPageSwapRunning = false;
        activity.finished = true;
        return;
    }
    // The clock is cut back to exactly 60 in the last frame, so u is 2 and the pages stop
    // precisely at their end positions however long the frame was.
    bool last = activity.clock >= PAGE_TICKS;
    if (last)
        activity.clock = PAGE_TICKS;
    float u = activity.clock / (PAGE_TICKS / 2);
    Ogre::SceneNode* incoming = menu->pageNodes[menu->frontPageNode - 1];
    placePage(incoming, PAGE_WAIT_HEIGHT + easeInOut(u, PAGE_SHOWN_HEIGHT - PAGE_WAIT_HEIGHT),
              PAGE_WAIT_DEPTH + easeInOut(u, PAGE_SHOWN_DEPTH - PAGE_WAIT_DEPTH));
    if (activity.phase[0]) {
        // Picks the other node: front node 1 gives index 1, front node 2 gives index 0.
        Ogre::SceneNode* outgoing = menu->pageNodes[2 - menu->frontPageNode];
        placePage(outgoing, PAGE_SHOWN_HEIGHT + easeInOut(u, PAGE_WAIT_HEIGHT - PAGE_SHOWN_HEIGHT),
                  PAGE_SHOWN_DEPTH + easeInOut(u, PAGE_WAIT_DEPTH - PAGE_SHOWN_DEPTH));
    }
    if (last) {
        gPageSwapRunning = false;
        // From now on setUpPageSwap refuses a swap to this same page.
        menu->shownPage = menu->currentPage;
        activity.finished = true;
        return;
    }
    activity.clock += gSpeedFactor;
}
