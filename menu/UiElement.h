#pragma once
// One node of a menu document: an element (tag, attributes, children) or a
// piece of text. Controls (buttons, radio buttons, text fields) keep their
// state here, so that it survives every new layout of the document.

#include <map>
#include <memory>
#include <string>
#include <vector>

class UiDocument;
class UiEventListener;

// A rectangle in window pixels.
struct UiBox {
    int x = 0, y = 0, width = 0, height = 0;

    bool contains(int px, int py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    bool empty() const { return width <= 0 || height <= 0; }
    UiBox intersection(const UiBox& other) const;
};

enum class UiControl { NONE, BUTTON, RADIO, TEXT };

class UiElement {
public:
    explicit UiElement(const std::string& tagName);
    static std::unique_ptr<UiElement> makeText(const std::string& content);

    bool isText() const { return tag.empty(); }
    std::string id() const { return attribute("id"); }
    std::string attribute(const std::string& name, const std::string& fallback = "") const;
    bool hasAttribute(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value);

    // Replaces the children by the parsed markup.
    void setInnerMarkup(const std::string& markup);
    // The text of every text node below, joined.
    std::string innerText() const;
    void appendChild(std::unique_ptr<UiElement> child);
    // Makes this element and everything below it part of `owner`.
    void setDocument(UiDocument* owner);

    // The element with that id in this element's document (this one
    // included); null when there is none.
    UiElement* elementById(const std::string& elementId);
    // The same search, only below this element.
    UiElement* findById(const std::string& elementId);

    // Listeners are called for events of `type` that reach this element
    // (from itself or bubbling up from a child). Adding one twice keeps one.
    void addEventListener(const std::string& type, UiEventListener* listener);
    void removeEventListener(const std::string& type, UiEventListener* listener);
    bool hasEventListener(const std::string& type, const UiEventListener* listener) const;
    std::vector<UiEventListener*> listenersFor(const std::string& type) const;

    UiControl control() const;
    bool isAncestorOf(const UiElement* other) const;
    // The nearest "form" element above (or this one); null when none.
    UiElement* enclosingForm();

    std::string tag;  // lower case; empty for text
    std::string text; // the content of a text node
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<UiElement>> children;
    UiElement* parent = nullptr;
    UiDocument* document = nullptr;

    bool checked = false;  // radio buttons
    size_t caret = 0;      // text fields: insertion point in the value
    int scrollOffset = 0;  // scroll boxes: pixels scrolled down
    int scrollRange = 0;   // scroll boxes: how far they can scroll (last layout)
    int scrollHeight = 0;  // scroll boxes: height they are held to, 0 for their own

    // From the last layout: the border box and the part of it that is not
    // clipped away by a scroll box; placed is false for elements that have
    // no box of their own (text, inline elements).
    UiBox box;
    UiBox visibleBox;
    bool placed = false;

private:
    void adopt(UiElement* child);

    struct Listener {
        std::string type;
        UiEventListener* listener;
    };
    std::vector<Listener> listeners;
};
