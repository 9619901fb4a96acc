#pragma once
// Finding the menus' controls in a document's element tree.

#include <string>

class UiElement;

namespace TestSupport {

// The input element below `scope` (or `scope` itself) whose value
// attribute is `value`; null when there is none.
UiElement* findInput(UiElement* scope, const std::string& value);

} // namespace TestSupport
