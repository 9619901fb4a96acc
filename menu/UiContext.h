#pragma once
// A context of menu documents: it loads them, keeps them in drawing order
// (back to front), routes the pointer to the front-most document under it
// and the keys to the focused one, lays out what changed and draws what is
// shown, the mouse cursor last.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UiDocument;
class UiElement;

class UiContext {
public:
    UiContext(const std::string& contextName, int width, int height);
    ~UiContext();
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    const std::string& name() const { return contextName; }

    // The view's new size in pixels: every document, the cursor too, is
    // laid out again for it once it is next shown.
    void setDimensions(int width, int height);

    // Reads a document file and its linked style sheets; hidden at first.
    // Null (and logged) when the file cannot be read.
    UiDocument* loadDocument(const std::string& path);
    // A document drawn at the pointer, over everything, while it is shown
    // (it is shown from the start).
    UiDocument* loadMouseCursor(const std::string& path);
    void unloadDocument(UiDocument* document);

    std::vector<UiDocument*> documents() const;
    UiDocument* cursor() const { return cursorDocument.get(); }
    UiDocument* focusedDocument() const { return focusDocument; }

    // Pointer, wheel and keyboard input. Buttons are numbered 0 (left),
    // 1 (right), 2 (middle); only the left one presses controls. A wheel
    // step of 1 scrolls the box under the pointer down by one line.
    void processMouseMove(int x, int y, int modifiers);
    void processMouseButtonDown(int button, int modifiers);
    void processMouseButtonUp(int button, int modifiers);
    void processMouseWheel(int delta, int modifiers);
    void processKeyDown(int key, int modifiers);
    void processKeyUp(int key, int modifiers);
    void processTextInput(uint32_t character);

    // Lays out every document that changed and turns the text caret.
    void update();
    // Draws the shown documents in order, then the cursor.
    void render();

    // Kept by the documents: the front-most document and the focus.
    void raise(UiDocument* document);
    void focus(UiDocument* document);
    void unfocus(UiDocument* document);

private:
    UiDocument* documentAt(int x, int y) const;
    UiElement* controlAt(UiDocument* document, int x, int y) const;
    void setHover(UiDocument* document, UiElement* control);
    void activate(UiElement* control);
    void check(UiElement* radio);
    void submit(UiElement* form, UiElement* button);
    void editText(UiElement* field, int key);
    void turnCaret();
    void renderDocument(UiDocument* document, float x, float y);
    std::unique_ptr<UiDocument> readDocument(const std::string& path);

    std::string contextName;
    int viewWidth, viewHeight;
    std::vector<std::unique_ptr<UiDocument>> loaded; // back to front
    std::unique_ptr<UiDocument> cursorDocument;
    UiDocument* focusDocument = nullptr;
    UiDocument* hoverDocument = nullptr;
    int pointerX = 0, pointerY = 0;
    float caretClock = 0; // when the caret was last put on
};
