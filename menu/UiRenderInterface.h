#pragma once
// Draws the menu documents with OGRE's render system: every piece of
// document geometry is compiled once into static hardware buffers and then
// drawn with a translation, fixed-function, inside the overlay render queue.

#include <OgreBlendMode.h>
#include <OgreRenderOperation.h>
#include <OgreTexture.h>
#include <OgreTextureUnitState.h>

#include <string>

namespace Ogre {
class RenderSystem;
} // namespace Ogre

// One vertex as the document layout produces it: pixels from the window's
// top left, colour bytes red, green, blue, alpha, texture coordinates.
struct UiVertex {
    float x, y;
    unsigned char colour[4];
    float u, v;
};

// A texture handle of the menu: an image of the folder "res_rocket/", or a
// sheet the menu made itself (font glyphs).
struct UiTexture {
    Ogre::TexturePtr texture;
    bool generated = false;
};

struct UiCompiledGeometry {
    Ogre::RenderOperation operation;
    UiTexture* texture = nullptr; // not owned
};

// Number in the name of the next generated texture; never reset.
extern int gUiTextureCounter;

class UiRenderInterface {
public:
    UiRenderInterface(unsigned windowWidth, unsigned windowHeight);
    ~UiRenderInterface();
    UiRenderInterface(const UiRenderInterface&) = delete;
    UiRenderInterface& operator=(const UiRenderInterface&) = delete;

    // Null for empty geometry (the engine refuses empty buffers).
    UiCompiledGeometry* CompileGeometry(const UiVertex* vertices, int vertexCount,
                                        const int* indices, int indexCount, UiTexture* texture);
    void RenderCompiledGeometry(UiCompiledGeometry* geometry, float translationX, float translationY);
    void ReleaseCompiledGeometry(UiCompiledGeometry* geometry);

    void EnableScissorRegion(bool enable);
    void SetScissorRegion(int x, int y, int width, int height);

    // An image of the group "Rocket" by name; false when it is neither
    // known nor loadable.
    bool LoadTexture(UiTexture*& handle, int& width, int& height, const std::string& source);
    // A texture from RGBA bytes, named from gUiTextureCounter.
    bool GenerateTexture(UiTexture*& handle, const unsigned char* source, int width, int height);
    // Drops the handle; a generated texture also leaves the texture manager,
    // so that menu visits do not pile glyph sheets up.
    void ReleaseTexture(UiTexture* texture);

    float GetHorizontalTexelOffset() const;
    float GetVerticalTexelOffset() const;

    Ogre::RenderSystem* renderSystem;
    Ogre::LayerBlendModeEx colourBlendMode;
    Ogre::LayerBlendModeEx alphaBlendMode;
    // Clamped, linearly filtered sampling of texture unit 0. The GL render
    // system keeps sampling state with each texture, so it is applied again
    // after every bind.
    Ogre::SamplerPtr sampler;
    bool scissorEnabled = false;
    int scissorLeft = 0, scissorTop = 0;
    int scissorRight, scissorBottom;
};
