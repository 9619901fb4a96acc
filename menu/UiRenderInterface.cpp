/*
 * Turns menu vertices, images and raw pixels into engine resources and draws them through the
 * fixed-function pipeline. Geometry is compiled once into static buffers together with an optional
 * texture, then drawn as often as needed with a different translation. The handles belong to the
 * caller, who gives them back through the matching release method; a texture has to outlive the
 * drawing of geometry that refers to it. The scissor rectangle and its switch are kept in members,
 * so they can be set in either order.
 */
#include "menu/UiRenderInterface.h"
#include "app/TextConversion.h"

#include <OgreDataStream.h>
#include <OgreHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreTextureManager.h>

#include <cstring>
#include <memory>

// Global rather than a member, so that a new UiRenderInterface goes on counting and does not reuse
// the name of an earlier texture.
int gUiTextureCounter = 1;

namespace {

const char* const UI_GROUP = "Rocket";

// Multiplies the vertex colour by the texel, for colour or for alpha. A vertex alpha of 128 on a
// texel alpha of 128 gives about 64. The two white arguments serve only manual sources and have no
// effect here.
Ogre::LayerBlendModeEx modulateVertexColourWithTexture(Ogre::LayerBlendType type)
{
    Ogre::LayerBlendModeEx mode;
    mode.blendType = type;
    mode.operation = Ogre::LBX_MODULATE;
    mode.source1 = Ogre::LBS_DIFFUSE;
    mode.source2 = Ogre::LBS_TEXTURE;
    mode.colourArg1 = Ogre::ColourValue::White;
    mode.colourArg2 = Ogre::ColourValue::White;
    return mode;
}

// Textures need a render system; without one (a headless engine) there are
// none to be had.
Ogre::TextureManager* textureManager()
{
    if (!Ogre::Root::getSingleton().getRenderSystem())
        return nullptr;
    return Ogre::TextureManager::getSingletonPtr();
}

} // namespace

UiRenderInterface::UiRenderInterface(unsigned windowWidth, unsigned windowHeight)
    : renderSystem(Ogre::Root::getSingleton().getRenderSystem())
    , colourBlendMode(modulateVertexColourWithTexture(Ogre::LBT_COLOUR))
    , alphaBlendMode(modulateVertexColourWithTexture(Ogre::LBT_ALPHA))
    , scissorRight(int(windowWidth))
    , scissorBottom(int(windowHeight))
{
    // Without a texture manager the sampler stays null, which RenderCompiledGeometry checks before
    // using it.
    if (Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr()) {
        sampler = textures->createSampler();
        // Clamping keeps linear filtering at an image's border from mixing in texels of the
        // opposite edge.
        sampler->setAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
        sampler->setFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_POINT);
    }
}

// Handles given out are not tracked, so nothing is released here; callers release theirs while the
// object still exists.
UiRenderInterface::~UiRenderInterface() = default;

UiCompiledGeometry* UiRenderInterface::CompileGeometry(const UiVertex* vertices, int vertexCount,
                                                       const int* indices, int indexCount,
                                                       UiTexture* texture)
{
    // Callers must keep this null away from RenderCompiledGeometry and ReleaseCompiledGeometry,
    // which both read the geometry without a check.
    if (vertexCount <= 0 || indexCount <= 0)
        return nullptr;
    std::unique_ptr<UiCompiledGeometry> geometry(new UiCompiledGeometry);
    Ogre::RenderOperation& operation = geometry->operation;
    operation.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    operation.useIndexes = true;
    geometry->texture = texture;

    // The render operation does not own its vertex and index data. ReleaseCompiledGeometry deletes
    // both, with the OGRE_DELETE that matches OGRE_NEW.
    operation.vertexData = OGRE_NEW Ogre::VertexData();
    operation.vertexData->vertexStart = 0;
    operation.vertexData->vertexCount = size_t(vertexCount);
    operation.indexData = OGRE_NEW Ogre::IndexData();
    operation.indexData->indexStart = 0;
    operation.indexData->indexCount = size_t(indexCount);

    Ogre::VertexDeclaration* declaration = operation.vertexData->vertexDeclaration;
    // The offsets come to 0 for the position, 12 for the colour and 16 for the texture
    // coordinates, 24 bytes in all. Packed below must keep the same order and sizes, or the engine
    // reads the wrong bytes.
    size_t offset = 0;
    declaration->addElement(0, offset, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    offset += Ogre::VertexElement::getTypeSize(Ogre::VET_FLOAT3);
    declaration->addElement(0, offset, Ogre::VET_UBYTE4_NORM, Ogre::VES_DIFFUSE);
    offset += Ogre::VertexElement::getTypeSize(Ogre::VET_UBYTE4_NORM);
    declaration->addElement(0, offset, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);

    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    Ogre::HardwareVertexBufferSharedPtr vertexBuffer = buffers.createVertexBuffer(
        declaration->getVertexSize(0), size_t(vertexCount), Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY,
        false);
    operation.vertexData->vertexBufferBinding->setBinding(0, vertexBuffer);
    struct Packed {
        float x, y, z;
        unsigned char colour[4];
        float u, v;
    };
    static_assert(sizeof(Packed) == 24, "the declaration above is 24 bytes per vertex");
    // The whole buffer is written below, so its former content can be discarded.
    Packed* out = static_cast<Packed*>(vertexBuffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
    for (int i = 0; i < vertexCount; ++i) {
        out[i].x = vertices[i].x;
        out[i].y = vertices[i].y;
        // UiVertex is flat, but the declaration asks for three position components.
        out[i].z = 0;
        // The colour as the engine colour, in the byte order the element
        // type reads.
        Ogre::ColourValue colour(vertices[i].colour[0] / 255.0f, vertices[i].colour[1] / 255.0f,
                                 vertices[i].colour[2] / 255.0f, vertices[i].colour[3] / 255.0f);
        Ogre::RGBA packed = colour.getAsBYTE();
        std::memcpy(out[i].colour, &packed, 4);
        out[i].u = vertices[i].u;
        out[i].v = vertices[i].v;
    }
    // The buffer must be unlocked before it can be drawn from.
    vertexBuffer->unlock();

    Ogre::HardwareIndexBufferSharedPtr indexBuffer = buffers.createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, size_t(indexCount),
        Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, false);
    operation.indexData->indexBuffer = indexBuffer;
    // The indices are copied as they are, which works because int has the 32 bits the index type
    // asks for. The caller's array is not needed afterwards.
    indexBuffer->writeData(0, sizeof(int) * size_t(indexCount), indices, true);
    // From here on the caller owns the geometry; until now the unique_ptr held it.
    return geometry.release();
}

void UiRenderInterface::RenderCompiledGeometry(UiCompiledGeometry* geometry, float translationX,
                                               float translationY)
{
    // Fetched again for each draw, which also refreshes the member that the scissor and texel
    // offset methods use. Drawing requires a render system to exist.
    renderSystem = Ogre::Root::getSingleton().getRenderSystem();
    Ogre::Matrix4 world = Ogre::Matrix4::IDENTITY;
    // The vertices stay in the buffer as compiled; moving a piece of the document only changes
    // this matrix.
    world.setTrans(Ogre::Vector3(translationX, translationY, 0));
    const Ogre::GpuProgramParametersPtr& parameters =
        renderSystem->getFixedFunctionParams(Ogre::TVC_NONE, Ogre::FOG_NONE);
    parameters->setConstant(0, world);
    // The mask limits the update to per-object parameters, here the world matrix just written.
    renderSystem->applyFixedFunctionParams(parameters, Ogre::GPV_PER_OBJECT);

    if (geometry->texture) {
        renderSystem->_setTexture(0, true, geometry->texture->texture);
        if (sampler)
            renderSystem->_setSampler(0, *sampler);
        renderSystem->_setTextureBlendMode(0, colourBlendMode);
        renderSystem->_setTextureBlendMode(0, alphaBlendMode);
    } else {
        // Switches off the texture a previous draw may have left bound, so that plain quads show
        // their vertex colour alone.
        renderSystem->_disableTextureUnit(0);
    }
    renderSystem->_render(geometry->operation);
}

void UiRenderInterface::ReleaseCompiledGeometry(UiCompiledGeometry* geometry)
{
    // Deleting the vertex and index data also drops their references to the hardware buffers. The
    // texture is left alone, since the geometry only borrows it.
    OGRE_DELETE geometry->operation.vertexData;
    OGRE_DELETE geometry->operation.indexData;
    delete geometry;
}

void UiRenderInterface::EnableScissorRegion(bool enable)
{
    // Recorded even without a render system, so that SetScissorRegion sees the current state
    // later.
    scissorEnabled = enable;
    if (!renderSystem)
        return;
    if (enable)
        renderSystem->setScissorTest(true, Ogre::Rect(scissorLeft, scissorTop, scissorRight, scissorBottom));
    else
        renderSystem->setScissorTest(false, Ogre::Rect(0, 0, 800, 600));
}

void UiRenderInterface::SetScissorRegion(int x, int y, int width, int height)
{
    // Kept as edges instead of a size: x 10, y 20, width 100 and height 50 become left 10, top 20,
    // right 110, bottom 70.
    scissorLeft = x;
    scissorTop = y;
    scissorRight = x + width;
    scissorBottom = y + height;
    // While the test is off the rectangle is only remembered; EnableScissorRegion(true) then
    // applies it.
    if (scissorEnabled && renderSystem)
        renderSystem->setScissorTest(true, Ogre::Rect(scissorLeft, scissorTop, scissorRight, scissorBottom));
}

bool UiRenderInterface::LoadTexture(UiTexture*& handle, int& width, int& height,
                                    const std::string& source)
{
    Ogre::TextureManager* textures = textureManager();
    if (!textures)
        return false;
    // An image the manager already knows is reused without loading it again.
    Ogre::TexturePtr texture = textures->getByName(source, UI_GROUP);
    if (!texture) {
        // The engine reports a missing or unreadable image by throwing. That is logged and turned
        // into a false result, so one bad image does not stop the menu.
        try {
            texture = textures->load(source, UI_GROUP, Ogre::TEX_TYPE_2D, 0, 1.0f, Ogre::PF_UNKNOWN, false);
        } catch (const Ogre::Exception& e) {
            Ogre::LogManager::getSingleton().logMessage("Menu image " + source + " cannot be loaded: " +
                                                        e.getDescription());
            texture.reset();
        }
    }
    if (!texture)
        return false;
    // The outputs are written only on success; after a false result they keep the caller's values.
    width = int(texture->getWidth());
    height = int(texture->getHeight());
    // Not marked as generated, so ReleaseTexture leaves the image in the manager, where the next
    // LoadTexture can find it by name.
    handle = new UiTexture{texture, false};
    return true;
}

bool UiRenderInterface::GenerateTexture(UiTexture*& handle, const unsigned char* source, int width,
                                        int height)
{
    Ogre::TextureManager* textures = textureManager();
    if (!textures)
        return false;
    // The stream reads the caller's memory directly and does not free it. The source must
    // therefore hold width * height * 4 bytes and stay valid until loadRawData has returned.
    Ogre::DataStreamPtr stream = std::make_shared<Ogre::MemoryDataStream>(
        const_cast<unsigned char*>(source), size_t(width) * size_t(height) * 4, false);
    const std::string name = toString(gUiTextureCounter);
    // Advanced before the attempt, so a name is not tried again even when making the texture
    // fails.
    gUiTextureCounter += 1;
    Ogre::TexturePtr texture;
    try {
        // On a little-endian machine this format lies in memory as red, green, blue, alpha, the
        // order of the source bytes. The sizes are passed as 16-bit numbers, so neither may exceed
        // 65535.
        texture = textures->loadRawData(name, UI_GROUP, stream, Ogre::ushort(width), Ogre::ushort(height),
                                        Ogre::PF_A8B8G8R8, Ogre::TEX_TYPE_2D, 0, 1.0f, false);
    } catch (const Ogre::Exception& e) {
        Ogre::LogManager::getSingleton().logMessage("Menu texture " + name + " cannot be made: " +
                                                    e.getDescription());
    }
    if (!texture)
        return false;
    handle = new UiTexture{texture, true};
    return true;
}

void UiRenderInterface::ReleaseTexture(UiTexture* texture)
{
    // The manager holds its own reference to a generated texture, so dropping the handle alone
    // would not free it. The manager may already be gone, hence the second check.
    if (texture->generated)
        if (Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr())
            textures->remove(texture->texture);
    delete texture;
}

// The sign is turned round: an engine offset of -0.5 is returned as 0.5. Without a render system
// the result is 0.
float UiRenderInterface::GetHorizontalTexelOffset() const
{
    return renderSystem ? -renderSystem->getHorizontalTexelOffset() : 0.0f;
}

float UiRenderInterface::GetVerticalTexelOffset() const
{
    return renderSystem ? -renderSystem->getVerticalTexelOffset() : 0.0f;
}
