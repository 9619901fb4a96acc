/*
 * Links object nodes into lists, walks the two active ones and puts the pools back in order. Nodes
 * enter at the head, and a node's currentListId tells unlinkNode whose head to correct. Walks and
 * takeNext share a list's cursor, which moves past a node before the caller handles it, so that
 * the node may be relinked meanwhile.
 */
#include "app/ObjectList.h"
#include "objects/ObjectBase.h"

#include <algorithm>
#include <vector>

CObjectList* gObjectLists[LIST_COUNT] = {};
CObjectList* gActiveCollideables = nullptr;
CObjectList* gActiveNonCollideables = nullptr;

CObjectList::CObjectList(int listId)
    : id(listId)
{
}

namespace {

// The node must already be out of its old list, as its links are overwritten. The cursor stays
// put, so a node pushed during a walk is first met in the next walk.
void pushFront(CObjectList* list, CObjectNode* node)
{
    node->prev = nullptr;
    node->next = list->head;
    if (list->head)
        list->head->prev = node;
    list->head = node;
    node->currentListId = list->id;
}

} // namespace

// The node keeps the object as a pointer to its base, so that it is read
// back through the same base type.
CObjectNode* CObjectList::addObject(CCollideableObject* object)
{
    return addNode(object);
}

CObjectNode* CObjectList::addObject(CNonCollideableObject* object)
{
    return addNode(object);
}

CObjectNode* CObjectList::addNode(void* object)
{
    CObjectNode* node = new CObjectNode;
    node->object = object;
    node->homeListId = id;
    // While the pool is being filled its head is the newest node, so the places run 0, 1, 2 and so
    // on.
    node->fillOrder = head ? head->fillOrder + 1 : 0;
    pushFront(this, node);
    cursor = node;
    return node;
}

void CObjectList::moveIn(CObjectNode* node)
{
    // Unlinking comes first because it reads the links and the currentListId that pushFront
    // replaces.
    unlinkNode(node);
    pushFront(this, node);
}

bool CObjectList::rewind()
{
    cursor = head;
    return head != nullptr;
}

CObjectNode* CObjectList::next()
{
    current = cursor;
    if (current)
        cursor = current->next;
    return current;
}

CObjectNode* CObjectList::takeNext()
{
    // Nodes sent home go in front of the head, so after a wrap they are handed out again.
    if (!cursor)
        cursor = head;
    if (!cursor)
        return nullptr;
    current = cursor;
    cursor = current->next;
    return current;
}

int CObjectList::countNodes() const
{
    int n = 0;
    for (CObjectNode* node = head; node; node = node->next)
        ++n;
    return n;
}

void unlinkNode(CObjectNode* node)
{
    // A node unlinked twice does no harm: its links are null and it is not the head, so nothing
    // changes.
    CObjectList* list = gObjectLists[node->currentListId];
    if (node->prev)
        node->prev->next = node->next;
    else if (list && list->head == node)
        list->head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

void returnHome(CObjectNode* node)
{
    gObjectLists[node->homeListId]->moveIn(node);
}

namespace {

// The node to handle next, or null when the walk is over: at the end of the
// list, or when the node after the last one handled has left the list.
CObjectNode* nextInWalk(CObjectList* list)
{
    // If an update sent the cursor's activity home, its node names list 19 while the walk is on
    // list 2, and the walk stops.
    if (list->cursor && list->cursor->currentListId != list->id)
        return nullptr;
    return list->next();
}

// The end test comes before the update, so an object that dies or finishes in its own update is
// deactivated by the following walk.
template <class Object, class IsOver>
void walk(CObjectList* list, Object* (CObjectNode::*objectOf)() const, IsOver isOver)
{
    if (!list->rewind())
        return;
    while (CObjectNode* node = nextInWalk(list)) {
        Object* object = (node->*objectOf)();
        if (isOver(object)) {
            object->deactivate();
            returnHome(node);
        } else {
            object->update();
        }
    }
}

} // namespace

void walkCollideables()
{
    walk(gActiveCollideables, &CObjectNode::collideable,
         [](CCollideableObject* object) { return object->dead; });
}

void walkNonCollideables()
{
    walk(gActiveNonCollideables, &CObjectNode::nonCollideable,
         [](CNonCollideableObject* object) { return object->finished; });
}

void resetObjectLists()
{
    for (CObjectList* list : gObjectLists) {
        if (!list)
            continue;
        // The nodes are collected first because pushFront rewrites the next links that the loop
        // follows.
        std::vector<CObjectNode*> nodes;
        for (CObjectNode* node = list->head; node; node = node->next)
            nodes.push_back(node);
        // Pushed at the head in turn, the first filled ends up last.
        std::sort(nodes.begin(), nodes.end(),
                  [](const CObjectNode* a, const CObjectNode* b) { return a->fillOrder < b->fillOrder; });
        // Emptying the head lets the pushes rebuild the list: places 0, 1, 2 end up as 2, 1, 0
        // from the head.
        list->head = nullptr;
        for (CObjectNode* node : nodes)
            pushFront(list, node);
        list->current = nullptr;
        list->cursor = list->head;
    }
}
