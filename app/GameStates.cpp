/*
 * Moves the game between states, pairing each enter and exit with adding and removing the state as
 * a frame listener of gRoot.
 */
#include "app/GameStates.h"
#include "app/Application.h"

#include <OgreRoot.h>

CStateSwitch gStateSwitch;

void CStateSwitch::switchTo(CGameState* next)
{
    if (next == currentState)
        return;
    leave();
    currentState = next;
    next->enter();
    gRoot->addFrameListener(next);
}

void CStateSwitch::leave()
{
    if (!currentState)
        return;
    CGameState* leaving = currentState;
    // Cleared before exit runs, so that an exit calling leave finds no current state and is not
    // run twice.
    currentState = nullptr;
    gRoot->removeFrameListener(leaving);
    leaving->exit();
}

void CStateSwitch::startSide(CGameState* side)
{
    sides.insert(side);
    side->enter();
    gRoot->addFrameListener(side);
}

void CStateSwitch::stopSide(CGameState* side)
{
    // A side state that is not running gets no exit.
    if (sides.erase(side) == 0)
        return;
    gRoot->removeFrameListener(side);
    side->exit();
}

void CStateSwitch::stopAll()
{
    leave();
    while (!sides.empty())
        stopSide(*sides.begin());
}
