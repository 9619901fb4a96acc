/*
 * Searches an element tree depth first, each element before its children, and returns the first
 * input with the wanted value.
 */
#include "tests/support/UiControls.h"
#include "menu/UiElement.h"

namespace TestSupport {

UiElement* findInput(UiElement* scope, const std::string& value)
{
    if (scope->tag == "input" && scope->attribute("value") == value)
        return scope;
    for (std::unique_ptr<UiElement>& child : scope->children)
        if (UiElement* found = findInput(child.get(), value))
            return found;
    return nullptr;
}

} // namespace TestSupport
