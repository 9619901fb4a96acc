#include "tests/support/GameWorld.h"
#include "app/Application.h"
#include "app/ObjectList.h"
#include "app/ObjectPools.h"

namespace TestSupport {

void ensurePools()
{
    gRoot = &headlessRoot();
    if (!gActiveCollideables)
        createObjectPools();
}

void returnEverythingHome()
{
    for (CObjectList* active : {gActiveCollideables, gActiveNonCollideables})
        while (active->head)
            returnHome(active->head);
}

} // namespace TestSupport
