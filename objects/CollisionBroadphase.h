#pragma once
// Finds every pair of active collideable objects whose boxes overlap and
// flags both; what a contact means is each object's own business. The play
// field is split by a fixed three-level tree into eight leaves, each with a
// bucket of the objects already inserted in this pass.

class CCollideableObject;

class CSimpleNode {
public:
    CCollideableObject* payload = nullptr; // not owned
    CSimpleNode* next = nullptr;
};

// A plain singly linked list of the objects in one leaf.
class CSimpleList {
public:
    void append(CCollideableObject* payload);
    bool rewind();
    CSimpleNode* next();
    // Frees every node; `tail` is left alone, since `append` decides by `head`.
    void clear();
    void freeNodes();

    CSimpleNode* head = nullptr;
    CSimpleNode* tail = nullptr;
    CSimpleNode* current = nullptr;
    CSimpleNode* cursor = nullptr;
};

// A node owns the nodes below it.
class CSplitNode {
public:
    CSplitNode() = default;
    ~CSplitNode();
    CSplitNode(const CSplitNode&) = delete;
    CSplitNode& operator=(const CSplitNode&) = delete;

    void setSplit(float value, bool alongX);
    void setLeaf(int leaf);

    float split = 0;      // an absolute x, or a depth measured from gFieldZMin
    bool splitsX = false;
    bool isLeaf = false;
    CSimpleList* bucket = nullptr;
    CSplitNode* low = nullptr;
    CSplitNode* high = nullptr;
};

constexpr int BROADPHASE_LEAVES = 8;

extern CSimpleList* gBroadphaseBuckets[BROADPHASE_LEAVES];
extern CSplitNode* gBroadphaseRoot;

// Owns the buckets and the tree over them.
class CCollisionBroadphase {
public:
    CCollisionBroadphase();
    ~CCollisionBroadphase();

    // Builds the tree for a field `width` wide and `depth` deep; once.
    void build(float width, float depth);
    // One pass over gActiveCollideables.
    void runPass();

private:
    void insert(CCollideableObject* object, CSplitNode* node);
};

extern CCollisionBroadphase* gCollisionBroadphase;
