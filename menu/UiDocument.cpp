/*
 * Ties a document's element tree to the focus, hover and press pointers and to the compiled
 * geometry of its last layout. Showing and hiding pass order and keyboard focus on to the owning
 * context. Elements leaving the tree go through retire, which clears the pointers into them before
 * keeping them alive. Show, hide and retire end by marking the document dirty, so the next layout
 * picks the change up.
 */
#include "menu/UiDocument.h"
#include "menu/UiContext.h"
#include "menu/UiRenderInterface.h"
#include "menu/UiSystem.h"

#include <litehtml/litehtml.h>

namespace {

UiElement* firstTextField(UiElement* element)
{
    if (element->control() == UiControl::TEXT)
        return element;
    for (std::unique_ptr<UiElement>& child : element->children)
        if (UiElement* found = firstTextField(child.get()))
            return found;
    return nullptr;
}

bool isInside(const UiElement* element, const std::vector<std::unique_ptr<UiElement>>& removed)
{
    // A null element is inside nothing. A removed node counts as inside itself, because
    // isAncestorOf starts at the element it is given.
    for (const std::unique_ptr<UiElement>& node : removed)
        if (element && node->isAncestorOf(element))
            return true;
    return false;
}

} // namespace

UiDocument::UiDocument(UiContext* context, std::unique_ptr<UiElement> root,
                       const std::string& styleSheet, const std::string& name)
    : owner(context)
    , rootElement(std::move(root))
    , styleRules(new litehtml::css)
    , sourceName(name)
{
    rootElement->setDocument(this);
    styleRules->parse_stylesheet(styleSheet.c_str(), "", nullptr, nullptr);
    styleRules->sort_selectors();
}

UiDocument::~UiDocument()
{
    releaseGeometry();
}

void UiDocument::show(bool focus)
{
    visible = true;
    owner->raise(this);
    if (focus) {
        owner->focus(this);
        // Null when the document has no text field, which drops an earlier focus element too.
        focusElement = firstTextField(rootElement.get());
        if (focusElement)
            focusElement->caret = focusElement->attribute("value").size();
    }
    markDirty();
}

void UiDocument::hide()
{
    visible = false;
    hoverElement = nullptr;
    pressedElement = nullptr;
    owner->unfocus(this);
    markDirty();
}

void UiDocument::retire(std::vector<std::unique_ptr<UiElement>> removed)
{
    // The three checks read through the removed nodes, so they must come before the loop that
    // moves those nodes away.
    if (isInside(focusElement, removed))
        focusElement = nullptr;
    if (isInside(hoverElement, removed))
        hoverElement = nullptr;
    if (isInside(pressedElement, removed))
        pressedElement = nullptr;
    for (std::unique_ptr<UiElement>& node : removed)
        retired.push_back(std::move(node));
    markDirty();
}

void UiDocument::setBatches(std::vector<UiDrawBatch> newBatches)
{
    // The batches hold plain pointers, so the old geometry must be released before the list is
    // overwritten.
    releaseGeometry();
    drawBatches = std::move(newBatches);
}

void UiDocument::releaseGeometry()
{
    UiRenderInterface* renderInterface = uiRenderInterface();
    for (UiDrawBatch& batch : drawBatches)
        if (renderInterface && batch.geometry)
            renderInterface->ReleaseCompiledGeometry(batch.geometry);
    drawBatches.clear();
}
