#pragma once
// Bringing an object of a pool into play.

#include "app/ObjectList.h"
#include "objects/ObjectBase.h"

#include <type_traits>

// Takes the next object of pool `listId`, lets `start` set it up and moves
// it into the active list of its base: collideable objects into list 1, the
// others into list 2. Returns the object, or null when the pool is empty.
template <class T, class Start>
T* startFromPool(int listId, Start start)
{
    CObjectNode* node = gObjectLists[listId]->takeNext();
    if (!node)
        return nullptr;
    T* object;
    if constexpr (std::is_base_of_v<CCollideableObject, T>)
        object = static_cast<T*>(node->collideable());
    else
        object = static_cast<T*>(node->nonCollideable());
    start(object);
    if constexpr (std::is_base_of_v<CCollideableObject, T>)
        gActiveCollideables->moveIn(node);
    else
        gActiveNonCollideables->moveIn(node);
    return object;
}
