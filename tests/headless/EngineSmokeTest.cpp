/*
 * Checks that a mesh made from hand-given vertices can become an entity on a scene node without a
 * window, and that its bounds come out as given.
 */
#include "tests/support/HeadlessOgre.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMeshManager.h>

using namespace TestSupport;

// The headless engine really builds meshes, entities and scene nodes.
TEST_F(HeadlessTest, ManualMeshBecomesEntityWithBounds)
{
    // Ogre pads a mesh's bounds by default, so with any padding the width would exceed the exact 2
    // - (-2) = 4 checked below.
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
    Ogre::SceneManager* scene = headlessSceneManager();
    Ogre::ManualObject* quad = scene->createManualObject("SmokeQuad");
    quad->begin("BaseWhiteNoLighting", Ogre::RenderOperation::OT_TRIANGLE_LIST, "General");
    quad->position(-2, 0, -1);
    quad->position(2, 0, -1);
    quad->position(2, 0, 1);
    quad->triangle(0, 1, 2);
    quad->end();
    quad->convertToMesh("SmokeQuadMesh", "General");
    Ogre::Entity* entity = scene->createEntity("SmokeQuadMesh");
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    node->attachObject(entity);
    node->setScale(10, 10, 10);
    // These are the entity's local bounds, so the node's tenfold scale leaves them at 4, not 40.
    EXPECT_NEAR(entity->getBoundingBox().getSize().x, 4.0, 1e-4);
    scene->destroySceneNode(node);
    scene->destroyEntity(entity);
    scene->destroyManualObject(quad);
}
