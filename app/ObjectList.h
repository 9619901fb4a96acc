#pragma once
// Intrusive doubly linked lists that hold the object pools and the two
// active lists. Every object has exactly one node, made with it and kept for
// the whole run; the node records the object's pool and the list it is in.

#include "objects/EnemyKind.h"

class CCollideableObject;
class CNonCollideableObject;

enum ListId {
    LIST_ACTIVE_COLLIDEABLE = 1,
    LIST_ACTIVE_NONCOLLIDEABLE = 2,
    LIST_HERO = 3,
    LIST_ENEMY1 = 4, // LIST_ENEMY1 + kind - 1 for enemy kinds 1 to ENEMY_KIND_COUNT
    LIST_ENEMY9 = 12,
    LIST_BOSSES = 14,
    LIST_LASERS = 17,
    LIST_POWERUPS = 18,
    LIST_ACTIVITIES = 19,
    LIST_PARTICLES = 21,
    LIST_LIGHTS = 22,
    LIST_PIECES = 23,
    LIST_SHIELD = 24,
    LIST_MISSILES = 25,
    LIST_EMITTERS = 26,
    LIST_BONUSES = 27,
};

constexpr int LIST_COUNT = 28;

// List 13 is free for a tenth kind's pool; kinds past it need the lists from
// LIST_BOSSES on moved up.
static_assert(LIST_ENEMY1 + ENEMY_KIND_COUNT <= LIST_BOSSES, "an enemy kind's pool list is taken");

class CObjectNode {
public:
    // A collideable object in the collideable pools and list 1, a
    // non-collideable one in the others and list 2.
    void* object = nullptr;
    CObjectNode* next = nullptr;
    CObjectNode* prev = nullptr;
    int homeListId = 0;
    int currentListId = 0;
    int fillOrder = 0; // its place in its pool as world set-up filled it

    CCollideableObject* collideable() const { return static_cast<CCollideableObject*>(object); }
    CNonCollideableObject* nonCollideable() const
    {
        return static_cast<CNonCollideableObject*>(object);
    }
};

class CObjectList {
public:
    explicit CObjectList(int listId);

    // Makes the object's node in this list (only while pools are filled).
    CObjectNode* addObject(CCollideableObject* object);
    CObjectNode* addObject(CNonCollideableObject* object);
    // Unlinks the node from wherever it is and pushes it at this list's head.
    void moveIn(CObjectNode* node);
    // Starts a walk; true when the list is not empty.
    bool rewind();
    // The next node of the walk, null at the end.
    CObjectNode* next();
    // The next node of a pool, wrapping to the head at the end; null only
    // for an empty pool. The caller moves it into an active list.
    CObjectNode* takeNext();
    int countNodes() const;

    int id;
    CObjectNode* head = nullptr;
    CObjectNode* current = nullptr;
    CObjectNode* cursor = nullptr;

private:
    CObjectNode* addNode(void* object);
};

// Every list by ListId; unused ids stay null.
extern CObjectList* gObjectLists[LIST_COUNT];
extern CObjectList* gActiveCollideables;
extern CObjectList* gActiveNonCollideables;

// Removes the node from the list named by its currentListId; that list's
// walk cursor is left as it is.
void unlinkNode(CObjectNode* node);
// Moves the node back into its pool.
void returnHome(CObjectNode* node);

// The walk every game state makes: objects found dead (collideable) or
// finished (non-collideable) are deactivated and sent home, every other
// object is updated. An update may tear the level down (a fade into the
// next screen sends every object home); the walk then ends instead of
// wandering on through a pool.
void walkCollideables();
void walkNonCollideables();

// Every pool in the order world set-up filled it, its next object the one a
// fresh pool hands out first. Needs every object at home.
void resetObjectLists();
