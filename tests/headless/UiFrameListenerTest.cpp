// The menu's input listener on the headless engine: OIS events as the
// devices deliver them, into the real context with the real documents.

#include "menu/MainMenu.h"
#include "menu/UiContext.h"
#include "menu/UiDocument.h"
#include "menu/UiElement.h"
#include "menu/UiEvent.h"
#include "menu/UiFrameListener.h"
#include "menu/UiKeys.h"
#include "menu/UiRenderInterface.h"
#include "menu/UiSystem.h"
#include "menu/UiSystemInterface.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TestSupport;

namespace {

// Counts the events it receives and keeps the submit parameter of the latest one. The fallback
// "(none)" marks an event that carried no such parameter.
class SubmitCounter : public UiEventListener {
public:
    void ProcessEvent(UiEvent& event) override
    {
        ++count;
        lastValue = event.parameter("submit", "(none)");
    }
    int count = 0;
    std::string lastValue;
};

// Gives each test a live 800 by 600 context with a listener on it, and helpers that play the part
// of the input devices.
class UiFrameListenerTest : public HeadlessTest {
protected:
    // The render and system interfaces are registered before initialiseUi, and the listener comes
    // last because it is built on the context.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        renderInterface.reset(new UiRenderInterface(800, 600));
        systemInterface.reset(new UiSystemInterface);
        setUiRenderInterface(renderInterface.get());
        setUiSystemInterface(systemInterface.get());
        initialiseUi();
        loadUiFontFace(gameDir() + "/res_rocket/Delicious-Roman.otf");
        context.reset(new UiContext("main", 800, 600));
        // The global only borrows the context; the fixture's unique_ptr owns it, so TearDown has
        // to clear the global as well.
        gRocketContext = context.get();
        listener.reset(new UiFrameListener(context.get()));
    }

    // Takes things down in the reverse order: the listener was given a raw pointer to the context
    // and goes first, and the global is cleared before its target dies. The two interfaces are
    // members, so they still exist while shutdownUi runs.
    void TearDown() override
    {
        listener.reset();
        gRocketContext = nullptr;
        context.reset();
        shutdownUi();
    }

    // Delivers a full press and release without a device object. The text is the character that
    // comes with the key, or 0 for a key that has none.
    void key(OIS::KeyCode code, unsigned int text)
    {
        listener->keyPressed(OIS::KeyEvent(nullptr, code, text));
        listener->keyReleased(OIS::KeyEvent(nullptr, code, text));
    }

    // The position is absolute, while the wheel value is the movement since the last event, so a
    // plain move passes 0.
    void moveTo(int x, int y, int wheel = 0)
    {
        OIS::MouseState state;
        state.X.abs = x;
        state.Y.abs = y;
        state.Z.rel = wheel;
        listener->mouseMoved(OIS::MouseEvent(nullptr, state));
    }

    std::unique_ptr<UiRenderInterface> renderInterface;
    std::unique_ptr<UiSystemInterface> systemInterface;
    std::unique_ptr<UiContext> context;
    std::unique_ptr<UiFrameListener> listener;
};

} // namespace

TEST_F(UiFrameListenerTest, KeysArriveAsTheLayersKeysAndText)
{
    struct Case {
        int code;
        int identifier;
    };
    // Number pad digits share the identifiers of the ordinary digits, whereas the pad's Enter
    // keeps one of its own. The last two entries are codes that must come out as unknown.
    const Case cases[] = {
        {OIS::KC_ESCAPE, KI_ESCAPE},     {OIS::KC_A, KI_A},           {OIS::KC_RETURN, KI_RETURN},
        {OIS::KC_GRAVE, KI_OEM_3},       {OIS::KC_NUMPAD5, KI_5},     {OIS::KC_NUMPAD0, KI_0},
        {OIS::KC_NUMPADENTER, KI_NUMPADENTER}, {OIS::KC_DECIMAL, KI_DECIMAL},
        {OIS::KC_PGUP, KI_PRIOR},        {OIS::KC_SYSRQ, KI_SNAPSHOT}, {OIS::KC_COLON, KI_OEM_1},
        {OIS::KC_YEN, KI_UNKNOWN},       {0x54, KI_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listener->keyIdentifier(c.code), c.identifier) << "OIS code " << c.code;
    EXPECT_EQ(listener->keyIdentifiers.size(), 145u);
    // These values pin the numbering of the enumeration at several points, so that an entry
    // inserted or dropped in between shows up here.
    EXPECT_EQ(KI_RETURN, 72);
    EXPECT_EQ(KI_7, 9);
    EXPECT_EQ(KI_MEDIA_PLAY_PAUSE, 157);
    EXPECT_EQ(KI_OEM_AX, 162);

    UiDocument* document = context->loadDocument(gameDir() + "/res_rocket/newprofile.rml");
    document->show(true);
    SubmitCounter counter;
    document->elementById("newprofileform")->addEventListener("submit", &counter);
    // Nothing clicks the field first, so typing must reach it as soon as the document is shown.
    // The text grows to "a5`" with the cursor at its end, where Delete finds nothing to remove.
    // Left steps before the grave accent and Backspace takes the 5, which leaves "a`".
    key(OIS::KC_A, 'a');
    key(OIS::KC_NUMPAD5, '5');
    key(OIS::KC_GRAVE, '`'); // without Shift: a key and its character
    key(OIS::KC_DELETE, 127);
    key(OIS::KC_LEFT, 0);
    key(OIS::KC_BACK, 8);
    EXPECT_EQ(document->elementById("profilename")->attribute("value"), "a`");
    EXPECT_EQ(counter.count, 0);
    key(OIS::KC_RETURN, 13); // Return brings no printable character
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(counter.lastValue, "");
    EXPECT_EQ(listener->currentModifiers() & (KM_CTRL | KM_SHIFT | KM_ALT | KM_META), 0)
        << "no keyboard: no modifier held";
}

TEST_F(UiFrameListenerTest, TheWheelScrollsByNotchesAndButtonsPress)
{
    UiDocument* document = context->loadDocument(gameDir() + "/res_rocket/profiles.rml");
    UiElement* form = document->elementById("profilesform");
    std::string lines;
    // Forty rows make the content taller than the box, so that the steps below have room to
    // scroll.
    for (int i = 0; i < 40; ++i)
        lines += "<input type=\"radio\" name=\"itemOrd\" value=\"" + std::to_string(i) + "\">P</input><br />";
    // Replaces the form's own content, which fixes the child order used below: the scroll box is
    // child 0 and the button is child 1.
    form->setInnerMarkup("<scrollbox>" + lines + "</scrollbox><input type=\"submit\" value=\"delete\">Delete</input>");
    document->show(true);
    context->update();
    UiElement* box = form->children[0].get();
    const int x = box->visibleBox.x + 20, y = box->visibleBox.y + 20;
    struct Step {
        int wheel;
        int lines; // scrolled down after the step
    };
    // 120 per notch, towards the user scrolls down; parts of a notch are not a step.
    const Step steps[] = {{-120, 1}, {-240, 3}, {60, 3}, {120, 2}, {-50, 2}};
    // The expected lines are running totals at 24 pixels each: after -120 and then -240 the box
    // stands at 3 lines, or 72 pixels. The 60 and the -50 leave it where it was.
    for (const Step& step : steps) {
        moveTo(x, y, step.wheel);
        context->update();
        EXPECT_EQ(box->scrollOffset, step.lines * 24) << "after " << step.wheel;
    }

    SubmitCounter counter;
    form->addEventListener("submit", &counter);
    UiElement* button = form->children[1].get();
    // The button events below carry a default mouse state, so it is this move that places the
    // pointer on the button.
    moveTo(button->visibleBox.x + 5, button->visibleBox.y + 5);
    OIS::MouseEvent event(nullptr, OIS::MouseState());
    listener->mousePressed(event, OIS::MB_Right);
    listener->mouseReleased(event, OIS::MB_Right);
    EXPECT_EQ(counter.count, 0);
    listener->mousePressed(event, OIS::MB_Left);
    listener->mouseReleased(event, OIS::MB_Left);
    EXPECT_EQ(counter.count, 1);
    // The submitted value is the button's value attribute, not its label "Delete".
    EXPECT_EQ(counter.lastValue, "delete");

    Ogre::FrameEvent frame;
    EXPECT_TRUE(listener->frameStarted(frame));
    // Ogre ends its rendering loop when a frame listener returns false, so clearing this flag is
    // how the listener stops it.
    listener->running = false;
    EXPECT_FALSE(listener->frameStarted(frame));
}
