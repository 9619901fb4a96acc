#pragma once
// One menu document of a context: its element tree and style sheet, whether
// it is shown, the control the pointer is over, the pressed one and the text
// field that takes the keys, and the geometry of its last layout.

#include "menu/UiElement.h"

#include <memory>
#include <string>
#include <vector>

class UiContext;
struct UiCompiledGeometry;

namespace litehtml {
class css;
} // namespace litehtml

// One draw call: a compiled piece and the scissor rectangle it is drawn in
// (none when unclipped).
struct UiDrawBatch {
    UiCompiledGeometry* geometry = nullptr;
    bool clipped = false;
    UiBox clip;
};

class UiDocument {
public:
    // `root` holds the parsed content ("#root"); `styleSheet` is the text of
    // the style sheets it links.
    UiDocument(UiContext* owner, std::unique_ptr<UiElement> root, const std::string& styleSheet,
               const std::string& sourceName);
    ~UiDocument();
    UiDocument(const UiDocument&) = delete;
    UiDocument& operator=(const UiDocument&) = delete;

    UiContext* context() const { return owner; }
    UiElement* root() const { return rootElement.get(); }
    const std::string& source() const { return sourceName; }
    UiElement* elementById(const std::string& id) { return rootElement->findById(id); }

    // Shows the document in front of the others; with `focus` it also takes
    // the keyboard, its first text field becoming the focused element.
    void show(bool focus = false);
    void hide();
    bool isVisible() const { return visible; }

    void markDirty() { dirty = true; }
    bool isDirty() const { return dirty; }
    void markClean() { dirty = false; }

    // Takes elements that left the tree. They stay alive until the context's
    // next update, since an event being handled may still refer to them; the
    // pointer, press and focus forget them at once.
    void retire(std::vector<std::unique_ptr<UiElement>> removed);
    void forgetRetired() { retired.clear(); }

    // The document's own styles, parsed once for all its layouts.
    const litehtml::css& styles() const { return *styleRules; }

    // Replaces the geometry of the last layout.
    void setBatches(std::vector<UiDrawBatch> newBatches);
    const std::vector<UiDrawBatch>& batches() const { return drawBatches; }

    UiElement* focusElement = nullptr;
    UiElement* hoverElement = nullptr;
    UiElement* pressedElement = nullptr;
    bool caretShown = false;

private:
    void releaseGeometry();

    UiContext* owner;
    std::unique_ptr<UiElement> rootElement;
    std::unique_ptr<litehtml::css> styleRules;
    std::string sourceName;
    bool visible = false;
    bool dirty = true;
    std::vector<std::unique_ptr<UiElement>> retired;
    std::vector<UiDrawBatch> drawBatches;
};
