/*
 * Implements the tree that menu documents are made of: attributes, child ownership, id search,
 * listeners and the control kind derived from the tag. Each parent owns its children, while the
 * parent and document pointers are plain back references that appendChild and setDocument keep in
 * step. Changing an attribute or the inner markup marks the document dirty, provided the element
 * belongs to one. An element without a document still works, but searches only its own subtree.
 */
#include "menu/UiElement.h"
#include "menu/UiDocument.h"
#include "menu/UiMarkup.h"

#include <algorithm>

UiBox UiBox::intersection(const UiBox& other) const
{
    UiBox result;
    result.x = std::max(x, other.x);
    result.y = std::max(y, other.y);
    // Boxes that do not meet get size 0 rather than a negative one: x 0 width 10 against x 20
    // width 5 gives 10 - 20 = -10, clamped to 0.
    result.width = std::max(0, std::min(x + width, other.x + other.width) - result.x);
    result.height = std::max(0, std::min(y + height, other.y + other.height) - result.y);
    return result;
}

UiElement::UiElement(const std::string& tagName)
    : tag(tagName)
{
}

std::unique_ptr<UiElement> UiElement::makeText(const std::string& content)
{
    // The empty tag is what makes isText() true.
    std::unique_ptr<UiElement> node(new UiElement(""));
    node->text = content;
    return node;
}

std::string UiElement::attribute(const std::string& name, const std::string& fallback) const
{
    auto found = attributes.find(name);
    return found == attributes.end() ? fallback : found->second;
}

bool UiElement::hasAttribute(const std::string& name) const
{
    return attributes.count(name) != 0;
}

void UiElement::setAttribute(const std::string& name, const std::string& value)
{
    attributes[name] = value;
    // The caret is a byte offset into the value, so it moves to the end of the new one: "abc" puts
    // it at 3. An old offset could lie beyond a shorter value.
    if (control() == UiControl::TEXT && name == "value")
        caret = value.size();
    if (document)
        document->markDirty();
}

void UiElement::setInnerMarkup(const std::string& markup)
{
    // Inside a document the old children are handed over alive, since a listener running now may
    // sit on one of them. Without a document, the clear below destroys them at once.
    if (document)
        document->retire(std::move(children));
    children.clear();
    for (std::unique_ptr<UiElement>& child : parseMarkup(markup))
        appendChild(std::move(child));
    if (document)
        document->markDirty();
}

std::string UiElement::innerText() const
{
    if (isText())
        return text;
    std::string joined;
    for (const std::unique_ptr<UiElement>& child : children)
        joined += child->innerText();
    return joined;
}

void UiElement::appendChild(std::unique_ptr<UiElement> child)
{
    adopt(child.get());
    children.push_back(std::move(child));
}

void UiElement::adopt(UiElement* child)
{
    // Goes through the whole subtree, because a branch may have been built before it had a
    // document.
    child->parent = this;
    child->document = document;
    for (std::unique_ptr<UiElement>& grandChild : child->children)
        child->adopt(grandChild.get());
}

void UiElement::setDocument(UiDocument* owner)
{
    document = owner;
    for (std::unique_ptr<UiElement>& child : children)
        child->setDocument(owner);
}

UiElement* UiElement::elementById(const std::string& elementId)
{
    if (document)
        return document->elementById(elementId);
    return findById(elementId);
}

UiElement* UiElement::findById(const std::string& elementId)
{
    // An empty id matches nothing; otherwise every element without an id would be found by it. The
    // search is depth first, so the first match in document order wins a duplicate.
    if (!isText() && !elementId.empty() && id() == elementId)
        return this;
    for (std::unique_ptr<UiElement>& child : children)
        if (UiElement* found = child->findById(elementId))
            return found;
    return nullptr;
}

void UiElement::addEventListener(const std::string& type, UiEventListener* listener)
{
    if (!hasEventListener(type, listener))
        listeners.push_back({type, listener});
}

void UiElement::removeEventListener(const std::string& type, UiEventListener* listener)
{
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [&](const Listener& entry) {
                                       return entry.type == type && entry.listener == listener;
                                   }),
                    listeners.end());
}

bool UiElement::hasEventListener(const std::string& type, const UiEventListener* listener) const
{
    return std::any_of(listeners.begin(), listeners.end(), [&](const Listener& entry) {
        return entry.type == type && entry.listener == listener;
    });
}

std::vector<UiEventListener*> UiElement::listenersFor(const std::string& type) const
{
    // Returns a copy, so listeners can be added or removed while the caller walks the result.
    std::vector<UiEventListener*> found;
    for (const Listener& entry : listeners)
        if (entry.type == type)
            found.push_back(entry.listener);
    return found;
}

UiControl UiElement::control() const
{
    if (tag != "input")
        return UiControl::NONE;
    // An input without a type counts as a text field, while one with a type not listed here is no
    // control at all.
    const std::string type = attribute("type", "text");
    if (type == "submit")
        return UiControl::BUTTON;
    if (type == "radio")
        return UiControl::RADIO;
    if (type == "text")
        return UiControl::TEXT;
    return UiControl::NONE;
}

bool UiElement::isAncestorOf(const UiElement* other) const
{
    // Starts at the other element itself, so an element is its own ancestor here; null gives
    // false.
    for (const UiElement* at = other; at; at = at->parent)
        if (at == this)
            return true;
    return false;
}

UiElement* UiElement::enclosingForm()
{
    for (UiElement* at = this; at; at = at->parent)
        if (at->tag == "form")
            return at;
    return nullptr;
}
