/*
 * Loads menu documents, turns pointer, key and text input into changes and form submits, and draws
 * the result. The loaded list is the stacking order: drawing runs from front to back of the list,
 * and the search under the pointer runs the other way, so the last document is on top in both.
 * Input handlers only change elements and mark their document dirty; update then lays out the
 * visible dirty ones, and render draws the batches. Pointer hits are tested against the boxes of
 * that layout, so update has to run before input can find new content. The mouse cursor is a
 * document kept apart from the list.
 */
#include "menu/UiContext.h"
#include "menu/UiDocument.h"
#include "menu/UiEvent.h"
#include "menu/UiKeys.h"
#include "menu/UiLayout.h"
#include "menu/UiMarkup.h"
#include "menu/UiRenderInterface.h"
#include "menu/UiSystem.h"
#include "menu/UiSystemInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr int SCROLL_LINE = 24;    // pixels one wheel step scrolls
constexpr float CARET_PERIOD = 1.0f; // seconds of one on-off blink

bool readFile(const std::string& path, std::string& content)
{
    // Binary mode keeps the bytes as they are. On failure the content is left untouched.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    content = text.str();
    return true;
}

std::string folderOf(const std::string& path)
{
    // The slash stays on, so a file name can be appended directly: "ui/a.rml" gives "ui/". A bare
    // name gives an empty folder.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Style sheets are looked up beside the document; a link may not leave
// that folder.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

// Walks the elements in document order, so the sheets' text is joined in the order of their links.
// Every link element counts as a style sheet, whatever its other attributes say. One that cannot
// be read is logged and skipped, and the document still loads.
void collectStyleSheets(const UiElement& element, const std::string& folder, std::string& styles)
{
    if (element.tag == "link") {
        const std::string href = element.attribute("href");
        std::string sheet;
        if (!isPlainFileName(href) || !readFile(folder + href, sheet))
            logUi(UI_LOG_WARNING, "Failed to load style sheet " + folder + href);
        else
            styles += sheet + "\n";
        return;
    }
    for (const std::unique_ptr<UiElement>& child : element.children)
        collectStyleSheets(*child, folder, styles);
}

// Html and body span the whole view; only what lies on them catches the
// pointer.
bool isBackground(const UiElement& element)
{
    return element.tag == "#root" || element.tag == "rml" || element.tag == "body";
}

// Children are tried even where the parent misses, so one lying outside its parent's box still
// counts. Text alone never catches the pointer; the element around it does.
bool covers(const UiElement& element, int x, int y)
{
    if (element.isText())
        return false;
    if (!isBackground(element) && element.placed && element.visibleBox.contains(x, y))
        return true;
    for (const std::unique_ptr<UiElement>& child : element.children)
        if (covers(*child, x, y))
            return true;
    return false;
}

// Visits a parent before its children and siblings in order, each hit replacing the one before.
// The result is therefore the deepest or latest match, which for nested scroll boxes is the inner
// one.
void findLast(UiElement* element, int x, int y, bool (*wanted)(const UiElement&), UiElement*& found)
{
    if (element->isText())
        return;
    if (wanted(*element) && element->placed && element->visibleBox.contains(x, y))
        found = element;
    for (std::unique_ptr<UiElement>& child : element->children)
        findLast(child.get(), x, y, wanted, found);
}

bool isControl(const UiElement& element)
{
    return element.control() != UiControl::NONE;
}

bool isScrollBox(const UiElement& element)
{
    return element.tag == "scrollbox";
}

// An empty text field is still sent, with an empty value, while a radio group with nothing checked
// leaves no entry at all. If two fields share a name, the later one wins.
void collectFields(UiElement* element, std::map<std::string, std::string>& parameters)
{
    const std::string name = element->attribute("name");
    if (!name.empty()) {
        if (element->control() == UiControl::TEXT)
            parameters[name] = element->attribute("value");
        else if (element->control() == UiControl::RADIO && element->checked)
            parameters[name] = element->attribute("value");
    }
    for (std::unique_ptr<UiElement>& child : element->children)
        collectFields(child.get(), parameters);
}

void uncheckOthers(UiElement* element, const UiElement* radio, const std::string& name)
{
    if (element->control() == UiControl::RADIO && element != radio &&
        element->attribute("name") == name && element->checked) {
        element->checked = false;
    }
    for (std::unique_ptr<UiElement>& child : element->children)
        uncheckOthers(child.get(), radio, name);
}

// At most this many characters go into a text field; no limit without the
// attribute.
size_t maximumLength(const UiElement& field)
{
    const std::string limit = field.attribute("maxlength");
    char* end = nullptr;
    long value = std::strtol(limit.c_str(), &end, 10);
    // "12" gives 12; a missing value, "12px", "0" and "-3" all mean no limit.
    if (limit.empty() || *end != '\0' || value <= 0)
        return std::string::npos;
    return size_t(value);
}

// Whether nothing but spaces stands before the caret. The menus keep what
// a field holds trimmed, so a space there could only fill the field unseen.
bool onlySpacesBefore(const std::string& value, size_t caret)
{
    // With "  ab" the first letter is at 2, so a caret at 2 gives true and at 3 false. An empty or
    // all-space value gives npos, which is never below the caret, so it is true as well.
    return value.find_first_not_of(' ') >= caret;
}

} // namespace

UiContext::UiContext(const std::string& name, int width, int height)
    : contextName(name)
    , viewWidth(width)
    , viewHeight(height)
{
}

// Defined here because destroying the owned documents needs the full UiDocument type.
UiContext::~UiContext() = default;

void UiContext::setDimensions(int width, int height)
{
    viewWidth = width;
    viewHeight = height;
    // Hidden documents are marked too: update passes over them, so they keep the mark and are laid
    // out for the new size once shown.
    for (std::unique_ptr<UiDocument>& document : loaded)
        document->markDirty();
    if (cursorDocument)
        cursorDocument->markDirty();
}

std::unique_ptr<UiDocument> UiContext::readDocument(const std::string& path)
{
    std::string markup;
    if (!readFile(path, markup)) {
        logUi(UI_LOG_ERROR, "Failed to load document " + path);
        return nullptr;
    }
    // The markup may hold several top-level nodes; this made-up root gives them one parent.
    std::unique_ptr<UiElement> root(new UiElement("#root"));
    for (std::unique_ptr<UiElement>& node : parseMarkup(markup))
        root->appendChild(std::move(node));
    std::string styles;
    collectStyleSheets(*root, folderOf(path), styles);
    return std::unique_ptr<UiDocument>(new UiDocument(this, std::move(root), styles, path));
}

UiDocument* UiContext::loadDocument(const std::string& path)
{
    std::unique_ptr<UiDocument> document = readDocument(path);
    if (!document)
        return nullptr;
    // The new document goes on top. The context owns it, and the returned pointer holds until
    // unloadDocument, since a growing list moves only the owning pointers.
    loaded.push_back(std::move(document));
    return loaded.back().get();
}

UiDocument* UiContext::loadMouseCursor(const std::string& path)
{
    // Replaces and destroys an earlier cursor document; if the file cannot be read there is none
    // afterwards.
    cursorDocument = readDocument(path);
    if (cursorDocument)
        cursorDocument->show();
    return cursorDocument.get();
}

// Destroys the document at once. The focus and hover pointers are cleared first because later
// input would follow them into freed memory. An unknown pointer changes nothing.
void UiContext::unloadDocument(UiDocument* document)
{
    if (focusDocument == document)
        focusDocument = nullptr;
    if (hoverDocument == document)
        hoverDocument = nullptr;
    if (cursorDocument.get() == document) {
        cursorDocument.reset();
        return;
    }
    loaded.erase(std::remove_if(loaded.begin(), loaded.end(),
                                [&](const std::unique_ptr<UiDocument>& entry) {
                                    return entry.get() == document;
                                }),
                 loaded.end());
}

// Bottom to top, without the cursor. The list is a copy, so a caller can unload documents while
// walking it, but must not use a pointer it has unloaded.
std::vector<UiDocument*> UiContext::documents() const
{
    std::vector<UiDocument*> all;
    for (const std::unique_ptr<UiDocument>& document : loaded)
        all.push_back(document.get());
    return all;
}

void UiContext::raise(UiDocument* document)
{
    auto found = std::find_if(loaded.begin(), loaded.end(), [&](const std::unique_ptr<UiDocument>& entry) {
        return entry.get() == document;
    });
    if (found == loaded.end())
        return;
    // Moved out first, so that erase removes an empty entry and not the document itself.
    std::unique_ptr<UiDocument> moved = std::move(*found);
    loaded.erase(found);
    loaded.push_back(std::move(moved));
}

void UiContext::focus(UiDocument* document)
{
    focusDocument = document;
    // Restarting the blink shows the caret at once instead of at a random point of its period.
    caretClock = uiElapsedTime();
}

void UiContext::unfocus(UiDocument* document)
{
    if (focusDocument == document)
        focusDocument = nullptr;
    if (hoverDocument == document)
        hoverDocument = nullptr;
}

UiDocument* UiContext::documentAt(int x, int y) const
{
    for (auto at = loaded.rbegin(); at != loaded.rend(); ++at)
        if ((*at)->isVisible() && covers(*(*at)->root(), x, y))
            return at->get();
    return nullptr;
}

UiElement* UiContext::controlAt(UiDocument* document, int x, int y) const
{
    UiElement* found = nullptr;
    if (document)
        findLast(document->root(), x, y, isControl, found);
    return found;
}

void UiContext::setHover(UiDocument* document, UiElement* control)
{
    // The document the pointer has left must drop its highlight, even when nothing lies under the
    // pointer now. Marking only on a real change spares a new layout for each move within the same
    // control.
    if (hoverDocument && hoverDocument != document && hoverDocument->hoverElement) {
        hoverDocument->hoverElement = nullptr;
        hoverDocument->markDirty();
    }
    hoverDocument = document;
    if (document && document->hoverElement != control) {
        document->hoverElement = control;
        document->markDirty();
    }
}

void UiContext::processMouseMove(int x, int y, int)
{
    // Kept because buttons and the wheel act at the last known position, and render draws the
    // cursor there.
    pointerX = x;
    pointerY = y;
    UiDocument* document = documentAt(x, y);
    setHover(document, controlAt(document, x, y));
}

void UiContext::processMouseButtonDown(int button, int)
{
    if (button != 0)
        return;
    UiDocument* document = documentAt(pointerX, pointerY);
    UiElement* control = controlAt(document, pointerX, pointerY);
    if (!document || !control)
        return;
    // A press is only remembered here; the control acts on release. A text field is the exception:
    // it takes the focus at once, with the caret behind its last character wherever it was
    // clicked.
    document->pressedElement = control;
    if (control->control() == UiControl::TEXT) {
        focus(document);
        document->focusElement = control;
        control->caret = control->attribute("value").size();
    }
    document->markDirty();
}

void UiContext::processMouseButtonUp(int button, int)
{
    if (button != 0)
        return;
    UiElement* pressed = nullptr;
    // Every document's press is cleared, so one that began on a control and ended elsewhere leaves
    // nothing behind.
    for (std::unique_ptr<UiDocument>& document : loaded) {
        if (document->pressedElement) {
            pressed = document->pressedElement;
            document->pressedElement = nullptr;
            document->markDirty();
        }
    }
    // Acts only if the release is over the control that was pressed, so dragging off it cancels.
    // This waits until the loop is done, as a submit listener could change the list of documents.
    if (pressed && pressed == controlAt(documentAt(pointerX, pointerY), pointerX, pointerY))
        activate(pressed);
}

void UiContext::processMouseWheel(int delta, int)
{
    UiDocument* document = documentAt(pointerX, pointerY);
    if (!document)
        return;
    UiElement* box = nullptr;
    findLast(document->root(), pointerX, pointerY, isScrollBox, box);
    if (!box)
        return;
    // Held between 0 and scrollRange: at offset 90 of 100, a delta of 1 asks for 114 and gets 100.
    // At the limit nothing changes, so no layout is asked for.
    int offset = std::max(0, std::min(box->scrollRange, box->scrollOffset + delta * SCROLL_LINE));
    if (offset != box->scrollOffset) {
        box->scrollOffset = offset;
        document->markDirty();
    }
}

void UiContext::processKeyDown(int key, int)
{
    if (focusDocument && focusDocument->isVisible() && focusDocument->focusElement)
        editText(focusDocument->focusElement, key);
}

// A released key changes nothing in the documents.
void UiContext::processKeyUp(int, int)
{
}

void UiContext::processTextInput(uint32_t character)
{
    // Printable ASCII only: the faces and the profile record hold no more.
    if (character < 32 || character > 126)
        return;
    if (!focusDocument || !focusDocument->isVisible() || !focusDocument->focusElement)
        return;
    UiElement* field = focusDocument->focusElement;
    std::string value = field->attribute("value");
    if (value.size() >= maximumLength(*field))
        return;
    // The value may have been replaced by a shorter one since the caret was set, and insert throws
    // on a position past the end.
    field->caret = std::min(field->caret, value.size());
    if (character == ' ' && onlySpacesBefore(value, field->caret))
        return;
    // Typing b into "ac" with the caret at 1 gives "abc" and moves the caret to 2.
    value.insert(field->caret, 1, char(character));
    field->attributes["value"] = value;
    field->caret += 1;
    caretClock = uiElapsedTime();
    focusDocument->markDirty();
}

// Works on copies of value and caret, written back at the end. Backspace in "abc" with the caret
// at 2 removes the b and leaves "ac" with the caret at 1. At either end of the text, the keys that
// would go past it do nothing.
void UiContext::editText(UiElement* field, int key)
{
    std::string value = field->attribute("value");
    size_t caret = std::min(field->caret, value.size());
    switch (key) {
    case KI_BACK:
        if (caret > 0)
            value.erase(--caret, 1);
        break;
    case KI_DELETE:
        if (caret < value.size())
            value.erase(caret, 1);
        break;
    case KI_LEFT:
        if (caret > 0)
            --caret;
        break;
    case KI_RIGHT:
        if (caret < value.size())
            ++caret;
        break;
    case KI_HOME:
        caret = 0;
        break;
    case KI_END:
        caret = value.size();
        break;
    case KI_RETURN:
    case KI_NUMPADENTER:
        if (UiElement* form = field->enclosingForm())
            submit(form, nullptr);
        // Leaves without writing back: the submit listener may have changed the field or removed
        // its document.
        return;
    default:
        return;
    }
    field->attributes["value"] = value;
    field->caret = caret;
    caretClock = uiElapsedTime();
    focusDocument->markDirty();
}

// A button outside a form does nothing, and neither does a released text field, which was dealt
// with on the press.
void UiContext::activate(UiElement* control)
{
    if (control->control() == UiControl::RADIO) {
        check(control);
    } else if (control->control() == UiControl::BUTTON) {
        if (UiElement* form = control->enclosingForm())
            submit(form, control);
    }
}

void UiContext::check(UiElement* radio)
{
    // Names group radios within their form; without a form the whole document is the group. A
    // checked radio stays checked when clicked again.
    UiElement* scope = radio->enclosingForm();
    if (!scope)
        scope = radio->document->root();
    uncheckOthers(scope, radio, radio->attribute("name"));
    radio->checked = true;
    radio->document->markDirty();
}

void UiContext::submit(UiElement* form, UiElement* button)
{
    std::map<std::string, std::string> parameters;
    collectFields(form, parameters);
    // The pressed button is written after the fields, so it wins over a field of the same name. A
    // nameless button with the value "play" arrives as submit=play; the Return key has no button
    // and arrives as an empty submit.
    if (button)
        parameters[button->attribute("name", "submit")] = button->attribute("value");
    else
        parameters["submit"] = "";
    UiEvent event("submit", form, parameters);
    dispatchEvent(event);
}

void UiContext::turnCaret()
{
    for (std::unique_ptr<UiDocument>& document : loaded) {
        // The caret shows in the first half of each period: on at 0.3 seconds, off at 0.7, on
        // again at 1.2. The loop takes in the documents without focus too, so one that has just
        // lost it hides its caret.
        bool shown = document.get() == focusDocument && document->isVisible() && document->focusElement &&
                     std::fmod(uiElapsedTime() - caretClock, CARET_PERIOD) < CARET_PERIOD / 2;
        if (shown != document->caretShown) {
            document->caretShown = shown;
            document->markDirty();
        }
    }
}

void UiContext::update()
{
    for (std::unique_ptr<UiDocument>& document : loaded)
        document->forgetRetired();
    // Comes before the layout, so that a caret that has just flipped is laid out in the same
    // frame.
    turnCaret();
    for (std::unique_ptr<UiDocument>& document : loaded)
        if (document->isVisible() && document->isDirty())
            layoutDocument(*document, viewWidth, viewHeight);
    if (cursorDocument && cursorDocument->isDirty())
        layoutDocument(*cursorDocument, viewWidth, viewHeight);
}

void UiContext::renderDocument(UiDocument* document, float x, float y)
{
    UiRenderInterface* renderInterface = uiRenderInterface();
    for (const UiDrawBatch& batch : document->batches()) {
        if (batch.clipped) {
            // The scissor region is in window pixels, so it has to move with the document. The
            // cast drops fractions: a texel offset of -0.5 leaves the region where it was.
            renderInterface->SetScissorRegion(batch.clip.x + int(x), batch.clip.y + int(y), batch.clip.width,
                                              batch.clip.height);
            renderInterface->EnableScissorRegion(true);
        } else if (renderInterface->scissorEnabled) {
            renderInterface->EnableScissorRegion(false);
        }
        renderInterface->RenderCompiledGeometry(batch.geometry, x, y);
    }
}

void UiContext::render()
{
    UiRenderInterface* renderInterface = uiRenderInterface();
    if (!renderInterface)
        return;
    const float offsetX = renderInterface->GetHorizontalTexelOffset();
    const float offsetY = renderInterface->GetVerticalTexelOffset();
    for (std::unique_ptr<UiDocument>& document : loaded)
        if (document->isVisible())
            renderDocument(document.get(), offsetX, offsetY);
    // The cursor document is laid out once at the origin and shifted to the pointer here, so
    // moving the mouse needs no new layout. Drawn last, it covers the other documents.
    if (cursorDocument && cursorDocument->isVisible())
        renderDocument(cursorDocument.get(), float(pointerX) + offsetX, float(pointerY) + offsetY);
    // A clipped last batch would otherwise leave its region on for whatever is drawn next.
    renderInterface->EnableScissorRegion(false);
}
