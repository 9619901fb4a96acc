#pragma once
// The HUD overlay on the headless engine. Without a render system the engine
// cannot load textures, so an atlas's texture is declared beforehand with
// its real size, which is all the atlas reads from it; everything else
// (config reader, materials, vertex buffers) is the engine's own.

#include "app/World.h"
#include "hud/Atlas.h"
#include "hud/Layer.h"
#include "hud/LayerContainer.h"
#include "hud/Manager.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/TestPaths.h"

#include <OgreHardwareVertexBuffer.h>
#include <OgreImage.h>
#include <OgreRenderOperation.h>
#include <OgreResourceGroupManager.h>
#include <OgreTextureManager.h>

#include <cstring>
#include <string>
#include <vector>

namespace HudTest {

const char* const FIXTURE_GROUP = "HudFixtures";

inline void ensureTextureManager()
{
    TestSupport::headlessRoot();
    if (!Ogre::TextureManager::getSingletonPtr())
        new Ogre::DefaultTextureManager();
}

// A global-pool group over one folder, as the game makes its groups.
inline void addFolderGroup(const std::string& group, const std::string& folder)
{
    TestSupport::headlessRoot(); // a test may come here first in its process
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (groups.resourceGroupExists(group))
        return;
    groups.createResourceGroup(group, true);
    groups.addResourceLocation(folder, "FileSystem", group, false);
    groups.initialiseResourceGroup(group);
}

inline void declareTexture(const std::string& name, const std::string& group, unsigned int width,
                           unsigned int height)
{
    ensureTextureManager();
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (textures.getByName(name, group))
        return;
    Ogre::TexturePtr texture = std::static_pointer_cast<Ogre::Texture>(textures.create(name, group));
    texture->setWidth(width);
    texture->setHeight(height);
}

// Folders of scratch atlases written by a test share one group.
inline void useFixtureGroup()
{
    addFolderGroup(FIXTURE_GROUP, TestSupport::testSourceDir() + "/fixtures/hud");
}

// The game's atlas from build/game/res_hud through the HUD manager, as
// world set-up loads it; its texture declared at the size hud.png has.
inline Hud::Atlas* loadGameAtlas()
{
    addFolderGroup("Common", TestSupport::gameDir() + "/res_hud");
    Ogre::Image picture;
    picture.load("hud.png", "Common");
    declareTexture("hud.png", "Common", picture.getWidth(), picture.getHeight());
    if (!Hud::Manager::getSingletonPtr())
        OGRE_NEW Hud::Manager();
    return Hud::Manager::getSingleton().loadAtlas("hud", Ogre::RGN_DEFAULT);
}

// A layer container that is no screen: its layers, batches and vertex
// buffer are the overlay's own, it maps nothing and draws by uploading.
class CPlainContainer : public Hud::LayerContainer {
public:
    explicit CPlainContainer(Hud::Atlas* atlas) : LayerContainer(atlas, &operation)
    {
        createVertexBuffer(32);
    }
    void drawFrame() override { uploadVertices(false); }

    // What the last upload left in the vertex buffer.
    std::vector<Hud::Vertex> uploaded() const
    {
        std::size_t count = operation.vertexData->vertexCount;
        std::vector<Hud::Vertex> out(count);
        if (count > 0) {
            const void* data = vertexBuffer->lock(0, count * sizeof(Hud::Vertex),
                                                  Ogre::HardwareBuffer::HBL_READ_ONLY);
            std::memcpy(out.data(), data, count * sizeof(Hud::Vertex));
            vertexBuffer->unlock();
        }
        return out;
    }

    Ogre::RenderOperation operation;
};

// The HUD's captions on a layer of their own (the headless world has no
// screen to put them on), made once for the process.
inline void ensureHudCaptions()
{
    static CPlainContainer* container = nullptr;
    if (container)
        return;
    container = new CPlainContainer(loadGameAtlas());
    gHudLayer = container->createLayer(0);
    gScoreCaption = gHudLayer->createCaption(14, 10, 10, "");
    gLivesCaption = gHudLayer->createCaption(14, 10, 30, "");
}

// A quad as the overlay emits it: bottom-left, top-right, top-left, ...
struct CQuad {
    float left, top, right, bottom;
};

inline std::vector<CQuad> quadsOf(const Hud::VertexArray& vertices)
{
    std::vector<CQuad> quads;
    for (std::size_t i = 0; i + 6 <= vertices.size; i += 6)
        quads.push_back(CQuad{vertices[i + 2].position.x, vertices[i + 2].position.y,
                              vertices[i + 1].position.x, vertices[i].position.y});
    return quads;
}

} // namespace HudTest
