// Pictures of every mesh of the archives, lit as the game lights them
// (a point light of strong attenuation, ambient 0.5), for a reviewer to
// look at: build/test-output/meshes/<mesh>.png, seen from above as in play
// on the left and from an angle on the right. Each picture is checked too:
// every view shows its mesh, in the pictures of its material.

#include "tests/support/GameWindow.h"
#include "tests/support/PlainArchives.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WindowedOgre.h"
#include "tests/support/X11Session.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreStringConverter.h>
#include <OgreTextureUnitState.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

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

const Ogre::ColourValue BACKGROUND(0.16f, 0.17f, 0.2f);

// A part of a picture: a viewport, or the place of one mesh of a row.
struct Cell {
    size_t left, top, width, height;
};

bool isBackground(const Ogre::ColourValue& colour)
{
    const float tolerance = 0.03f;
    return std::fabs(colour.r - BACKGROUND.r) < tolerance && std::fabs(colour.g - BACKGROUND.g) < tolerance
           && std::fabs(colour.b - BACKGROUND.b) < tolerance;
}

float distance(const Ogre::ColourValue& a, const Ogre::ColourValue& b)
{
    return (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b)) / 3;
}

template <class Visit>
void forEachPixel(const Cell& cell, Visit visit)
{
    for (size_t y = cell.top; y < cell.top + cell.height; ++y)
        for (size_t x = cell.left; x < cell.left + cell.width; ++x)
            visit(x, y);
}

// Share of the cell's pixels that show something other than the background.
double shownShare(const Ogre::Image& picture, const Cell& cell)
{
    size_t shown = 0;
    forEachPixel(cell, [&](size_t x, size_t y) { shown += !isBackground(picture.getColourAt(x, y, 0)); });
    return double(shown) / double(cell.width * cell.height);
}

// Mean colour of the cell's pixels that are not the background.
Ogre::ColourValue shownColour(const Ogre::Image& picture, const Cell& cell)
{
    Ogre::ColourValue sum(0, 0, 0, 0);
    int shown = 0;
    forEachPixel(cell, [&](size_t x, size_t y) {
        const Ogre::ColourValue colour = picture.getColourAt(x, y, 0);
        if (!isBackground(colour)) {
            sum += colour;
            ++shown;
        }
    });
    return shown ? sum / float(shown) : BACKGROUND;
}

// Mean colour difference of two pictures over the cell's pixels that show
// something in either.
double shownDifference(const Ogre::Image& a, const Ogre::Image& b, const Cell& cell)
{
    double sum = 0;
    int shown = 0;
    forEachPixel(cell, [&](size_t x, size_t y) {
        const Ogre::ColourValue p = a.getColourAt(x, y, 0), q = b.getColourAt(x, y, 0);
        if (!isBackground(p) || !isBackground(q)) {
            sum += distance(p, q);
            ++shown;
        }
    });
    return shown ? sum / shown : 0;
}

// The material as the engine draws it when its pictures are lost: every
// texture unit shows the engine's warning texture instead.
std::string withPicturesLost(const std::string& material)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const std::string name = material + "/lost";
    if (!materials.resourceExists(name, "Gallery")) {
        Ogre::MaterialPtr lost = materials.getByName(material, "Gallery")->clone(name);
        for (Ogre::Technique* technique : lost->getTechniques())
            for (Ogre::Pass* pass : technique->getPasses())
                for (Ogre::TextureUnitState* unit : pass->getTextureUnitStates())
                    unit->setTexture(Ogre::TextureManager::getSingleton()._getWarningTexture());
    }
    return name;
}

bool galleryHas(const std::string& material)
{
    return Ogre::MaterialManager::getSingleton().resourceExists(material, "Gallery");
}

// A mesh's part of a picture shows the mesh (more than `least` of it is
// not the background), and the pictures of its material: a lost texture
// draws exactly what the material with its pictures lost draws.
void expectShownInItsMaterial(const Ogre::Image& own, const Ogre::Image& lost, const Cell& cell, double least)
{
    EXPECT_GT(shownShare(own, cell), least) << "the mesh shows";
    EXPECT_GT(shownDifference(own, lost, cell), 0.01) << "in the pictures of its material";
}

// The part of the window that a box of the world covers through `camera`.
Cell cellOf(const Ogre::Camera& camera, const Ogre::AxisAlignedBox& box, size_t width, size_t height)
{
    float left = float(width), right = 0, top = float(height), bottom = 0;
    for (const Ogre::Vector3& corner : box.getAllCorners()) {
        const Ogre::Vector3 clip = camera.getProjectionMatrix() * (camera.getViewMatrix() * corner);
        const float x = (clip.x + 1) * 0.5f * float(width), y = (1 - clip.y) * 0.5f * float(height);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    auto inside = [](float at, size_t size) { return size_t(std::clamp(at, 0.0f, float(size))); };
    const size_t x0 = inside(left, width), y0 = inside(top, height);
    return {x0, y0, inside(right, width) - x0, inside(bottom, height) - y0};
}

// The game's archives, unscrambled, as the resource group "Gallery".
void openGallery(const std::string& scratchName)
{
    const std::vector<std::string> zips = unscrambleGameArchives(scratchName);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("Gallery", true);
    for (const std::string& zip : zips)
        groups.addResourceLocation(zip, "Zip", "Gallery", false);
    groups.initialiseResourceGroup("Gallery");
}

// A point light of the game's attenuation, on a node of its own.
Ogre::SceneNode* gameLight(Ogre::SceneManager* scene)
{
    Ogre::Light* light = scene->createLight();
    light->setType(Ogre::Light::LT_POINT);
    light->setAttenuation(1600, 1, 0.014f, 0.0007f);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    node->attachObject(light);
    return node;
}

// The game's light hangs close above its objects.
void hangAbove(Ogre::SceneNode* light, const Shown& m)
{
    light->setPosition(m.width * 0.3f, std::min(60.0f, m.width * 0.6f + 20), m.width * 0.4f);
}

// The mesh in its material, as wide as the game shows it, centred on the
// origin.
Ogre::Entity* placeShown(Ogre::SceneManager* scene, const Shown& m)
{
    Ogre::Entity* entity = scene->createEntity(m.mesh);
    entity->setMaterialName(m.material);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    node->attachObject(entity);
    const float scale = m.width / entity->getBoundingBox().getSize().x;
    node->setScale(scale, scale, scale);
    node->setPosition(-entity->getBoundingBox().getCenter() * scale);
    return entity;
}

void removeShown(Ogre::SceneManager* scene, Ogre::Entity* entity)
{
    Ogre::SceneNode* node = entity->getParentSceneNode();
    node->detachAllObjects();
    scene->destroySceneNode(node);
    scene->destroyEntity(entity);
}

} // namespace

TEST(MeshGallery, EveryMeshShowsInItsMaterialUnderTheGameLight)
{
    REQUIRE_DISPLAY();
    WindowedOgre ogre("MeshGallery", 800, 400);
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
    openGallery("mesh-gallery");
    // OGRE's stencil shadows extrude through its own small programs.
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation("/usr/share/OGRE/Media/ShadowVolume", "FileSystem",
                               Ogre::RGN_INTERNAL);
    groups.initialiseResourceGroup(Ogre::RGN_INTERNAL);
    std::filesystem::create_directories(testOutputPath("meshes"));

    Ogre::SceneManager* scene = ogre.sceneManager;
    scene->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    scene->setShadowTechnique(Ogre::SHADOWTYPE_STENCIL_ADDITIVE);
    ogre.viewport->setBackgroundColour(BACKGROUND);
    ogre.viewport->setDimensions(0, 0, 0.5f, 1);
    ogre.camera->setAspectRatio(1);
    Ogre::Camera* side = scene->createCamera("GallerySide");
    side->setNearClipDistance(1);
    side->setAspectRatio(1);
    Ogre::SceneNode* sideNode = scene->getRootSceneNode()->createChildSceneNode();
    sideNode->attachObject(side);
    Ogre::Viewport* sideView = ogre.window->addViewport(side, 1, 0.5f, 0, 0.5f, 1);
    sideView->setBackgroundColour(BACKGROUND);

    const Cell views[] = {{0, 0, 400, 400}, {400, 0, 400, 400}};
    Ogre::SceneNode* lightNode = gameLight(scene);

    for (const Shown& m : MESHES) {
        SCOPED_TRACE(m.mesh);
        ASSERT_TRUE(galleryHas(m.material)) << m.material;
        Ogre::Entity* entity = placeShown(scene, m);
        Ogre::SceneNode* node = entity->getParentSceneNode();
        const float scale = node->getScale().x;
        const Ogre::Vector3 size = entity->getBoundingBox().getSize();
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
        hangAbove(lightNode, m);
        if (std::string(m.mesh) == "shield.mesh")
            node->setOrientation(Ogre::Quaternion(Ogre::Degree(-25), Ogre::Vector3::UNIT_X));
        const Ogre::Image own = loadPicture(ogre.screenshot(std::string("meshes/") + m.mesh));
        entity->setMaterialName(withPicturesLost(m.material));
        const Ogre::Image lost = ogre.picture();
        // The thin shield band covers little more than a hundredth of a view.
        for (const Cell& view : views) {
            SCOPED_TRACE(view.left ? "from an angle" : "from above");
            expectShownInItsMaterial(own, lost, view, 0.005);
        }
        removeShown(scene, entity);
    }
}

namespace {

// The opaque bodies of play. Each is built of shells that overlap, and
// what one shell encloses of another is left out of the mesh; what is left
// must still close the body to every eye. Two more bodies, the boss's
// rotating engine and its legs, are not closed as built: their rings are
// lofts whose flat caps leave gaps along their rims.
const char* const BODIES[] = {"barrier.mesh", "piece.mesh",  "hero.mesh",   "missile.mesh",
                              "enemy1.mesh",  "enemy7.mesh", "enemy8.mesh", "enemy9.mesh",
                              "enemy9_rotating_gun.mesh",    "boss1.mesh",  "missile_tubes.mesh",
                              "boss2.mesh",   "weapon_combo.mesh",          "engine.mesh",
                              "boss3.mesh",   "boss4.mesh",  "rotating_gun.mesh",           "head.mesh"};

const Shown& shownOf(const std::string& mesh)
{
    for (const Shown& m : MESHES)
        if (mesh == m.mesh)
            return m;
    throw std::runtime_error("no gallery row for " + mesh);
}

// The material with its back faces drawn too, lit as its front faces.
std::string withBackFaces(const std::string& material)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const std::string name = material + "/both-sides";
    if (!materials.resourceExists(name, "Gallery")) {
        Ogre::MaterialPtr both = materials.getByName(material, "Gallery")->clone(name);
        for (Ogre::Technique* technique : both->getTechniques())
            for (Ogre::Pass* pass : technique->getPasses()) {
                pass->setCullingMode(Ogre::CULL_NONE);
                pass->setManualCullingMode(Ogre::MANUAL_CULL_NONE);
            }
    }
    return name;
}

// Pixels of the cell that show the background in `front` but something in
// `both`: where a body drawn with its back faces is seen into.
size_t seenInto(const Ogre::Image& front, const Ogre::Image& both, const Cell& cell)
{
    size_t count = 0;
    forEachPixel(cell, [&](size_t x, size_t y) {
        count += isBackground(front.getColourAt(x, y, 0)) && !isBackground(both.getColourAt(x, y, 0));
    });
    return count;
}

} // namespace

// A closed body shows none of its back faces from anywhere: drawn with them
// it looks as it does without. A hole in it shows them, from the side it
// opens to.
TEST(MeshGallery, EveryBodyIsClosedToEveryView)
{
    REQUIRE_DISPLAY();
    WindowedOgre ogre("MeshGalleryClosed", 400, 400);
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
    openGallery("mesh-gallery-closed");
    Ogre::SceneManager* scene = ogre.sceneManager;
    scene->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    ogre.viewport->setBackgroundColour(BACKGROUND);
    ogre.camera->setAspectRatio(1);
    ogre.camera->setNearClipDistance(1);
    Ogre::SceneNode* eye = ogre.camera->getParentSceneNode();
    Ogre::SceneNode* lightNode = gameLight(scene);
    const Cell whole{0, 0, 400, 400};
    // From above as in play, from below as a rolling diver shows itself,
    // and from the four sides a little above, as the intro's low camera.
    const Ogre::Vector3 views[] = {{0, 1, 0.01f}, {0, -1, 0.01f}, {1, 0.4f, 0}, {-1, 0.4f, 0},
                                   {0, 0.4f, 1}, {0, 0.4f, -1}};

    for (const char* body : BODIES) {
        SCOPED_TRACE(body);
        const Shown& m = shownOf(body);
        Ogre::Entity* entity = placeShown(scene, m);
        const float reach = entity->getWorldBoundingBox(true).getSize().length() * 0.6f;
        hangAbove(lightNode, m);
        for (const Ogre::Vector3& view : views) {
            SCOPED_TRACE(Ogre::StringConverter::toString(view));
            eye->setPosition(view.normalisedCopy() * reach * 2.2f);
            eye->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);
            entity->setMaterialName(m.material);
            const Ogre::Image front = ogre.picture();
            entity->setMaterialName(withBackFaces(m.material));
            const Ogre::Image both = ogre.picture();
            EXPECT_GT(shownShare(front, whole), 0.005) << "the body shows";
            // A pixel on the silhouette may fall to the back face beside the
            // front face that shares its edge; a hole shows many.
            EXPECT_LE(seenInto(front, both, whole), 4u) << "it is open to the view";
        }
        removeShown(scene, entity);
    }
}

// The meshes that several materials share, once in each: the six enemy
// kinds with the beam kind's charge stages, and the weapon pod's stages.
// Lit by the ambient light alone, so that only the materials tell the
// meshes of a row apart.
TEST(MeshGallery, SharedMeshesShowEachOfTheirMaterialsApart)
{
    REQUIRE_DISPLAY();
    WindowedOgre ogre("MeshGalleryMaterials", 800, 300);
    openGallery("mesh-gallery-materials");
    std::filesystem::create_directories(testOutputPath("meshes"));
    Ogre::SceneManager* scene = ogre.sceneManager;
    scene->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    ogre.viewport->setBackgroundColour(BACKGROUND);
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
            ASSERT_TRUE(galleryHas(row.materials[i])) << row.materials[i];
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
        const Ogre::Image picture = loadPicture(ogre.screenshot(std::string("meshes/") + row.picture));
        for (size_t i = 0; i < nodes.size(); ++i)
            static_cast<Ogre::Entity*>(nodes[i]->getAttachedObject(0))
                ->setMaterialName(withPicturesLost(row.materials[i]));
        const Ogre::Image lost = ogre.picture();
        // Each in its own colours: no material looks like another of the row.
        std::vector<Ogre::ColourValue> colours;
        for (size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(row.materials[i]);
            const Cell cell = cellOf(*ogre.camera, nodes[i]->_getWorldAABB(), 800, 300);
            expectShownInItsMaterial(picture, lost, cell, 0.2);
            colours.push_back(shownColour(picture, cell));
            for (size_t j = 0; j < i; ++j)
                EXPECT_GT(distance(colours[i], colours[j]), 0.03) << "looks like " << row.materials[j];
        }
        for (Ogre::SceneNode* n : nodes) {
            Ogre::MovableObject* e = n->detachObject((unsigned short)0);
            scene->destroySceneNode(n);
            scene->destroyMovableObject(e);
        }
    }
}
