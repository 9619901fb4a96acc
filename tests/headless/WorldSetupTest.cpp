#include "tests/support/HeadlessWorld.h"
#include "tests/support/OwnProcess.h"
#include "app/Application.h"
#include "app/AwardDisplay.h"
#include "app/Awards.h"
#include "app/DrawnPoses.h"
#include "app/FormationGrid.h"
#include "app/InputState.h"
#include "app/LoaderFrameListener.h"
#include "app/MenuFrameListener.h"
#include "app/ObjectPools.h"
#include "app/PlayFrameListener.h"
#include "app/SaveFrameListener.h"
#include "app/StateObjects.h"
#include "app/WarmUpFrameListener.h"
#include "app/World.h"
#include "objects/CollisionBroadphase.h"
#include "audio/SoundTables.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSceneNode.h>
#include <OgreSubMesh.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>

#include <malloc.h>

#include <cstdlib>

namespace {

class WorldSetup : public TestSupport::HeadlessTest {
protected:
    void SetUp() override
    {
        TestSupport::HeadlessTest::SetUp();
        // The headless engine has the overlay component, as the game has.
        TestSupport::resetWorld();
        ASSERT_NE(Ogre::OverlayManager::getSingletonPtr(), nullptr);
    }
};

// The normal of the first triangle of a code-made quad.
Ogre::Vector3 faceNormal(const char* mesh)
{
    Ogre::MeshPtr quad = Ogre::MeshManager::getSingleton().getByName(mesh);
    Ogre::SubMesh* sub = quad->getSubMesh(0);
    Ogre::VertexData* vertices = sub->useSharedVertices ? quad->sharedVertexData : sub->vertexData;
    const Ogre::VertexElement* element =
        vertices->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    Ogre::HardwareVertexBufferSharedPtr buffer = vertices->vertexBufferBinding->getBuffer(element->getSource());
    auto* base = static_cast<unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    Ogre::Vector3 corner[4];
    for (int i = 0; i < 4; ++i) {
        float* position;
        element->baseVertexPointerToElement(base + i * buffer->getVertexSize(), &position);
        corner[i] = Ogre::Vector3(position[0], position[1], position[2]);
    }
    buffer->unlock();
    // Indices 0, 3, 1.
    return (corner[3] - corner[0]).crossProduct(corner[1] - corner[0]).normalisedCopy();
}

} // namespace

TEST_F(WorldSetup, QuadMeshesHaveTheirSizesAndFaceTheirPlanesNormal)
{
    struct Case {
        const char* mesh;
        Ogre::Vector3 size, normal;
    };
    const Case cases[] = {
        {"Rect43_XZ", {2, 0, 1.5f}, Ogre::Vector3::UNIT_Y},
        {"Rect11_XY", {2, 2, 0}, Ogre::Vector3::UNIT_Z},
        {"Rect11_XZ", {2, 0, 2}, Ogre::Vector3::UNIT_Y},
        {"Rect12_XZ", {1, 0, 2}, Ogre::Vector3::UNIT_Y},
    };
    for (const Case& c : cases) {
        Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().getByName(c.mesh);
        ASSERT_TRUE(mesh) << c.mesh;
        EXPECT_TRUE(mesh->getBounds().getSize().positionEquals(c.size, 1e-5)) << c.mesh;
        EXPECT_TRUE(faceNormal(c.mesh).positionEquals(c.normal, 1e-5)) << c.mesh;
    }
}

TEST_F(WorldSetup, CameraLightAndTuningValues)
{
    EXPECT_EQ(gCamera->getName(), "Camera");
    EXPECT_FLOAT_EQ(gCamera->getNearClipDistance(), 5);
    EXPECT_FLOAT_EQ(gCamera->getFarClipDistance(), 0);
    EXPECT_EQ(gCamera->getParentSceneNode(), gCameraNode);
    EXPECT_FALSE(gMainLight->getVisible()) << "hidden until a level starts";
    EXPECT_EQ(gMainLight->getType(), Ogre::Light::LT_POINT);
    EXPECT_FLOAT_EQ(gMainLight->getAttenuationRange(), 1600);
    EXPECT_FLOAT_EQ(gMainLight->getAttenuationLinear(), 0.014f);
    EXPECT_FLOAT_EQ(gMainLight->getAttenuationQuadric(), 0.0007f);
    EXPECT_FLOAT_EQ(gHeroLaserSpeed, 30);
    EXPECT_FLOAT_EQ(gFlashRange, 400);
    EXPECT_FLOAT_EQ(gFlashSpeed, 40);
    EXPECT_NE(gHero, nullptr);
    EXPECT_EQ(gViewport, nullptr) << "no window, no viewport";
}

TEST_F(WorldSetup, TheBossTrackFollowsTheThreeCountedLevelTracks)
{
    EXPECT_EQ(gMusicCount, 3);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_NE(gMusicTable[slot], nullptr) << slot;
    EXPECT_EQ(gMusicTable[4], nullptr);
}

// Without the game's "black" and "area_completed" (or their unit 0) the
// first fade would crash: stand-ins are made and the fade works on them.
TEST_F(WorldSetup, FadeHandlesExistEvenWithoutTheirMaterials)
{
    ASSERT_NE(gFadeUnit, nullptr);
    ASSERT_NE(gCompletionPlaneUnit, nullptr);
    setUnitAlpha(gFadeUnit, 0.25f);
    const Ogre::LayerBlendModeEx& blend = gFadeUnit->getAlphaBlendMode();
    EXPECT_EQ(blend.operation, Ogre::LBX_MODULATE);
    EXPECT_EQ(blend.source1, Ogre::LBS_MANUAL);
    EXPECT_FLOAT_EQ(blend.alphaArg1, 0.25f);
    ASSERT_NE(gFadeOverlay, nullptr);
    EXPECT_EQ(gFadeOverlay->getName(), "overlay_fade");
    EXPECT_FALSE(gFadeOverlay->isVisible());
}

TEST_F(WorldSetup, CompletionPlaneAndAwardShieldAreSized)
{
    EXPECT_EQ(gCompletionPlaneNode->getParent(), nullptr) << "attached only while shown";
    EXPECT_FLOAT_EQ(gCompletionPlaneNode->getScale().x, 256);
    EXPECT_FALSE(gCompletionPlaneEntity->getCastShadows());
    EXPECT_NEAR(gAwardShieldFullScale, 60, 1e-3);
    EXPECT_FALSE(gAwardShieldEntity->getCastShadows());
    EXPECT_EQ(gAwardShieldOrientation, Ogre::Quaternion::IDENTITY);
}

// A level build frees big blocks (decoded pictures, archive members). Once
// the world is set up, a medium block taken after such a block was freed
// is still mapped from the system on its own, so that freeing it gives its
// memory back instead of leaving it in the heap between blocks in use.
TEST_F(WorldSetup, MediumBlocksStayMappedAfterABigOneWasFreed)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator keeps a heap of its own";
#endif
    // Other tests' frees would leave room in the heap for the medium block.
    if (!TestSupport::runsInOwnProcess())
        GTEST_SKIP() << "ran alone in a process of its own";
    // Through a volatile pointer, so that the compiler keeps the calls.
    void* (*volatile allocate)(size_t) = std::malloc;
    constexpr size_t BIG = 30 << 20, MEDIUM = 300 << 10;
    size_t mapped = mallinfo2().hblks;
    void* big = allocate(BIG);
    ASSERT_EQ(mallinfo2().hblks, mapped + 1) << "the big block is mapped on its own";
    std::free(big);
    void* medium = allocate(MEDIUM);
    EXPECT_EQ(mallinfo2().hblks, mapped + 1);
    std::free(medium);
    EXPECT_EQ(mallinfo2().hblks, mapped);
}

// What world set-up made for the states goes when the game ends, every
// object of it: the listeners, the spawner, the broadphase and the keeper
// of the drawn poses.
TEST_F(WorldSetup, DestroyingTheStateObjectsReleasesEachOne)
{
    // The world's later tests would find them gone.
    if (!TestSupport::runsInOwnProcess())
        GTEST_SKIP() << "ran alone in a process of its own";
    destroyStateObjects();
    const std::pair<const char*, const void*> objects[] = {
        {"key listener", gKeyListener},         {"mouse listener", gMouseListener},
        {"joystick listener", gJoyStickListener}, {"loader", gLoaderListener},
        {"warm-up", gWarmUpListener},           {"menu state", gMenuListener},
        {"play state", gPlayListener},          {"save state", gSaveListener},
        {"award display", gAchievementsListener}, {"reinforcement spawner", gReinforcementSpawner},
        {"collision broadphase", gCollisionBroadphase}, {"drawn-pose keeper", gDrawnPoses},
    };
    for (const auto& [name, object] : objects)
        EXPECT_EQ(object, nullptr) << "the " << name << " is still there";
}
