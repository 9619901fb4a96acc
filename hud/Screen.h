#pragma once
// The overlay over one engine viewport: its layers become one vertex buffer
// that is drawn with one call at the end of the viewport's overlay queue,
// over everything the engine drew before, the menu's documents included.

#include "hud/LayerContainer.h"

#include <OgreMatrix4.h>
#include <OgreRenderOperation.h>
#include <OgreRenderQueueListener.h>
#include <OgreRenderable.h>
#include <OgreVector.h>

namespace Ogre {
class RenderSystem;
class SceneManager;
class Viewport;
} // namespace Ogre

namespace Hud {

class Screen : public LayerContainer, public Ogre::RenderQueueListener, public Ogre::Renderable {
public:
    Screen(Ogre::Viewport* viewport, Atlas* atlas);
    ~Screen() override;

    float horizontalTexelOffset() const override;
    float verticalTexelOffset() const override;
    // Rebuilds what changed (everything after a size change), uploads and
    // draws; draws nothing when there are no vertices.
    void drawFrame() override;
    // Pixels to clip space: (0, 0) is the top-left corner (-1, 1).
    void transformVertices(VertexArray& vertices, std::size_t first, std::size_t end) override;

    void renderQueueStarted(Ogre::uint8 queueGroupId, const Ogre::String& invocation,
                            bool& skipThisInvocation) override;
    // Draws the screen once its viewport's overlay queue is done.
    void renderQueueEnded(Ogre::uint8 queueGroupId, const Ogre::String& invocation,
                          bool& repeatThisInvocation) override;

    // As a renderable, the screen is drawn with the atlas's 2D pass and
    // identity matrices: its vertices are in clip space already.
    const Ogre::MaterialPtr& getMaterial() const override;
    void getRenderOperation(Ogre::RenderOperation& op) override;
    void getWorldTransforms(Ogre::Matrix4* xform) const override;
    Ogre::Real getSquaredViewDepth(const Ogre::Camera* camera) const override;
    const Ogre::LightList& getLights() const override;

    Ogre::RenderOperation renderOp;
    Ogre::SceneManager* sceneManager;
    Ogre::RenderSystem* renderSystem;
    Ogre::Viewport* viewport;
    float width = 0, height = 0; // the pixel size layout maps to clip space
    float invWidth = 0, invHeight = 0;
    // Quarter turns about the view axis (0 to 3); nothing turns the screen
    // yet, since the engine here has viewport orientation compiled out.
    int orientation = 0;
    bool orientationChanged = false;
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
    bool visible = true;
    Ogre::Matrix4 transform = Ogre::Matrix4::IDENTITY;

private:
    void takeViewportSize();
};

} // namespace Hud
