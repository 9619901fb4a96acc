#include "tests/support/HeadlessWorld.h"
#include "app/Application.h"
#include "app/GameReset.h"
#include "app/World.h"
#include "audio/SoundTables.h"
#include "resources/ProfileStore.h"
#include "resources/ResourceCache.h"

#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>

#include <cstdlib>

namespace TestSupport {

namespace {

struct StandIn {
    const char* mesh;
    float x, y, z; // extents in mesh units
};

// Every extent differs from the size the game shows, so that scaling is
// really exercised: the floor becomes 800 x 600, a wall 50 x 80 x 600.
const StandIn STAND_INS[] = {
    {"bg11.mesh", 4, 0, 3},
    {"barrier.mesh", 1, 1.6f, 12},
    {"hero.mesh", 2, 0.6f, 1.8f},
    {"enemy1.mesh", 2, 0.8f, 1.4f},
    {"enemy7.mesh", 2, 0.8f, 1.4f},
    {"enemy8.mesh", 2, 0.8f, 1.4f},
    {"enemy9.mesh", 2, 0.8f, 1.4f},
    {"boss1.mesh", 4, 1, 2.8f},
    {"boss2.mesh", 4, 1, 2.8f},
    {"boss3.mesh", 4, 1, 2.8f},
    {"boss4.mesh", 4, 1, 2.8f},
    {"head.mesh", 4, 2, 3},
    {"shield_enemy.mesh", 2, 1, 1.8f},
    {"shield_enemy2.mesh", 2, 1, 1.6f},
    {"enemy9_rotating_gun.mesh", 1, 0.5f, 1},
    {"missile_tubes.mesh", 4, 0.5f, 1},
    {"weapon_combo.mesh", 1, 1, 3},
    {"engine.mesh", 2, 2, 1},
    {"rotational_engine.mesh", 4, 0.5f, 4},
    {"rotating_gun.mesh", 2, 1, 3},
    {"legs.mesh", 5, 3, 3},
    {"achievement_shield.mesh", 4.0f / 3, 0.13f, 1.6f},
    {"logo.mesh", 10, 0.6f, 3},
    {"piece.mesh", 1, 0.6f, 0.8f},
    {"missile.mesh", 1, 0.5f, 2},
    {"shield.mesh", 4, 0.24f, 0.04f},
};

// Billboard sets refuse a material that does not exist (entities fall back
// to a default one), so theirs are declared when no archive brings them.
const char* const STAND_IN_MATERIALS[] = {"two"};

bool provided(const char* mesh)
{
    return Ogre::MeshManager::getSingleton().resourceExists(mesh)
           || Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(mesh);
}

// A closed box centred on the origin (a flat one when y is 0).
void makeBox(Ogre::SceneManager* scene, const StandIn& standIn)
{
    float hx = standIn.x / 2, hy = standIn.y / 2, hz = standIn.z / 2;
    Ogre::ManualObject* box = scene->createManualObject();
    box->begin("BaseWhite", Ogre::RenderOperation::OT_TRIANGLE_LIST, Ogre::RGN_DEFAULT);
    for (int corner = 0; corner < 8; ++corner) {
        box->position(corner & 1 ? hx : -hx, corner & 2 ? hy : -hy, corner & 4 ? hz : -hz);
        box->normal(0, 1, 0);
        box->textureCoord(corner & 1 ? 1 : 0, corner & 4 ? 1 : 0);
    }
    static const int faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6},
                                    {0, 2, 3, 1}, {1, 3, 7, 5}, {0, 4, 6, 2}};
    for (const auto& face : faces)
        box->quad(face[0], face[1], face[2], face[3]);
    box->end();
    box->convertToMesh(standIn.mesh, Ogre::RGN_DEFAULT);
    scene->destroyManualObject(box);
}

} // namespace

void makeStandInMeshes()
{
    Ogre::SceneManager* scene = headlessSceneManager();
    // As the game sets it, so that boxes are the meshes' own extents.
    Ogre::MeshManager::getSingleton().setBoundsPaddingFactor(0);
    for (const StandIn& standIn : STAND_INS)
        if (!provided(standIn.mesh))
            makeBox(scene, standIn);
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (const char* material : STAND_IN_MATERIALS)
        if (!materials.resourceExists(material, Ogre::RGN_DEFAULT) &&
            !Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(material))
            materials.create(material, Ogre::RGN_DEFAULT);
}

void ensureWorld()
{
    gRoot = &headlessRoot();
    // A test of the game's folder may have taken either away.
    if (!gResourceCache)
        gResourceCache = new CResourceCache;
    if (!gProfileStore)
        gProfileStore = new CProfileStore;
    if (gSceneManager)
        return;
    makeStandInMeshes();
    buildWorld();
}

namespace {

std::vector<std::string>& madeStandIns()
{
    static std::vector<std::string> names;
    return names;
}

} // namespace

void resetWorld()
{
    ensureWorld();
    resetGame();
    // Random draws as a fresh test process makes them (the game seeds
    // from the clock; a test process never seeds).
    std::srand(1);
    // A test of the sound tables may have shut the audio down, tracks too.
    if (!gMusicTable[0])
        createMusicTracks();
    for (const std::string& name : madeStandIns())
        Ogre::MaterialManager::getSingleton().remove(name, Ogre::RGN_DEFAULT);
    madeStandIns().clear();
}

void standInMaterials(const std::vector<std::string>& names)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (const std::string& name : names)
        if (!materials.resourceExists(name, Ogre::RGN_DEFAULT)) {
            materials.create(name, Ogre::RGN_DEFAULT);
            madeStandIns().push_back(name);
        }
}

} // namespace TestSupport
