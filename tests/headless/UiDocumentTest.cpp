// The menu layer on the headless engine: the real documents of
// build/game/res_rocket/ and the real font faces, laid out by litehtml, fed
// with pointer and key input as the menu's frame listener feeds them.

#include "menu/UiContext.h"
#include "menu/UiDocument.h"
#include "menu/UiElement.h"
#include "menu/UiEvent.h"
#include "menu/UiKeys.h"
#include "menu/UiLayout.h"
#include "menu/UiMarkup.h"
#include "menu/UiRenderInterface.h"
#include "menu/UiSystem.h"
#include "menu/UiSystemInterface.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/TestPaths.h"
#include "tests/support/UiControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace TestSupport;

namespace {

// SetUp() loads all four before a context exists, so the text of every document here is laid out
// with the game's own faces.
const char* const FACES[] = {"Delicious-Roman.otf", "Delicious-Bold.otf", "Delicious-Italic.otf",
                             "Delicious-BoldItalic.otf"};

// Copies of what a submit event carried, so that a test can read them after the event has been
// handled.
struct Submission {
    std::string form;
    std::string submit;
    std::string profileName;
    int itemOrd;
};

// Records every event it is given, like the menu it stands in for; with
// `disarm` it removes itself from the form first, as the menu does.
class SubmitRecorder : public UiEventListener {
public:
    void ProcessEvent(UiEvent& event) override
    {
        UiElement* form = event.targetElement();
        // This changes the form's listeners while the form is calling them, which the dispatch has
        // to withstand.
        if (disarm)
            form->removeEventListener("submit", this);
        // The fallbacks tell a missing parameter from an empty one: "(none)" means it was not
        // posted, while "" means it was posted with no value. An itemOrd of -1 means that no radio
        // was chosen.
        seen.push_back({form->id(), event.parameter("submit", "(none)"),
                        event.parameter("profilename", "(none)"), event.intParameter("itemOrd", -1)});
        // Runs after the event is recorded, because the callback may replace the form's content.
        if (onEvent)
            onEvent(event);
    }

    bool disarm = false;
    std::function<void(UiEvent&)> onEvent;
    std::vector<Submission> seen;
};

class UiDocumentTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The order is needed: both interfaces are registered before initialiseUi(), the faces are
        // loaded after it, and the context comes last. The setters get plain pointers; the fixture
        // keeps the ownership.
        renderInterface.reset(new UiRenderInterface(800, 600));
        systemInterface.reset(new UiSystemInterface);
        setUiRenderInterface(renderInterface.get());
        setUiSystemInterface(systemInterface.get());
        initialiseUi();
        for (const char* face : FACES)
            ASSERT_TRUE(loadUiFontFace(folder() + face)) << face;
        context.reset(new UiContext("main", 800, 600));
    }

    void TearDown() override
    {
        // Undoes SetUp() backwards. The context goes while the layer and its interfaces still
        // exist, and the global pointers are cleared before the fixture frees what they point to.
        context.reset();
        shutdownUi();
        setUiRenderInterface(nullptr);
        setUiSystemInterface(nullptr);
    }

    static std::string folder() { return gameDir() + "/res_rocket/"; }

    UiDocument* show(const std::string& file)
    {
        UiDocument* document = context->loadDocument(folder() + file);
        EXPECT_NE(document, nullptr) << file;
        // Showing with true also hands over the keys: the new-profile form has its name field
        // focused at once, so tests call type() without clicking the field first.
        if (document)
            document->show(true);
        return document;
    }

    // Moves the pointer to the middle of the element, presses and releases
    // the left button there.
    void click(UiElement* element)
    {
        // Lays the documents out first, so that markup a test has just replaced has its boxes
        // before the pointer is aimed.
        context->update();
        ASSERT_TRUE(element->placed) << "element has no box: " << writeMarkup(*element);
        // The visible part is used and not the whole box, so a line partly scrolled out of its
        // list is still hit where it shows.
        const UiBox& box = element->visibleBox;
        context->processMouseMove(box.x + box.width / 2, box.y + box.height / 2, 0);
        context->processMouseButtonDown(0, 0);
        context->processMouseButtonUp(0, 0);
    }

    // Sends each byte as one character, so it suits ASCII text only. The cast keeps a byte above
    // 127 from turning into a huge code point through its sign.
    void type(const std::string& text)
    {
        for (char c : text)
            context->processTextInput(static_cast<unsigned char>(c));
    }

    std::unique_ptr<UiRenderInterface> renderInterface;
    std::unique_ptr<UiSystemInterface> systemInterface;
    std::unique_ptr<UiContext> context;
};

} // namespace

TEST_F(UiDocumentTest, EveryDocumentCarriesTheIdsTheMenuUses)
{
    const std::map<std::string, std::vector<std::string>> ids = {
        {"newprofile.rml", {"title", "newprofileform", "profilename"}},
        {"profiles.rml", {"title", "profilesform"}},
        {"mainmenu.rml", {"title", "mainmenuform"}},
        {"instructions.rml", {"instructionsform", "page"}},
        {"back.rml", {"backform"}},
        {"controller.rml", {"controllerform"}},
        {"message.rml", {"title", "message", "messageform", "leftbtn", "rightbtn"}},
        {"notification.rml", {"title", "message", "notificationform", "btn"}},
    };
    for (const auto& entry : ids) {
        UiDocument* document = context->loadDocument(folder() + entry.first);
        // Asserted, not just expected, because the next lines use the pointer.
        ASSERT_NE(document, nullptr) << entry.first;
        for (const std::string& id : entry.second)
            EXPECT_NE(document->elementById(id), nullptr) << entry.first << " lacks " << id;
    }
    UiDocument* instructions = context->loadDocument(folder() + "instructions.rml");
    // These buttons are looked up by value, not by id, since the value is what a press posts to
    // the menu.
    for (const char* value : {"back", "prev", "next"})
        EXPECT_NE(findInput(instructions->root(), value), nullptr) << value;
    UiDocument* controller = context->loadDocument(folder() + "controller.rml");
    for (const char* value : {"keyboard", "joystick"})
        EXPECT_NE(findInput(controller->root(), value), nullptr) << value;
    UiElement* name = context->loadDocument(folder() + "newprofile.rml")->elementById("profilename");
    EXPECT_EQ(name->attribute("name"), "profilename");
    // The limit that the typing tests below run into.
    EXPECT_EQ(name->attribute("maxlength"), "20");
    ASSERT_NE(context->loadMouseCursor(folder() + "cursor.rml"), nullptr);
    EXPECT_TRUE(context->cursor()->isVisible());
}

TEST_F(UiDocumentTest, AMissingDocumentIsLoggedAndGivesNone)
{
    LogCapture log;
    EXPECT_EQ(context->loadDocument(folder() + "nosuch.rml"), nullptr);
    EXPECT_TRUE(log.contains("Failed to load document " + folder() + "nosuch.rml"));
}

TEST_F(UiDocumentTest, ButtonsPostTheirValueAndTheFormsFields)
{
    UiDocument* document = show("newprofile.rml");
    SubmitRecorder recorder;
    document->elementById("newprofileform")->addEventListener("submit", &recorder);
    // The caret moves in between: after "Ann", Left and "i" give "Anin", End and Backspace give
    // "Ani", and "e" makes it "Anie".
    type("Ann");
    context->processKeyDown(KI_LEFT, 0);
    type("i");
    context->processKeyDown(KI_END, 0);
    context->processKeyDown(KI_BACK, 0);
    type("e");
    click(findInput(document->root(), "ok"));
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].form, "newprofileform");
    EXPECT_EQ(recorder.seen[0].submit, "ok");
    EXPECT_EQ(recorder.seen[0].profileName, "Anie");

    // Enter in the field submits too, with no button value.
    context->processKeyDown(KI_RETURN, 0);
    ASSERT_EQ(recorder.seen.size(), 2u);
    // Empty and not "(none)": the parameter is posted without a value. Enter reached the field
    // although a button was clicked before, so that click did not take the focus away.
    EXPECT_EQ(recorder.seen[1].submit, "");
    EXPECT_EQ(recorder.seen[1].profileName, "Anie");
}

TEST_F(UiDocumentTest, TheNameFieldTakesTwentyPrintableCharactersAtMost)
{
    UiDocument* document = show("newprofile.rml");
    UiElement* field = document->elementById("profilename");
    // Tab, line feed, carriage return, Escape and Delete, then three characters beyond ASCII: the
    // field takes none of them.
    for (uint32_t character : {9u, 10u, 13u, 27u, 127u, 0xE9u, 0x263Au, 0x1F600u})
        context->processTextInput(character);
    EXPECT_EQ(field->attribute("value"), "");
    // The markup and the space after it take 12 places, so 8 digits fit before the limit of 20,
    // and the rest is dropped. The markup characters count and stay as typed.
    type("<b>&\"x\"</b> 0123456789ABC");
    EXPECT_EQ(field->attribute("value"), "<b>&\"x\"</b> 01234567");

    // The caret stood at place 20. Once the value is emptied from outside, typing must start at
    // the beginning and not at the old place.
    field->setAttribute("value", "");
    type("ok");
    EXPECT_EQ(field->attribute("value"), "ok");
}

// A name is kept trimmed: a space typed where only spaces would stand before
// it is not taken, wherever the caret is, so Spaces meant for the screens
// before the form cannot fill its twenty places unseen.
TEST_F(UiDocumentTest, TheNameFieldTakesNoSpaceBeforeItsFirstOtherCharacter)
{
    UiDocument* document = show("newprofile.rml");
    UiElement* field = document->elementById("profilename");
    // More spaces than the field has places: if they were taken, no name could follow.
    type(std::string(25, ' '));
    EXPECT_EQ(field->attribute("value"), "");
    type("Zed  Ace ");
    EXPECT_EQ(field->attribute("value"), "Zed  Ace ") << "spaces after the first character are typed";
    // At the very start the space is refused. One step to the right, behind the Z, it is taken,
    // which gives "Z ed".
    context->processKeyDown(KI_HOME, 0);
    type(" ");
    context->processKeyDown(KI_RIGHT, 0);
    type(" ");
    EXPECT_EQ(field->attribute("value"), "Z ed  Ace ");
}

TEST_F(UiDocumentTest, InnerMarkupIsReplacedAndItsNewButtonsWork)
{
    UiDocument* document = show("mainmenu.rml");
    UiElement* form = document->elementById("mainmenuform");
    SubmitRecorder recorder;
    form->addEventListener("submit", &recorder);
    form->setInnerMarkup("<input type=\"submit\" value=\"credits\">Credits</input><br />"
                         "<input type=\"submit\" value=\"quit\">Quit</input>");
    // The buttons of the loaded document are gone with the old content, and any pointer to them
    // with it.
    EXPECT_EQ(findInput(form, "start"), nullptr);
    EXPECT_EQ(form->innerText(), "CreditsQuit");
    click(findInput(form, "quit"));
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].submit, "quit");

    // The two buttons sit one above the other.
    UiElement* credits = findInput(form, "credits");
    UiElement* quit = findInput(form, "quit");
    // Boxes are in whole pixels, so this asks that the lower button begins no higher than where
    // the upper one ends; touching is allowed.
    EXPECT_GT(quit->box.y, credits->box.y + credits->box.height - 1);

    document->elementById("title")->setInnerMarkup("Quit Confirmation");
    EXPECT_EQ(document->elementById("title")->innerText(), "Quit Confirmation");
}

TEST_F(UiDocumentTest, MarkupCharactersInUserTextStayText)
{
    // The name looks like a button followed by an entity. Escaped once and decoded once it must
    // come back unchanged, so its "&amp;" stays five characters and does not shrink to "&".
    const std::string name = "<input type=\"submit\" value=\"x\">&amp;";
    UiDocument* document = show("profiles.rml");
    UiElement* form = document->elementById("profilesform");
    form->setInnerMarkup("<input type=\"radio\" name=\"itemOrd\" value=\"0\">" + escapeMarkup(name) +
                         "</input>");
    ASSERT_EQ(form->children.size(), 1u);
    UiElement* radio = form->children[0].get();
    ASSERT_EQ(radio->children.size(), 1u);
    EXPECT_TRUE(radio->children[0]->isText());
    EXPECT_EQ(radio->innerText(), name);
    // Had the name been parsed as markup, a button with the value x would now be in the form.
    EXPECT_EQ(findInput(form, "x"), nullptr);
    context->update();
    EXPECT_TRUE(radio->placed);
}

TEST_F(UiDocumentTest, TheCheckedRadioIsPostedUnderItsName)
{
    UiDocument* document = show("profiles.rml");
    UiElement* form = document->elementById("profilesform");
    SubmitRecorder recorder;
    form->addEventListener("submit", &recorder);
    form->setInnerMarkup("<input type=\"radio\" name=\"itemOrd\" value=\"0\">Ann</input><br />"
                         "<input type=\"radio\" name=\"itemOrd\" value=\"3\">Bob</input><br />"
                         "<input type=\"submit\" value=\"proceed\">Proceed</input>");
    UiElement* proceed = findInput(form, "proceed");
    // Pressed once before any choice, when no itemOrd is posted and the recorder's fallback of -1
    // shows.
    click(proceed);
    click(findInput(form, "0"));
    // Both radios share the name itemOrd, so checking the second unchecks the first.
    click(findInput(form, "3"));
    click(proceed);
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].itemOrd, -1) << "nothing chosen yet";
    EXPECT_EQ(recorder.seen[1].itemOrd, 3);
    EXPECT_FALSE(findInput(form, "0")->checked);
}

TEST_F(UiDocumentTest, AClickCountsOnlyWhenPressAndReleaseHitTheSameButton)
{
    UiDocument* document = show("message.rml");
    SubmitRecorder recorder;
    document->elementById("messageform")->addEventListener("submit", &recorder);
    context->update();
    UiElement* yes = document->elementById("leftbtn");
    UiElement* no = document->elementById("rightbtn");
    // Done by hand because click() presses and releases in one place. Here the press lands on one
    // button and the release on the other, which must count for neither.
    context->processMouseMove(yes->box.x + 2, yes->box.y + 2, 0);
    context->processMouseButtonDown(0, 0);
    context->processMouseMove(no->box.x + 2, no->box.y + 2, 0);
    context->processMouseButtonUp(0, 0);
    context->processMouseButtonDown(1, 0); // the right button presses nothing
    context->processMouseButtonUp(1, 0);
    EXPECT_TRUE(recorder.seen.empty());
    // Shows that the form still listens, so the silence before was not a dead form.
    click(no);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].submit, "no");
}

TEST_F(UiDocumentTest, OnlyTheFrontShownDocumentTakesThePointer)
{
    UiDocument* back = show("message.rml");
    // Shown later, so it lies in front of the first dialog.
    UiDocument* front = show("notification.rml");
    SubmitRecorder recorder;
    back->elementById("messageform")->addEventListener("submit", &recorder);
    front->elementById("notificationform")->addEventListener("submit", &recorder);
    context->update();
    UiElement* yes = back->elementById("leftbtn");
    UiElement* quit = front->elementById("btn");
    // Without an overlap the clicks below would prove nothing about which document is in front.
    ASSERT_GT(quit->visibleBox.intersection(back->elementById("message")->parent->visibleBox).width, 0)
        << "the two dialogs overlap";
    click(quit);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].form, "notificationform");

    front->hide();
    click(yes);
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[1].form, "messageform");
    back->hide();
    // The button still has its box from the last layout, so the pointer does aim at it; the hiding
    // alone makes the click count for nothing.
    click(yes);
    EXPECT_EQ(recorder.seen.size(), 2u) << "a hidden document ignores clicks";
}

TEST_F(UiDocumentTest, ADisarmedFormIgnoresClicksUntilArmedAgain)
{
    UiDocument* document = show("back.rml");
    UiElement* form = document->elementById("backform");
    SubmitRecorder recorder;
    recorder.disarm = true;
    form->addEventListener("submit", &recorder);
    // Added a second time on purpose. The first click must reach the recorder once, and the single
    // removal must leave no second entry behind for the next click.
    form->addEventListener("submit", &recorder);
    UiElement* back = findInput(form, "back");
    click(back);
    click(back);
    EXPECT_EQ(recorder.seen.size(), 1u) << "added twice, called once, then disarmed";
    form->addEventListener("submit", &recorder);
    click(back);
    EXPECT_EQ(recorder.seen.size(), 2u);
}

TEST_F(UiDocumentTest, AListenerMayRebuildTheFormWhoseButtonWasPressed)
{
    UiDocument* document = show("profiles.rml");
    UiElement* form = document->elementById("profilesform");
    SubmitRecorder recorder;
    recorder.onEvent = [&](UiEvent&) {
        // Frees the very button whose press is being handled, since elements own their children.
        // The code that sent the event must not touch that button afterwards.
        form->setInnerMarkup("<input type=\"submit\" value=\"delete\">Delete</input>");
    };
    form->addEventListener("submit", &recorder);
    click(findInput(form, "create"));
    // The new button was made during the first click; click() lays it out before aiming at it.
    click(findInput(form, "delete"));
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[1].submit, "delete");
}

TEST_F(UiDocumentTest, ALongListScrollsInItsBoxAndHiddenLinesCannotBeClicked)
{
    UiDocument* document = show("profiles.rml");
    UiElement* form = document->elementById("profilesform");
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "<input type=\"radio\" name=\"itemOrd\" value=\"" + std::to_string(i) + "\">P" +
                 std::to_string(i) + "</input><br />";
    form->setInnerMarkup("<scrollbox>" + lines + "</scrollbox><br />"
                         "<input type=\"submit\" value=\"proceed\">Proceed</input>");
    context->update();
    UiElement* box = form->children[0].get();
    UiElement* last = findInput(form, "29");
    UiElement* proceed = findInput(form, "proceed");
    EXPECT_GT(box->scrollRange, 0);
    // 600 is the height of the context: the list has to scroll within its own box and not push the
    // button under it off the screen.
    EXPECT_LT(proceed->box.y + proceed->box.height, 600) << "the buttons stay on screen";
    EXPECT_FALSE(last->visibleBox.height > 0) << "the last line is scrolled out of view";

    const UiBox& view = box->visibleBox;
    // The wheel turns what lies under the pointer, so the pointer is first moved into the list.
    context->processMouseMove(view.x + 10, view.y + 10, 0);
    // Far more steps than the list needs, so that the offset has to stop exactly at the end of the
    // range.
    for (int i = 0; i < 100; ++i)
        context->processMouseWheel(1, 0);
    context->update();
    EXPECT_EQ(box->scrollOffset, box->scrollRange);
    EXPECT_GT(last->visibleBox.height, 0);
    EXPECT_EQ(findInput(form, "0")->visibleBox.height, 0);
    click(last);
    EXPECT_TRUE(last->checked);

    // When the list shrinks, the box no longer scrolls past its end.
    form->setInnerMarkup("<scrollbox><input type=\"radio\" name=\"itemOrd\" value=\"0\">P0</input>"
                         "</scrollbox>");
    context->update();
    // The child is fetched anew, because the old scroll box went with the old markup.
    EXPECT_EQ(form->children[0]->scrollOffset, 0);
}

TEST_F(UiDocumentTest, TheFocusedFieldTakesTheKeysAndACaretBlinksInIt)
{
    UiDocument* message = show("message.rml");
    UiDocument* document = show("newprofile.rml");
    UiElement* field = document->elementById("profilename");
    EXPECT_EQ(document->focusElement, field);
    type("ab");
    // The dialog comes to the front and has no field, so the "c" typed next is lost and does not
    // reach the form behind it.
    message->show(true); // a dialog without a field takes the keys away
    type("c");
    EXPECT_EQ(field->attribute("value"), "ab");
    message->hide();
    // Showing the form again returns the keys to its field, with the caret still behind "ab".
    document->show(true);
    type("c");
    EXPECT_EQ(field->attribute("value"), "abc");
    context->update();
    EXPECT_TRUE(document->caretShown);
}

// The caret blinks in the name field as the player types: neither the field
// nor the button under it may move with it.
TEST_F(UiDocumentTest, TheBlinkingCaretMovesNothingAroundIt)
{
    UiDocument* document = show("newprofile.rml");
    UiElement* field = document->elementById("profilename");
    UiElement* ok = findInput(document->elementById("newprofileform"), "ok");
    ASSERT_TRUE(field && ok);
    // Sets the caret by hand and lays out directly, not through the context, so that the blink's
    // timing has no say. The result is x, y, width and height of the field and then of the button.
    auto placesWith = [&](bool caret) {
        document->caretShown = caret;
        layoutDocument(*document, 800, 600);
        std::vector<int> places;
        for (const UiElement* element : {field, ok})
            places.insert(places.end(), {element->box.x, element->box.y, element->box.width, element->box.height});
        return places;
    };
    // Empty, as the form first shows it, and with a name typed.
    for (const char* typed : {"", "Dora"}) {
        // The first round types nothing. In an empty field the caret has no text beside it that
        // would already give the line its size.
        type(typed);
        EXPECT_EQ(placesWith(true), placesWith(false)) << "with \"" << typed << "\" typed";
    }
}

// The parser is forgiving: whatever a document or a name holds, the result
// is a tree, and text stays text.
TEST(UiMarkup, ParsesForgivingly)
{
    struct Case {
        const char* markup;
        const char* written;
    };
    // An end tag closes what is still open inside its element, and one with no open element is
    // dropped. Unlike in HTML, an input holds its label as content, while br has none. Tag and
    // attribute names become lower case, and an unknown entity stays as text with its ampersand
    // escaped.
    const Case cases[] = {
        {"<p>a<b>b</p>c", "<p>a<b>b</b></p>c"},
        {"</div>x", "x"},
        {"<br>a<br/>b", "<br>a<br>b"},
        {"<input type=submit value='ok'>OK</input>", "<input type=\"submit\" value=\"ok\">OK</input>"},
        {"&lt;&amp;&gt;&quot;&#65;&#x42;&bogus;&", "&lt;&amp;&gt;&quot;AB&amp;bogus;&amp;"},
        {"<!-- gone --><P ID=\"t\">x", "<p id=\"t\">x</p>"},
        {"a < b", "a &lt; b"},
        {"<p title=\"&lt;x&gt;\">", "<p title=\"&lt;x&gt;\"></p>"},
        {"<span>unclosed", "<span>unclosed</span>"},
    };
    for (const Case& c : cases) {
        // The root only gathers the parsed nodes, which it takes over; its own tag does not appear
        // in the written text.
        UiElement root("#root");
        for (std::unique_ptr<UiElement>& node : parseMarkup(c.markup))
            root.appendChild(std::move(node));
        EXPECT_EQ(writeMarkup(root), c.written) << c.markup;
    }
    // Quotes are escaped too, so the result can also stand inside a quoted attribute value.
    EXPECT_EQ(escapeMarkup("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
}

TEST(UiEvent, IntegerParametersAreWholeNumbersOrTheFallback)
{
    // "4x" gives the fallback and not 4, unlike parseInt(), which reads a leading number.
    // "99999999999" does not fit an int and gives the fallback too, not a wrapped value.
    UiEvent event("submit", nullptr,
                  {{"a", "12"}, {"b", "-3"}, {"c", "4x"}, {"d", ""}, {"e", "99999999999"}});
    EXPECT_EQ(event.intParameter("a", -1), 12);
    EXPECT_EQ(event.intParameter("b", -1), -3);
    EXPECT_EQ(event.intParameter("c", -1), -1);
    EXPECT_EQ(event.intParameter("d", -1), -1);
    EXPECT_EQ(event.intParameter("e", -1), -1);
    EXPECT_EQ(event.intParameter("missing", -1), -1);
    EXPECT_EQ(event.parameter("missing", ""), "");
}
