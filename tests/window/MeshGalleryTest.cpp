// Pictures of every mesh of the archives, lit as the game lights them
// (a point light of strong attenuation, ambient 0.5), for a reviewer to
// look at: build/test-output/meshes/<mesh>.png, seen from above as in play
// on the left and from an angle on the right.

#include "tests/support/PlainArchives.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowedOgre.h"
#include "tests/support/X11Session.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace TestSupport;

namespace {

struct Shown {
    const char* mesh;
    const char* material;
    float width;          // as the game shows it
    const char* animation;
};

const Shown MESHES[] = {
    {"bg11.mesh", "bg13", 800, ""}, {"barrier.mesh", "barrier1", 50, ""},
    {"piece.mesh", "piece", 10, ""}, {"achievement_shield.mesh", "a1", 80, ""},
    {"logo.mesh", "logo_mat", 800, ""}, {"hero.mesh", "hero", 50, ""},
    {"missile.mesh", "missile", 20, ""}, {"shield.mesh", "shield1", 800, ""},
    {"enemy1.mesh", "enemy1", 50, ""}, {"shield_enemy.mesh", "shield_enemy1_1", 80, ""},
    {"shield_enemy2.mesh", "shield_enemy2_1", 70, ""}, {"enemy7.mesh", "enemy7", 50, "wingsdown"},
    {"enemy8.mesh", "enemy8", 50, ""}, {"enemy9.mesh", "enemy9", 50, ""},
    {"enemy9_rotating_gun.mesh", "enemy9", 15, ""}, {"boss1.mesh", "boss1", 250, ""},
    {"missile_tubes.mesh", "boss1", 210, ""}, {"boss2.mesh", "boss2_1", 300, ""},
    {"weapon_combo.mesh", "boss2_1", 20, ""}, {"engine.mesh", "boss2_1", 80, ""},
    {"boss3.mesh", "boss3", 165, ""}, {"rotational_engine.mesh", "boss3", 200, ""},
    {"boss4.mesh", "boss4", 200, ""}, {"rotating_gun.mesh", "boss4", 75, ""},
    {"head.mesh", "boss5", 80, "scream"}, {"legs.mesh", "boss5", 250, "walkleft"}};

} // namespace

TEST(MeshGallery, EveryMeshIsPhotographedUnderTheGameLight)
{
    REQUIRE_DISPLAY();
    WindowedOgre ogre("MeshGallery", 800, 400);
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
    const std::vector<std::string> zips = unscrambleGameArchives("mesh-gallery");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("Gallery", true);
    for (const std::string& zip : zips)
        groups.addResourceLocation(zip, "Zip", "Gallery", false);
    groups.initialiseResourceGroup("Gallery");
    // OGRE's stencil shadows extrude through its own small programs.
    groups.addResourceLocation("/usr/share/OGRE/Media/ShadowVolume", "FileSystem",
                               Ogre::RGN_INTERNAL);
    groups.initialiseResourceGroup(Ogre::RGN_INTERNAL);
    std::filesystem::create_directories(testOutputPath("meshes"));

    Ogre::SceneManager* scene = ogre.sceneManager;
    scene->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    scene->setShadowTechnique(Ogre::SHADOWTYPE_STENCIL_ADDITIVE);
    ogre.viewport->setBackgroundColour(Ogre::ColourValue(0.16f, 0.17f, 0.2f));
    ogre.viewport->setDimensions(0, 0, 0.5f, 1);
    ogre.camera->setAspectRatio(1);
    Ogre::Camera* side = scene->createCamera("GallerySide");
    side->setNearClipDistance(1);
    side->setAspectRatio(1);
    Ogre::SceneNode* sideNode = scene->getRootSceneNode()->createChildSceneNode();
    sideNode->attachObject(side);
    Ogre::Viewport* sideView = ogre.window->addViewport(side, 1, 0.5f, 0, 0.5f, 1);
    sideView->setBackgroundColour(Ogre::ColourValue(0.16f, 0.17f, 0.2f));

    Ogre::Light* light = scene->createLight();
    light->setType(Ogre::Light::LT_POINT);
    light->setAttenuation(1600, 1, 0.014f, 0.0007f);
    Ogre::SceneNode* lightNode = scene->getRootSceneNode()->createChildSceneNode();
    lightNode->attachObject(light);

    for (const Shown& m : MESHES) {
        SCOPED_TRACE(m.mesh);
        Ogre::Entity* entity = scene->createEntity(m.mesh);
        entity->setMaterialName(m.material);
        Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
        node->attachObject(entity);
        const Ogre::Vector3 size = entity->getBoundingBox().getSize();
        const float scale = m.width / size.x;
        node->setScale(scale, scale, scale);
        node->setPosition(-entity->getBoundingBox().getCenter() * scale);
        if (*m.animation) {
            Ogre::AnimationState* state = entity->getAnimationState(m.animation);
            state->setEnabled(true);
            state->setTimePosition(state->getLength() * 0.7f);
        }
        const float reach = std::max(m.width, size.z * scale) * 0.75f;
        // As in play: straight down, the far side (-z) at the top.
        ogre.camera->getParentSceneNode()->setPosition(0, reach * 2.2f, 0);
        ogre.camera->getParentSceneNode()->setOrientation(
            Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));
        sideNode->setPosition(reach * 1.3f, reach * 1.1f, reach * 1.7f);
        sideNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
        // The game's light hangs close above its objects.
        lightNode->setPosition(m.width * 0.3f, std::min(60.0f, m.width * 0.6f + 20), m.width * 0.4f);
        if (std::string(m.mesh) == "shield.mesh")
            node->setOrientation(Ogre::Quaternion(Ogre::Degree(-25), Ogre::Vector3::UNIT_X));
        const std::string path = ogre.screenshot(std::string("meshes/") + m.mesh);
        EXPECT_TRUE(std::filesystem::exists(path));
        node->detachAllObjects();
        scene->destroySceneNode(node);
        scene->destroyEntity(entity);
    }
}

// The meshes that several materials share, once in each: the six enemy
// kinds with the beam kind's charge stages, and the weapon pod's stages.
TEST(MeshGallery, SharedMeshesInEveryMaterial)
{
    REQUIRE_DISPLAY();
    WindowedOgre ogre("MeshGalleryMaterials", 800, 300);
    const std::vector<std::string> zips = unscrambleGameArchives("mesh-gallery-materials");
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("Gallery", true);
    for (const std::string& zip : zips)
        groups.addResourceLocation(zip, "Zip", "Gallery", false);
    groups.initialiseResourceGroup("Gallery");
    std::filesystem::create_directories(testOutputPath("meshes"));
    Ogre::SceneManager* scene = ogre.sceneManager;
    scene->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    ogre.viewport->setBackgroundColour(Ogre::ColourValue(0.16f, 0.17f, 0.2f));
    ogre.camera->setAspectRatio(800.0f / 300.0f);
    ogre.camera->getParentSceneNode()->setOrientation(
        Ogre::Quaternion(Ogre::Degree(-90), Ogre::Vector3::UNIT_X));

    struct Row {
        const char* picture;
        const char* mesh;
        std::vector<const char*> materials;
    };
    const Row rows[] = {
        {"enemy1.mesh-kinds", "enemy1.mesh",
         {"enemy1", "enemy2", "enemy3", "enemy4", "enemy5_1", "enemy5_2", "enemy5_3", "enemy6"}},
        {"weapon_combo.mesh-stages", "weapon_combo.mesh", {"boss2_1", "boss2_2", "boss2_3"}}};
    for (const Row& row : rows) {
        std::vector<Ogre::SceneNode*> nodes;
        const float step = 62;
        for (size_t i = 0; i < row.materials.size(); ++i) {
            Ogre::Entity* e = scene->createEntity(row.mesh);
            e->setMaterialName(row.materials[i]);
            Ogre::SceneNode* n = scene->getRootSceneNode()->createChildSceneNode();
            n->attachObject(e);
            const float s = 50 / e->getBoundingBox().getSize().x;
            n->setScale(s, s, s);
            // Turned toward the ship, as the game turns them.
            n->setOrientation(Ogre::Quaternion(Ogre::Degree(180), Ogre::Vector3::UNIT_Y));
            n->setPosition(step * (float(i) - 0.5f * float(row.materials.size() - 1)), 0, 0);
            nodes.push_back(n);
        }
        ogre.camera->getParentSceneNode()->setPosition(0, 270, 0);
        const std::string path = ogre.screenshot(std::string("meshes/") + row.picture);
        EXPECT_TRUE(std::filesystem::exists(path));
        for (Ogre::SceneNode* n : nodes) {
            Ogre::MovableObject* e = n->detachObject((unsigned short)0);
            scene->destroySceneNode(n);
            scene->destroyMovableObject(e);
        }
    }
}
