#pragma once
// Turns built shells into OGRE's binary ".mesh" (through a ManualObject and
// the MeshSerializer) and rigid-bone skeletons into ".skeleton" files, on a
// headless engine with no render system.

#include "tools/assets/ShapeBuilder.h"

#include <OgreQuaternion.h>

#include <string>
#include <vector>

struct CBoneSpec {
    std::string name;
    int parent = -1;          // index of the parent bone, -1 for the root
    Vector3 position;         // joint position in model space
};

struct CKeySpec {
    float time;
    Ogre::Quaternion rotation = Ogre::Quaternion::IDENTITY; // relative to the bind pose
    Vector3 translation = Vector3::ZERO;
};

struct CTrackSpec {
    unsigned short bone;
    std::vector<CKeySpec> keys;
};

struct CAnimationSpec {
    std::string name;
    float length;
    std::vector<CTrackSpec> tracks;
};

struct CSkeletonSpec {
    std::string name;
    std::vector<CBoneSpec> bones;
    std::vector<CAnimationSpec> animations;
};

struct CMeshFiles {
    std::string mesh;
    std::string skeleton; // empty without a skeleton
};

// Starts the headless engine; `scratchDir` takes the serialisers' files.
void startMeshEngine(const std::string& scratchDir);
void stopMeshEngine();

CMeshFiles serialiseMesh(const CShapeBuilder& shape, const std::string& meshName,
                         const std::string& material, const CSkeletonSpec* skeleton = nullptr);
