#pragma once
// Play advances in whole ticks, a display shows as many frames as it can.
// So that every frame shows a new picture, a frame of play draws each node
// of the scene between its poses at the last two ticks, by the part of a
// tick the clock has left over, and puts the ticks' own poses back as soon
// as the frame is drawn: play never sees a drawn pose and stays the same at
// any frame rate. The picture runs one tick behind play for it.

#include <OgreFrameListener.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <vector>

namespace Ogre {
class Node;
class SceneNode;
} // namespace Ogre

class CDrawnPoses : public Ogre::FrameListener {
public:
    // At the start of each tick of play: the poses the tick starts from.
    void recordTick();
    // A node that jumped (a start from its pool, a re-entry, a new life) is
    // drawn where it now stands until the next tick, not swept across from
    // its old place.
    void snap(const Ogre::Node* node);
    // After the frame's ticks: every node that moved in the last tick is
    // drawn `fraction` of the way from its pose before that tick to its pose
    // after it.
    void showBetweenTicks(float fraction);
    // The frame is drawn: the ticks' poses go back. A frame that play did
    // not draw (paused, a menu, a level build) forgets what the ticks
    // recorded, as the nodes may be gone by the time play comes back.
    bool frameRenderingQueued(const Ogre::FrameEvent& event) override;
    // Drops every record; the reset of a new game.
    void forget();

private:
    struct CPose {
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        Ogre::Vector3 scale;
        bool operator==(const CPose& other) const;
    };
    struct CRecord {
        Ogre::SceneNode* node;
        CPose previous; // before the last tick
        CPose logic;    // after it, as play left it
        CPose drawn;
        bool blended;
    };

    static CPose poseOf(const Ogre::Node* node);
    static void place(Ogre::Node* node, const CPose& pose);
    static void restore(Ogre::Node* node, const CPose& pose);
    static CPose between(const CPose& from, const CPose& to, float fraction);
    void recordBelow(const Ogre::Node* parent);
    bool snapped(const Ogre::Node* node) const;
    void show(CRecord& record, float fraction);

    std::vector<CRecord> records;
    std::vector<const Ogre::Node*> jumped; // sorted when the frame is shown
    bool ticked = false; // a tick ran since the last frame was shown
    bool shown = false;  // this frame draws poses between ticks
};

// Listens to every frame from world set-up on.
extern CDrawnPoses* gDrawnPoses;

// `CDrawnPoses::snap` on the game's instance.
void snapDrawnPose(const Ogre::Node* node);
