/*
 * Makes and frees the shared objects through two templates that work on the global pointers
 * themselves. A null pointer means that the object is not made, so a repeated creation keeps what
 * exists, and a creation after a destruction makes everything anew.
 */
#include "app/StateObjects.h"
#include "app/Awards.h"
#include "app/DrawnPoses.h"
#include "app/FormationGrid.h"
#include "app/InputState.h"
#include "app/LoaderFrameListener.h"
#include "app/MenuFrameListener.h"
#include "app/PlayFrameListener.h"
#include "app/SaveFrameListener.h"
#include "app/WarmUpFrameListener.h"
#include "objects/CollisionBroadphase.h"

namespace {

// The pointer comes by reference, so the new object lands in the caller's global and not in a
// copy.
template <class Object>
void make(Object*& object)
{
    if (!object)
        object = new Object;
}

template <class Object>
void release(Object*& object)
{
    // Deleting null does nothing, so an object that was not made needs no test here.
    delete object;
    object = nullptr;
}

} // namespace

void createStateObjects()
{
    make(gKeyListener);
    make(gMouseListener);
    make(gJoyStickListener);
    make(gLoaderListener);
    make(gWarmUpListener);
    make(gMenuListener);
    make(gPlayListener);
    make(gSaveListener);
    make(gAchievementsListener);
    make(gReinforcementSpawner);
    make(gCollisionBroadphase);
    make(gDrawnPoses);
}

void destroyStateObjects()
{
    release(gKeyListener);
    release(gMouseListener);
    release(gJoyStickListener);
    release(gLoaderListener);
    release(gWarmUpListener);
    release(gMenuListener);
    release(gPlayListener);
    release(gSaveListener);
    release(gAchievementsListener);
    release(gReinforcementSpawner);
    release(gCollisionBroadphase);
    release(gDrawnPoses);
}
