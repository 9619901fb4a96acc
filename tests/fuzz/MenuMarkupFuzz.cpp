// The markup of the menu documents, and the profile names the menus put
// into markup. Any text parses into a tree that can be written out again,
// and a name put in escaped is shown exactly as it was typed, in a text
// run and in an attribute alike.

#include "menu/UiElement.h"
#include "menu/UiMarkup.h"
#include "tests/fuzz/FuzzInput.h"

using FuzzInput::require;

namespace {

// The one element that `markup` holds.
std::unique_ptr<UiElement> onlyElement(const std::string& markup)
{
    std::vector<std::unique_ptr<UiElement>> nodes = parseMarkup(markup);
    require(nodes.size() == 1 && !nodes.front()->isText());
    return std::move(nodes.front());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = FuzzInput::text(data, size);
    UiElement root("#root");
    root.setInnerMarkup(input);
    writeMarkup(root);
    root.innerText();
    root.elementById("profilename");

    const std::string escaped = escapeMarkup(input);
    require(onlyElement("<p>" + escaped + "</p>")->innerText() == input);
    require(onlyElement("<input value=\"" + escaped + "\"/>")->attribute("value") == input);
    return 0;
}
