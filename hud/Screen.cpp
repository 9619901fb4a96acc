/*
 * Hooks an overlay's layers into Ogre's rendering. The constructor registers the screen as a
 * render queue listener; renderQueueEnded() then calls drawFrame(), which rebuilds and uploads
 * vertices and injects the screen itself as a renderable. Ogre fetches the buffer through
 * getRenderOperation(). Elements lay out in pixels, and transformVertices() turns those into clip
 * space with the inverse sizes that takeViewportSize() keeps, so these must be current before any
 * upload.
 */
#include "hud/Screen.h"

#include "hud/Atlas.h"

#include <OgreCamera.h>
#include <OgreMaterial.h>
#include <OgreQuaternion.h>
#include <OgreRenderQueue.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreVertexIndexData.h>
#include <OgreViewport.h>

#include <utility>

namespace Hud {

Screen::Screen(Ogre::Viewport* viewport, Atlas* atlas)
    : LayerContainer(atlas, &renderOp),
      sceneManager(viewport->getCamera()->getSceneManager()),
      renderSystem(Ogre::Root::getSingleton().getRenderSystem()),
      viewport(viewport)
{
    takeViewportSize();
    setUseIdentityProjection(true);
    setUseIdentityView(true);
    // The pass is set straight on the render system, so its material must be
    // loaded up front.
    atlas->material2D->load();
    sceneManager->addRenderQueueListener(this);
    createVertexBuffer(INITIAL_QUADS);
}

// The scene manager holds a plain pointer to this listener and would go on calling a destroyed
// screen.
Screen::~Screen()
{
    sceneManager->removeRenderQueueListener(this);
}

void Screen::takeViewportSize()
{
    width = float(viewport->getActualWidth());
    height = float(viewport->getActualHeight());
    invWidth = 1.0f / width;
    invHeight = 1.0f / height;
}

float Screen::horizontalTexelOffset() const
{
    return renderSystem ? renderSystem->getHorizontalTexelOffset() : 0.0f;
}

float Screen::verticalTexelOffset() const
{
    return renderSystem ? renderSystem->getVerticalTexelOffset() : 0.0f;
}

void Screen::renderQueueStarted(Ogre::uint8, const Ogre::String&, bool&) {}

void Screen::renderQueueEnded(Ogre::uint8 queueGroupId, const Ogre::String&, bool&)
{
    // One scene manager can serve several viewports, so the queue's end counts only while this
    // screen's own viewport is being rendered.
    if (renderSystem && renderSystem->_getViewport() == viewport
        && queueGroupId == Ogre::RENDER_QUEUE_OVERLAY && visible && !layers.empty())
        drawFrame();
}

void Screen::drawFrame()
{
    bool force = false;
    if (width != float(viewport->getActualWidth()) || height != float(viewport->getActualHeight())
        || orientationChanged) {
        takeViewportSize();
        if (orientation == 1 || orientation == 3) {
            std::swap(width, height);
            std::swap(invWidth, invHeight);
        }
        orientationChanged = false;
        Ogre::Quaternion rotation = Ogre::Quaternion::IDENTITY;
        if (orientation >= 1 && orientation <= 3)
            rotation = Ogre::Quaternion(Ogre::Degree(90.0f * float(orientation)), Ogre::Vector3::UNIT_Z);
        transform.makeTransform(Ogre::Vector3::ZERO, scale, rotation);
        // Vertices built earlier were mapped with the old size or turn, so even elements that did
        // not change must be rebuilt.
        force = true;
    }
    uploadVertices(force);
    if (renderOp.vertexData->vertexCount > 0)
        sceneManager->_injectRenderWithPass(atlas->pass2D, this, false);
}

// Maps the range from `first` up to but not including `end` in place, so each vertex may pass
// through once only. In an 800 by 600 viewport, pixel (400, 600) becomes x = 0.5 * 2 - 1 = 0 and y
// = 1 * -2 + 1 = -1, the middle of the bottom edge.
void Screen::transformVertices(VertexArray& vertices, std::size_t first, std::size_t end)
{
    for (std::size_t i = first; i < end; ++i) {
        Ogre::Vector3& p = vertices[i].position;
        p.x = p.x * invWidth * 2.0f - 1.0f;
        p.y = p.y * invHeight * -2.0f + 1.0f;
    }
    if (transform == Ogre::Matrix4::IDENTITY)
        return;
    for (std::size_t i = first; i < end; ++i)
        vertices[i].position = transform * vertices[i].position;
}

const Ogre::MaterialPtr& Screen::getMaterial() const
{
    return atlas->material2D;
}

void Screen::getRenderOperation(Ogre::RenderOperation& op)
{
    op = renderOp;
}

void Screen::getWorldTransforms(Ogre::Matrix4* xform) const
{
    *xform = Ogre::Matrix4::IDENTITY;
}

Ogre::Real Screen::getSquaredViewDepth(const Ogre::Camera*) const
{
    return 0.0f;
}

const Ogre::LightList& Screen::getLights() const
{
    static const Ogre::LightList noLights;
    return noLights;
}

} // namespace Hud
