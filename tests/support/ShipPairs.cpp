/*
 * Walks the active collideables and puts each plain laser marked as first of its pair into a set,
 * whose growth is the number of new pairs.
 */
#include "tests/support/ShipPairs.h"
#include "app/ObjectList.h"
#include "objects/Laser.h"

namespace TestSupport {

int ShipPairs::look()
{
    int before = seen();
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next) {
        if (node->homeListId != LIST_LASERS)
            continue;
        auto* laser = static_cast<const CTheLaser*>(node->collideable());
        if (laser->kind == LASER_PLAIN && laser->firstOfPair)
            leftShots.insert(laser);
    }
    return seen() - before;
}

} // namespace TestSupport
