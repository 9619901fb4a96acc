#include "app/DrawnPoses.h"
#include "app/World.h"

#include <OgreBillboard.h>
#include <OgreBillboardSet.h>
#include <OgreSceneNode.h>

#include <algorithm>

CDrawnPoses* gDrawnPoses = nullptr;

namespace {

// The engine normalises every orientation it is handed, which may change
// its last bits; play's own must come back bit for bit, or play would
// differ with the frame rate.
struct CExactOrientation : Ogre::Node {
    static void set(Ogre::Node* node, const Ogre::Quaternion& orientation)
    {
        node->*(&CExactOrientation::mOrientation) = orientation;
        node->needUpdate();
    }
};

} // namespace

bool CDrawnPoses::CPose::operator==(const CPose& other) const
{
    return position == other.position && orientation == other.orientation && scale == other.scale;
}

CDrawnPoses::CPose CDrawnPoses::poseOf(const Ogre::Node* node)
{
    return {node->getPosition(), node->getOrientation(), node->getScale()};
}

// A billboard's size stands for a node's scale; particles do not turn.
CDrawnPoses::CPose CDrawnPoses::poseOf(const Ogre::Billboard* billboard)
{
    return {billboard->getPosition(), Ogre::Quaternion::IDENTITY,
            Ogre::Vector3(billboard->getOwnWidth(), billboard->getOwnHeight(), 1)};
}

CDrawnPoses::CPose CDrawnPoses::poseOf(const CRecord& record)
{
    return record.billboard ? poseOf(record.billboard) : poseOf(record.node);
}

void CDrawnPoses::place(Ogre::Node* node, const CPose& pose)
{
    node->setPosition(pose.position);
    node->setOrientation(pose.orientation);
    node->setScale(pose.scale);
}

// A billboard drawn at its set's size has no size of its own to blend.
void CDrawnPoses::place(Ogre::Billboard* billboard, const CPose& pose)
{
    billboard->setPosition(pose.position);
    if (billboard->hasOwnDimensions())
        billboard->setDimensions(pose.scale.x, pose.scale.y);
}

void CDrawnPoses::place(const CRecord& record, const CPose& pose)
{
    if (record.billboard)
        place(record.billboard, pose);
    else
        place(record.node, pose);
}

void CDrawnPoses::restore(Ogre::Node* node, const CPose& pose)
{
    node->setPosition(pose.position);
    CExactOrientation::set(node, pose.orientation);
    node->setScale(pose.scale);
}

// A billboard keeps what it is given bit for bit.
void CDrawnPoses::restore(const CRecord& record, const CPose& pose)
{
    if (record.billboard)
        place(record.billboard, pose);
    else
        restore(record.node, pose);
}

// A turn of a tick is small, so the normalised straight blend of the two
// orientations is as good as a spherical one; the shorter way round, as a
// yaw that wraps from 180 to -180 degrees is no turn at all.
CDrawnPoses::CPose CDrawnPoses::between(const CPose& from, const CPose& to, float fraction)
{
    return {from.position + fraction * (to.position - from.position),
            Ogre::Quaternion::nlerp(fraction, from.orientation, to.orientation, true),
            from.scale + fraction * (to.scale - from.scale)};
}

void CDrawnPoses::recordBelow(const Ogre::Node* parent)
{
    for (Ogre::Node* child : parent->getChildren()) {
        CPose pose = poseOf(child);
        records.push_back({static_cast<Ogre::SceneNode*>(child), nullptr, pose, pose, pose, false});
        recordBelow(child);
    }
}

// The billboards in use now; one given back to its set within the tick is
// drawn nowhere, whatever pose it is given.
void CDrawnPoses::recordBillboards()
{
    if (!billboardSet || !billboardSet->isInScene())
        return;
    Ogre::SceneNode* node = billboardSet->getParentSceneNode();
    for (int i = 0; i < billboardSet->getNumBillboards(); ++i) {
        Ogre::Billboard* billboard = billboardSet->getBillboard(unsigned(i));
        CPose pose = poseOf(billboard);
        records.push_back({node, billboard, pose, pose, pose, false});
    }
}

// Only what hangs in the scene now can be drawn; what came into it since
// the tick began starts where it stands.
void CDrawnPoses::recordTick()
{
    records.clear();
    jumped.clear();
    recordBelow(gRootNode);
    recordBillboards();
    ticked = true;
}

// The records of the old set's billboards would outlive them.
void CDrawnPoses::drawBillboardsOf(Ogre::BillboardSet* set)
{
    forget();
    billboardSet = set;
}

void CDrawnPoses::snap(const Ogre::Node* node) { jumped.push_back(node); }

void CDrawnPoses::snap(const Ogre::Billboard* billboard) { jumped.push_back(billboard); }

// The parts of a node that jumped (an enemy's turret, a boss's pods) go
// with it.
bool CDrawnPoses::snapped(const CRecord& record) const
{
    if (jumped.empty())
        return false;
    if (record.billboard)
        return std::binary_search(jumped.begin(), jumped.end(), record.billboard);
    for (const Ogre::Node* node = record.node; node && node != gRootNode; node = node->getParent())
        if (std::binary_search(jumped.begin(), jumped.end(), node))
            return true;
    return false;
}

// A node that something other than play moved since the last tick (the
// award display runs on a clock of its own) stands where it was put.
void CDrawnPoses::show(CRecord& record, float fraction)
{
    record.blended = false;
    if (!record.node->isInSceneGraph())
        return;
    CPose now = poseOf(record);
    if (ticked)
        record.logic = now;
    else if (!(now == record.logic))
        record.previous = record.logic = now;
    if (snapped(record))
        record.previous = now;
    if (record.previous == now)
        return;
    place(record, between(record.previous, now, fraction));
    // As the node keeps it (it normalises the orientation).
    record.drawn = poseOf(record);
    record.blended = true;
}

void CDrawnPoses::showBetweenTicks(float fraction)
{
    std::sort(jumped.begin(), jumped.end());
    for (CRecord& record : records)
        show(record, fraction);
    ticked = false;
    shown = true;
}

// A node that another state moved after play drew it keeps that pose.
bool CDrawnPoses::frameRenderingQueued(const Ogre::FrameEvent&)
{
    if (!shown) {
        forget();
        return true;
    }
    for (CRecord& record : records)
        if (record.blended && poseOf(record) == record.drawn)
            restore(record, record.logic);
    shown = false;
    return true;
}

void CDrawnPoses::forget()
{
    records.clear();
    jumped.clear();
    ticked = shown = false;
}

void snapDrawnPose(const Ogre::Node* node) { gDrawnPoses->snap(node); }

void snapDrawnPose(const Ogre::Billboard* billboard) { gDrawnPoses->snap(billboard); }
