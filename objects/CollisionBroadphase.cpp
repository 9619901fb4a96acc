/*
 * Finds touching objects by sorting them into buckets, one per region of the field, and comparing
 * boxes only within a bucket. A tree splits the depth twice and then the width once, which gives
 * eight leaves that refer to the shared global buckets. The constructor must run before build,
 * since the leaves take their bucket pointers there; after that each runPass empties the buckets
 * and refills them from gActiveCollideables. Contacts are written into the objects themselves,
 * which have to clear their own hit flag.
 */
#include "objects/CollisionBroadphase.h"
#include "app/ObjectList.h"
#include "app/PlayField.h"
#include "objects/ObjectBase.h"

#include <iostream>

CSimpleList* gBroadphaseBuckets[BROADPHASE_LEAVES] = {};
CSplitNode* gBroadphaseRoot = nullptr;
CCollisionBroadphase* gCollisionBroadphase = nullptr;

void CSimpleList::append(CCollideableObject* payload)
{
    CSimpleNode* node = new CSimpleNode;
    node->payload = payload;
    // tail is read only when head is set, which lets clear reset head alone.
    if (!head)
        head = node;
    else
        tail->next = node;
    tail = node;
    current = node;
}

bool CSimpleList::rewind()
{
    cursor = head;
    return head != nullptr;
}

// Returns the entry under the cursor and moves on, giving null at the end. clear leaves the cursor
// untouched, so call rewind before walking a refilled list.
CSimpleNode* CSimpleList::next()
{
    current = cursor;
    if (cursor)
        cursor = cursor->next;
    return current;
}

void CSimpleList::clear()
{
    freeNodes();
    head = nullptr;
}

// Frees the list nodes but not the objects they point to. head still holds its old value
// afterwards, so the list must be cleared or deleted next.
void CSimpleList::freeNodes()
{
    CSimpleNode* node = head;
    while (node) {
        CSimpleNode* following = node->next;
        delete node;
        node = following;
    }
}

// Deletes the whole subtree; the buckets belong to the broadphase, whose destructor frees them.
CSplitNode::~CSplitNode()
{
    delete low;
    delete high;
}

void CSplitNode::setSplit(float value, bool alongX)
{
    split = value;
    splitsX = alongX;
}

void CSplitNode::setLeaf(int leaf)
{
    isLeaf = true;
    bucket = gBroadphaseBuckets[leaf];
}

CCollisionBroadphase::CCollisionBroadphase()
{
    for (CSimpleList*& bucket : gBroadphaseBuckets)
        bucket = new CSimpleList;
    gBroadphaseRoot = new CSplitNode;
}

CCollisionBroadphase::~CCollisionBroadphase()
{
    delete gBroadphaseRoot;
    gBroadphaseRoot = nullptr;
    for (CSimpleList*& bucket : gBroadphaseBuckets) {
        bucket->freeNodes();
        delete bucket;
        bucket = nullptr;
    }
}

namespace {

CSplitNode* xSplitOverLeaves(float width, int lowLeaf)
{
    CSplitNode* node = new CSplitNode;
    node->setSplit(width * 0.5f, true);
    node->low = new CSplitNode;
    node->low->setLeaf(lowLeaf);
    node->high = new CSplitNode;
    node->high->setLeaf(lowLeaf + 1);
    return node;
}

// Takes four consecutive leaves: firstLeaf and the next for the lower depth, the two after them
// for the higher.
CSplitNode* depthSplit(float value, float width, int firstLeaf)
{
    CSplitNode* node = new CSplitNode;
    node->setSplit(value, false);
    node->low = xSplitOverLeaves(width, firstLeaf);
    node->high = xSplitOverLeaves(width, firstLeaf + 2);
    return node;
}

// Boxes that only touch on an axis are not separated on it.
bool separatedOn(int axis, const CCollideableObject* a, const CCollideableObject* b)
{
    // With a at 0 and half size 4, and b at 11 and half size 6, b begins at 5, beyond a's end at
    // 4, so they are separated.
    return a->position[axis] - a->halfSize[axis] > b->position[axis] + b->halfSize[axis]
           || b->position[axis] - b->halfSize[axis] > a->position[axis] + a->halfSize[axis];
}

bool overlap(const CCollideableObject* a, const CCollideableObject* b)
{
    static const int axes[] = {2, 0, 1}; // depth first: it separates most pairs
    for (int axis : axes)
        if (separatedOn(axis, a, b))
            return false;
    return true;
}

// Both sides learn of each other. A later contact in the same pass overwrites an earlier one, so
// only the last partner is kept.
void flagContact(CCollideableObject* o, CCollideableObject* p)
{
    o->hitByCategory = p->category;
    o->hitBy = p;
    p->hitByCategory = o->category;
    p->hitBy = o;
    p->hit = true;
    o->hit = true;
}

} // namespace

// A depth of 1000 is split at 500, then at 250 and 750, with leaves 0 to 3 in the lower half and 4
// to 7 in the upper.
void CCollisionBroadphase::build(float width, float depth)
{
    gBroadphaseRoot->setSplit(depth * 0.5f, false);
    gBroadphaseRoot->low = depthSplit(depth * 0.25f, width, 0);
    gBroadphaseRoot->high = depthSplit(depth * 3 * 0.25f, width, 4);
}

void CCollisionBroadphase::runPass()
{
    for (CSimpleList* bucket : gBroadphaseBuckets)
        bucket->clear();
    for (CObjectNode* node = gActiveCollideables->head; node; node = node->next) {
        CCollideableObject* object = node->collideable();
        if (object->dead)
            continue;
        // Formation enemies and everything else above the play plane take
        // part in no contact; bosses 1 to 4 do at any height.
        if (object->kind != KIND_BOSS && !(object->position[1] < gPlayHeight + 20))
            continue;
        insert(object, gBroadphaseRoot);
    }
}

void CCollisionBroadphase::insert(CCollideableObject* object, CSplitNode* node)
{
    if (!node->isLeaf) {
        // Depth is measured from gFieldZMin to match splits that count from 0, while x is compared
        // as it stands.
        float v = node->splitsX ? object->position[0] : object->position[2] - gFieldZMin;
        float h = node->splitsX ? object->halfSize[0] : object->halfSize[2];
        // Both tests can hold: at split 400, an object at 390 with half size 20 reaches from 370
        // to 410 and goes to both sides. Without this, pairs across a split would be missed.
        if (node->split >= v - h)
            insert(object, node->low);
        if (v + h >= node->split)
            insert(object, node->high);
        return;
    }
    // Comparing before appending tests each pair once per leaf. A pair sharing several leaves may
    // be flagged again, which writes the same values.
    for (CSimpleNode* entry = node->bucket->head; entry; entry = entry->next) {
        CCollideableObject* other = entry->payload;
        if (other->id == object->id) {
            std::cout << "--testing came colID" << std::endl;
            continue;
        }
        if (overlap(other, object))
            flagContact(object, other);
    }
    node->bucket->append(object);
}
