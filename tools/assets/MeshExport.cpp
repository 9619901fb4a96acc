/*
 * Turns a built shape into the bytes of OGRE's mesh file and, on request, a skeleton file.
 * startMeshEngine must run before serialiseMesh: it sets the scratch folder and the managers and
 * buffers that the conversion uses. Each conversion builds its objects in memory, exports them to
 * the scratch folder, reads the files back into strings, then deletes the files and removes the
 * objects from their managers. stopMeshEngine destroys the engine, so it comes last.
 */
#include "tools/assets/MeshExport.h"

#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreBone.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreKeyFrame.h>
#include <OgreLogManager.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreMeshSerializer.h>
#include <OgreRoot.h>
#include <OgreSkeleton.h>
#include <OgreSkeletonManager.h>
#include <OgreSkeletonSerializer.h>
#include <OgreSubMesh.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

Ogre::Root* gEngine = nullptr;
std::string gScratchDir;
const char* GROUP = "General";

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string
// rather than an error.
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Ogre::SkeletonPtr buildSkeleton(const CSkeletonSpec& spec)
{
    Ogre::SkeletonPtr skel = Ogre::SkeletonManager::getSingleton().create(spec.name, GROUP, true);
    // Only a loaded skeleton frees its bones and animations when it goes;
    // one built by hand has nothing to load, and loading it marks it so.
    skel->load();
    std::vector<Ogre::Bone*> bones;
    for (size_t i = 0; i < spec.bones.size(); ++i) {
        const CBoneSpec& b = spec.bones[i];
        // The handle equals the index in spec.bones, so vertices and tracks can refer to bones by
        // that index.
        Ogre::Bone* bone = skel->createBone(b.name, (unsigned short)i);
        if (b.parent >= 0) {
            // A parent must come earlier in the list than its children, since it is looked up
            // among the bones made so far.
            bones[size_t(b.parent)]->addChild(bone);
            // OGRE wants positions relative to the parent: a joint at height 5 under one at height
            // 2 gets 3. Plain subtraction is enough because the bones are given no rotation here.
            bone->setPosition(b.position - spec.bones[size_t(b.parent)].position);
        } else {
            bone->setPosition(b.position);
        }
        bones.push_back(bone);
    }
    // The current pose becomes the rest pose that the animation keys are relative to, so all bones
    // must be placed first.
    skel->setBindingPose();
    for (const CAnimationSpec& a : spec.animations) {
        Ogre::Animation* anim = skel->createAnimation(a.name, a.length);
        anim->setInterpolationMode(Ogre::Animation::IM_LINEAR);
        for (const CTrackSpec& t : a.tracks) {
            Ogre::NodeAnimationTrack* track = anim->createNodeTrack(t.bone, bones[t.bone]);
            for (const CKeySpec& k : t.keys) {
                Ogre::TransformKeyFrame* key = track->createNodeKeyFrame(k.time);
                key->setRotation(k.rotation);
                key->setTranslate(k.translation);
            }
        }
    }
    return skel;
}

} // namespace

void startMeshEngine(const std::string& scratchDir)
{
    gScratchDir = scratchDir;
    // Created before Root, which would otherwise make a log manager of its own.
    Ogre::LogManager* logs = new Ogre::LogManager();
    logs->createLog(scratchDir + "/generator-Ogre.log", true, false, false);
    gEngine = new Ogre::Root("", "", "");
    // With no render system to supply buffers, this keeps vertex and index data in main memory.
    new Ogre::DefaultHardwareBufferManager();
    Ogre::MaterialManager::getSingleton().initialise();
    // Bounds are stored exactly as built; the game reads them unpadded.
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
}

void stopMeshEngine()
{
    delete gEngine;
    gEngine = nullptr;
}

CMeshFiles serialiseMesh(const CShapeBuilder& shape, const std::string& meshName,
                         const std::string& material, const CSkeletonSpec* skeleton)
{
    Ogre::ManualObject manual(meshName);
    manual.begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST, GROUP);
    for (const CVertex& v : shape.vertices()) {
        // position() begins a new vertex, so the normal and texture coordinates must follow it.
        manual.position(v.position);
        manual.normal(v.normal);
        manual.textureCoord(v.uv);
    }
    const std::vector<unsigned>& idx = shape.indices();
    // Leftover indices that make no full triangle are dropped: 7 indices give 2 triangles.
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        manual.triangle(idx[i], idx[i + 1], idx[i + 2]);
    manual.end();
    Ogre::MeshPtr mesh = manual.convertToMesh(meshName, GROUP);

    CMeshFiles files;
    Ogre::SkeletonPtr skel;
    if (skeleton) {
        skel = buildSkeleton(*skeleton);
        // The mesh file stores the skeleton's name, so the skeleton bytes must be saved under that
        // same name to be found.
        mesh->_notifySkeleton(skel);
        Ogre::SubMesh* sub = mesh->getSubMesh(0);
        // Skinning rewrites positions and normals into copies of their
        // buffer; the texture coordinates must live in a buffer of their own
        // or the copies would carry none.
        Ogre::VertexDeclaration* organised =
            sub->vertexData->vertexDeclaration->getAutoOrganisedDeclaration(true, false, false);
        sub->vertexData->reorganiseBuffers(organised);
        // Each vertex follows one bone with full weight, so parts move rigidly. The pairing relies
        // on the mesh keeping the order in which the vertices were added above.
        for (size_t i = 0; i < shape.vertices().size(); ++i) {
            Ogre::VertexBoneAssignment vba;
            vba.vertexIndex = unsigned(i);
            vba.boneIndex = shape.vertices()[i].bone;
            vba.weight = 1.0f;
            sub->addBoneAssignment(vba);
        }
        mesh->_compileBoneAssignments();
        const std::string skelPath = gScratchDir + "/" + skeleton->name;
        Ogre::SkeletonSerializer().exportSkeleton(skel.get(), skelPath);
        files.skeleton = readWhole(skelPath);
        std::remove(skelPath.c_str());
    }
    // Stencil shadows need the edge list; storing it saves the game the work.
    mesh->buildEdgeList();
    const std::string meshPath = gScratchDir + "/" + meshName;
    Ogre::MeshSerializer().exportMesh(mesh.get(), meshPath);
    files.mesh = readWhole(meshPath);
    std::remove(meshPath.c_str());

    // The bytes are already copied into files. Removing the resources frees their names, so a
    // later call may use them again.
    Ogre::MeshManager::getSingleton().remove(mesh);
    if (skel)
        Ogre::SkeletonManager::getSingleton().remove(skel);
    return files;
}
