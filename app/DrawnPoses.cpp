#include "app/DrawnPoses.h"
#include "app/World.h"

#include <OgreSceneNode.h>

#include <algorithm>

CDrawnPoses* gDrawnPoses = new CDrawnPoses;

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

void CDrawnPoses::place(Ogre::Node* node, const CPose& pose)
{
    node->setPosition(pose.position);
    node->setOrientation(pose.orientation);
    node->setScale(pose.scale);
}

void CDrawnPoses::restore(Ogre::Node* node, const CPose& pose)
{
    node->setPosition(pose.position);
    CExactOrientation::set(node, pose.orientation);
    node->setScale(pose.scale);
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
        records.push_back({static_cast<Ogre::SceneNode*>(child), pose, pose, pose, false});
        recordBelow(child);
    }
}

// Only what hangs in the scene now can be drawn; what came into it since
// the tick began starts where it stands.
void CDrawnPoses::recordTick()
{
    records.clear();
    jumped.clear();
    recordBelow(gRootNode);
    ticked = true;
}

void CDrawnPoses::snap(const Ogre::Node* node) { jumped.push_back(node); }

// The parts of a node that jumped (an enemy's turret, a boss's pods) go
// with it.
bool CDrawnPoses::snapped(const Ogre::Node* node) const
{
    if (jumped.empty())
        return false;
    for (; node && node != gRootNode; node = node->getParent())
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
    CPose now = poseOf(record.node);
    if (ticked)
        record.logic = now;
    else if (!(now == record.logic))
        record.previous = record.logic = now;
    if (snapped(record.node))
        record.previous = now;
    if (record.previous == now)
        return;
    place(record.node, between(record.previous, now, fraction));
    // As the node keeps it (it normalises the orientation).
    record.drawn = poseOf(record.node);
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
        if (record.blended && poseOf(record.node) == record.drawn)
            restore(record.node, record.logic);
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
