#include "app/IntroFrameListener.h"
#include "app/Activity.h"
#include "app/Application.h"
#include "app/GameStates.h"
#include "app/GameTime.h"
#include "app/InputState.h"
#include "app/LoaderFrameListener.h"
#include "app/ObjectList.h"
#include "app/StateFlags.h"
#include "app/TextConversion.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceSetLoader.h"

#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>
#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreEntity.h>
#include <OgreLogManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>

CIntroFrameListener* gIntroListener = nullptr;

namespace {

constexpr float SPLASH_TICKS = 330;        // 5.5 s
constexpr float SAVING_SCREEN_TICKS = 600; // 10 s
constexpr float SKIP_AFTER = 60;           // ticks before a skip counts
constexpr float GLOW_STILL = 132;          // ticks before the splash's glow appears
constexpr float GLOW_FADE = 0.01f;         // alpha per tick, up to half
constexpr float GLOW_HALF = 0.5f;
constexpr float GLOW_FULL_AFTER = 60;      // ticks of the glow's fade
constexpr float SPIN_SPEED = 20;           // degrees per tick
constexpr float PICTURE_WIDTH = 600;

const Ogre::ColourValue CLEAR_WHITE(1, 1, 1, 0);

// Whether Escape, Space or the left mouse button went down since the last
// frame, though released again before it. Read every frame: a tap or a click
// refused in the first second is not kept for later.
bool takeSkipPresses()
{
    bool escape = takeKeyPress(OIS::KC_ESCAPE);
    bool space = takeKeyPress(OIS::KC_SPACE);
    bool click = takeMouseButtonPress(OIS::MB_Left);
    return escape || space || click;
}

void scaleToWidth(Ogre::SceneNode* node, float width, float extent)
{
    node->setScale(Ogre::Vector3(width / extent));
}

void destroyNode(Ogre::SceneNode*& node)
{
    if (!node)
        return;
    if (node->getParent())
        node->getParent()->removeChild(node);
    gSceneManager->destroySceneNode(node);
    node = nullptr;
}

void destroySet(Ogre::BillboardSet*& set)
{
    if (!set)
        return;
    set->detachFromParent();
    set->clear();
    gSceneManager->destroyBillboardSet(set);
    set = nullptr;
}

} // namespace

CIntroFrameListener::CIntroFrameListener()
{
    gCameraNode->setPosition(400, 800, 300);
    gCameraNode->setOrientation(Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
}

CIntroFrameListener::~CIntroFrameListener()
{
    teardown();
}

void CIntroFrameListener::setUp()
{
    if (savingMode)
        setUpSavingScreen();
    else
        setUpSplash();
    clock = 0;
    finishing = false;
    animating = true;
}

void CIntroFrameListener::setUpSplash()
{
    planeEntity = gSceneManager->createEntity("Rect11_XZ");
    planeEntity->setMaterialName("vexo");
    planeNode = gSceneManager->createSceneNode();
    scaleToWidth(planeNode, PICTURE_WIDTH, planeEntity->getBoundingBox().getSize().x);
    planeNode->setPosition(400, 0, 300);
    planeNode->attachObject(planeEntity);

    firstSet = gSceneManager->createBillboardSet(20);
    firstSet->setMaterialName("love");
    billboard = firstSet->createBillboard(Ogre::Vector3::ZERO, CLEAR_WHITE);
    billboardAlpha = 0;
    setNode = gSceneManager->createSceneNode();
    scaleToWidth(setNode, 1000, firstSet->getBoundingBox().getSize().x);
    setNode->setPosition(450, 70, 340);
    setNode->attachObject(firstSet);

    gRootNode->addChild(planeNode);
    gRootNode->addChild(setNode);
}

// The saving screen reuses the splash's picture and billboard set.
void CIntroFrameListener::setUpSavingScreen()
{
    if (!planeNode)
        setUpSplash();
    planeEntity->setMaterialName("saveinfo");
    planeNode->setPosition(400, 0, 300);
    firstSet->clear();
    firstSet->setMaterialName("saving");
    billboard = firstSet->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue::White);
    if (!secondSet) {
        secondSet = gSceneManager->createBillboardSet(20);
        secondSet->setMaterialName("floppy");
        secondSet->createBillboard(Ogre::Vector3::ZERO, Ogre::ColourValue::White);
        setNode->attachObject(secondSet);
    }
    scaleToWidth(setNode, 300, firstSet->getBoundingBox().getSize().x);
    setNode->setPosition(400, 0, 450);
    duration = SAVING_SCREEN_TICKS;
}

bool CIntroFrameListener::frameRenderingQueued(const Ogre::FrameEvent& event)
{
    inFrame = true;
    // The screens time and fade themselves by the frame's ticks; nothing
    // of play moves here.
    gSpeedFactor = gFrameTicks = ticksFor(event.timeSinceLastFrame);
    if (gKeyboard)
        gKeyboard->capture();
    if (gMouse)
        gMouse->capture();
    bool pressed = takeSkipPresses();
    // A screen's time runs from its set-up: before the splash is shown
    // there is nothing to skip or to close.
    if (planeNode) {
        if (finishing)
            clock += gSpeedFactor;
        else if (clock > duration)
            finish();
        else if (clock > SKIP_AFTER && skipAsked(pressed))
            finish();
        else
            runScreenClock();
    }
    if (animating)
        animate();
    walkNonCollideables();
    inFrame = false;
    if (retired)
        delete this; // the intro ended in this frame's walk; nothing of it is used any more
    return true;
}

void CIntroFrameListener::runScreenClock()
{
    bool refusing = clock <= SKIP_AFTER;
    clock += gSpeedFactor;
    if (refusing && clock > SKIP_AFTER)
        logScreen("takes a skip");
}

// What a player sees of the screens is said in the log, by the screen's own
// clock: a loaded machine stretches the time until a screen is seen, so the
// tests of the real game wait on these lines.
void CIntroFrameListener::logScreen(const std::string& what) const
{
    Ogre::LogManager::getSingleton().logMessage(
        std::string("Intro: the ") + (savingMode ? "saving screen " : "splash ") + what, Ogre::LML_NORMAL);
}

// A key still held from before the screen's first second was up ends it
// too: its press counts once, through the held flag. Every flag is taken,
// or a key still held would end the next screen once its second is up.
bool CIntroFrameListener::skipAsked(bool pressed)
{
    bool escape = takeKey(OIS::KC_ESCAPE);
    bool space = takeKey(OIS::KC_SPACE);
    bool click = takeMouseButton(OIS::MB_Left);
    return pressed || escape || space || click;
}

void CIntroFrameListener::animate()
{
    if (savingMode) {
        billboard->setRotation(Ogre::Degree(spin));
        spin -= SPIN_SPEED * gSpeedFactor;
        return;
    }
    if (clock <= GLOW_STILL)
        return;
    if (fadeClock < GLOW_FULL_AFTER) {
        billboardAlpha = std::min(GLOW_HALF, billboardAlpha + GLOW_FADE * gSpeedFactor);
        fadeClock += gSpeedFactor;
    } else {
        billboardAlpha = 1;
    }
    billboard->setColour(Ogre::ColourValue(1, 1, 1, billboardAlpha));
}

void CIntroFrameListener::finish()
{
    logScreen("ends at tick " + toString(int(clock)) + (clock > duration ? "" : ", skipped"));
    finishing = true;
    animating = false;
    int action = FADE_INTRO_DONE;
    if (!savingMode) {
        stopEffect(EFFECT_JINGLE); // the jingle ends with its screen
        // The saving screen promises that progress is kept: a game that
        // keeps nothing goes straight on, and its menus say why.
        if (!gProfileStore || gProfileStore->saving())
            action = FADE_SHOW_SAVE_INFO;
    }
    startActivity(ACT_FADE_OUT, -1, 0, &action);
}

void CIntroFrameListener::teardown()
{
    if (planeEntity)
        planeEntity->detachFromParent();
    destroySet(firstSet);
    destroySet(secondSet);
    billboard = nullptr;
    destroyNode(planeNode);
    destroyNode(setNode);
    if (planeEntity) {
        gSceneManager->destroyEntity(planeEntity);
        planeEntity = nullptr;
    }
}

void endIntro()
{
    if (gKeyboard)
        gKeyboard->setEventCallback(nullptr);
    if (gMouse)
        gMouse->setEventCallback(nullptr);
    CIntroFrameListener* intro = gIntroListener;
    gIntroListener = nullptr;
    gIntroDone = true;
    gStateSwitch.switchTo(gLoaderListener);
    if (intro) {
        // Its pictures go before the menu's resources replace theirs.
        intro->teardown();
        if (intro->inFrame)
            intro->retired = true;
        else
            delete intro;
    }
    gResourceSetLoader->load();
}
