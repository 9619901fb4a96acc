#pragma once
// Lists of overlay objects that the list's holder owns and frees with the
// engine's allocator.

#include <OgreMemoryAllocatorConfig.h>

#include <algorithm>
#include <list>

namespace Hud {

// Takes `element` out of `owned` and frees it; false for null or an element
// the list does not hold (the pointer is compared, never followed).
template <typename Element>
bool destroyOwned(std::list<Element*>& owned, Element* element)
{
    auto found = std::find(owned.begin(), owned.end(), element);
    if (element == nullptr || found == owned.end())
        return false;
    owned.erase(found);
    OGRE_DELETE element;
    return true;
}

// Frees every element and empties the list.
template <typename Element>
void destroyAll(std::list<Element*>& owned)
{
    for (Element* element : owned)
        OGRE_DELETE element;
    owned.clear();
}

} // namespace Hud
