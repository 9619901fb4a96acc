/*
 * Turns a text description of a texture atlas into fonts, sprites and two materials ready for
 * drawing. The constructor runs the steps in a fixed order: readFile collects pixel rectangles and
 * the texture, convertToTextureCoordinates scales the rectangles by the texture's size, and
 * createMaterials binds the texture for 2D and 3D use. Edges therefore change meaning during
 * construction, from pixels to texture coordinates, while source sizes stay in pixels. Numbers
 * that cannot be used become zero or are clamped, but an atlas without a texture throws.
 */
#include "hud/Atlas.h"

#include <OgreConfigFile.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreStringConverter.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace Hud {

namespace {

// Keys may repeat, which lets one glyph have several kerning lines.
typedef std::multimap<Ogre::String, Ogre::String> Settings;

// Caption text is bytes, so no font needs codes above 255.
const float HIGHEST_CODE = 255.0f;

void logLine(const Ogre::String& text)
{
    Ogre::LogManager::getSingleton().logMessage(text, Ogre::LML_NORMAL);
}

Ogre::String lowerCase(Ogre::String text)
{
    Ogre::StringUtil::toLowerCase(text);
    return text;
}

// Every value but a glyph's ends at its first '#'.
Ogre::String cutComment(const Ogre::String& value)
{
    // Without a '#' find returns npos, and substr then keeps the whole value.
    Ogre::String kept = value.substr(0, value.find('#'));
    Ogre::StringUtil::trim(kept);
    return kept;
}

// The first setting whose key matches `lowerKey` in any case.
const Ogre::String* findSetting(const Settings& settings, const Ogre::String& lowerKey)
{
    // The map is sorted by the key as written, capitals before small letters, so of "File" and
    // "file" the first spelling wins.
    for (const auto& setting : settings)
        if (lowerCase(setting.first) == lowerKey)
            return &setting.second;
    return nullptr;
}

// Integers are read as decimal with an optional sign; the engine's own
// converter would take a leading 0 for octal. Text without digits is 0.
long long decimalValue(const Ogre::String& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    // Overlong numbers come back as the limits of long long, which the callers then clamp to their
    // own narrower range: "99999999999" becomes INT_MAX in decimalInt.
    long long value = std::strtoll(start, &end, 10);
    return end == start ? 0 : value;
}

int decimalInt(const Ogre::String& text)
{
    long long value = decimalValue(text);
    if (value > INT_MAX)
        return INT_MAX;
    return value < INT_MIN ? INT_MIN : int(value);
}

// A negative number is no unsigned value and reads as 0.
unsigned int decimalUnsigned(const Ogre::String& text)
{
    long long value = decimalValue(text);
    if (value < 0)
        return 0;
    return value > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(value);
}

// Infinities and NaNs would reach the vertex positions; they read as 0.
float realValue(const Ogre::String& text)
{
    float value = Ogre::StringConverter::parseReal(text, 0.0f);
    return std::isfinite(value) ? value : 0.0f;
}

Ogre::Vector2 pairValue(const Ogre::String& text)
{
    // Both halves stand or fall together: one infinite or NaN half turns the whole pair into zero.
    Ogre::Vector2 value = Ogre::StringConverter::parseVector2(text, Ogre::Vector2::ZERO);
    if (!std::isfinite(value.x) || !std::isfinite(value.y))
        return Ogre::Vector2::ZERO;
    return value;
}

// The code in a key such as "kerning_65"; false unless only digits follow
// the prefix.
bool codeAfterPrefix(const Ogre::String& lowerKey, const Ogre::String& prefix, unsigned int& code)
{
    // A key shorter than the prefix simply compares unequal here, so the substr below cannot start
    // past its end.
    if (lowerKey.compare(0, prefix.size(), prefix) != 0)
        return false;
    Ogre::String digits = lowerKey.substr(prefix.size());
    // Nine digits give at most 999999999, which fits an unsigned int, so the conversion below
    // cannot overflow.
    if (digits.empty() || digits.size() > 9
        || digits.find_first_not_of("0123456789") != Ogre::String::npos)
        return false;
    code = static_cast<unsigned int>(std::strtoul(digits.c_str(), nullptr, 10));
    return true;
}

Glyph* glyphAt(FontData& font, unsigned int code)
{
    // The cast removes only the const that glyphFor adds; the font itself is writable here. Null
    // means the code lies outside the font's range.
    return const_cast<Glyph*>(font.glyphFor(code));
}

// Reads "first last", truncated toward zero. A range outside the byte codes
// is clamped and a reversed one ignored, both with a log line; a font of
// billions of glyphs would never finish loading.
void readRange(FontData& font, const Ogre::String& value, const Ogre::String& where)
{
    Ogre::Vector2 range = pairValue(cutComment(value));
    // Fractions are dropped before the check, so "-0.5 255.9" gives 0 to 255 without a log line,
    // while "10 300" becomes 10 to 255 with one. The clamping also keeps the casts below defined,
    // as a negative float has no unsigned value.
    float first = std::trunc(range.x);
    float last = std::trunc(range.y);
    float clampedFirst = Ogre::Math::Clamp(first, 0.0f, HIGHEST_CODE);
    float clampedLast = Ogre::Math::Clamp(last, 0.0f, HIGHEST_CODE);
    if (clampedFirst != first || clampedLast != last)
        logLine(where + ": range " + value + " lies outside 0 to 255; clamped");
    if (clampedFirst > clampedLast) {
        logLine(where + ": range " + value + " ends before it starts; ignored");
        // The font keeps the range it had before the call.
        return;
    }
    font.rangeFirst = static_cast<unsigned int>(clampedFirst);
    font.rangeLast = static_cast<unsigned int>(clampedLast);
}

// Value holds left, top, width, height and an optional advance, in pixels. With an offset of (1,
// 0), "10 20 8 12" gives left 11, top 20, right 19 and bottom 32, and advance falls back to the
// width, 8. With fewer than four parts the glyph stays as it was built.
void readGlyph(Glyph& glyph, const Ogre::String& value, const Ogre::Vector2& offset)
{
    Ogre::StringVector parts = Ogre::StringUtil::split(value, " ", 5);
    if (parts.size() < 4)
        return;
    glyph.edgeLeft = realValue(parts[0]) + offset.x;
    glyph.edgeTop = realValue(parts[1]) + offset.y;
    glyph.sourceWidth = realValue(parts[2]);
    glyph.sourceHeight = realValue(parts[3]);
    glyph.edgeRight = glyph.edgeLeft + glyph.sourceWidth;
    glyph.edgeBottom = glyph.edgeTop + glyph.sourceHeight;
    glyph.advance = parts.size() == 5 ? float(decimalInt(parts[4])) : glyph.sourceWidth;
}

// Needs the glyphs already sized, since each key is resolved through glyphAt; codes outside the
// range are skipped.
void readKerningAndOffsets(FontData& font, const Settings& settings)
{
    for (const auto& setting : settings) {
        Ogre::String key = lowerCase(setting.first);
        unsigned int code = 0;
        if (codeAfterPrefix(key, "kerning_", code)) {
            Glyph* glyph = glyphAt(font, code);
            // The key names the right-hand glyph and the value starts with the left-hand code:
            // "kerning_86 65 -2" applies when code 86 follows code 65. Values that do not split
            // into exactly two parts are dropped.
            Ogre::StringVector parts = Ogre::StringUtil::split(cutComment(setting.second), " ", 2);
            if (glyph && parts.size() == 2)
                glyph->kerningPairs.append(
                    KerningPair{decimalUnsigned(parts[0]), float(decimalInt(parts[1]))});
        } else if (codeAfterPrefix(key, "verticaloffset_", code)) {
            if (Glyph* glyph = glyphAt(font, code))
                glyph->verticalOffset = float(decimalInt(cutComment(setting.second)));
        }
    }
}

// The corners run top left, top right, bottom right, bottom left, the same for glyphs and sprites.
void setCorners(Ogre::Vector2 corners[4], float left, float top, float right, float bottom)
{
    corners[0] = Ogre::Vector2(left, top);
    corners[1] = Ogre::Vector2(right, top);
    corners[2] = Ogre::Vector2(right, bottom);
    corners[3] = Ogre::Vector2(left, bottom);
}

// The shared base material of one kind; an existing one (from a script)
// keeps its settings and only gets its programs loaded.
Ogre::MaterialPtr baseMaterial(const Ogre::String& name, Ogre::FilterOptions filter)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    Ogre::MaterialPtr base = materials.getByName(name, Ogre::RGN_AUTODETECT);
    if (base) {
        Ogre::Pass* pass = base->getTechnique(0)->getPass(0);
        if (pass->hasVertexProgram())
            pass->getVertexProgram()->load();
        if (pass->hasFragmentProgram())
            pass->getFragmentProgram()->load();
        return base;
    }
    base = materials.create(name, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = base->getTechnique(0)->getPass(0);
    // With culling off, quads show whichever way they wind. Depth is neither tested nor written,
    // so overlapping quads cover each other in the order they are drawn.
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    pass->setLightingEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    // Clamping keeps samples at the atlas border from wrapping round to the opposite side.
    unit->setTextureAddressingMode(Ogre::TAM_CLAMP);
    unit->setTextureFiltering(filter, filter, filter);
    return base;
}

// "<base>.<texture>", cloned from the base when no such material exists,
// drawing with the atlas texture in its first unit.
Ogre::MaterialPtr atlasMaterial(const Ogre::String& baseName, Ogre::FilterOptions filter,
                                const Ogre::String& textureName)
{
    Ogre::MaterialPtr base = baseMaterial(baseName, filter);
    Ogre::String name = baseName + "." + textureName;
    // A second atlas on the same texture finds the material made for the first and shares it, so a
    // change to that material shows in both.
    Ogre::MaterialPtr material =
        Ogre::MaterialManager::getSingleton().getByName(name, Ogre::RGN_AUTODETECT);
    if (!material)
        material = base->clone(name);
    // A scripted material may have no texture unit, in which case one is added.
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    Ogre::TextureUnitState* unit = pass->getNumTextureUnitStates() > 0
                                       ? pass->getTextureUnitState(0)
                                       : pass->createTextureUnitState();
    unit->setTextureName(textureName, Ogre::TEX_TYPE_2D);
    return material;
}

} // namespace

Ogre::ColourValue makeColour(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    const float scale = 1.0f / 255.0f;
    return Ogre::ColourValue(r * scale, g * scale, b * scale, a * scale);
}

Ogre::ColourValue makeWebColour(unsigned int rgb, float alpha)
{
    // The bytes are red, green, blue from the top: 0xFF8000 gives 255, 128, 0, or about 1.0, 0.5,
    // 0.0. The 255 is only a placeholder, since the caller's alpha replaces it, unclamped.
    Ogre::ColourValue colour = makeColour((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255);
    colour.a = alpha;
    return colour;
}

const Glyph* FontData::glyphFor(unsigned int code) const
{
    // The lower bound has to be tested first, because the unsigned subtraction would wrap for a
    // smaller code. In a font starting at 32, code 65 is glyph 33. The size test covers a font
    // whose glyphs are not yet allocated.
    if (code < rangeFirst || code > rangeLast || code - rangeFirst >= glyphs.size())
        return nullptr;
    return &glyphs[code - rangeFirst];
}

// A kerning amount replaces the letter spacing and is not added to it: with a spacing of 1 and a
// pair of -2 the result is -2. A pair of 0 counts as no pair, and the first match decides.
float FontData::kerningValue(const Glyph& glyph, unsigned int previousCode) const
{
    for (const KerningPair& pair : glyph.kerningPairs)
        if (pair.leftCode == previousCode)
            return pair.amount != 0.0f ? pair.amount : letterSpacing;
    return letterSpacing;
}

Atlas::Atlas(const Ogre::String& fileName, const Ogre::String& group)
{
    // White is the fallback for any slot that the assignments below do not cover.
    for (Ogre::ColourValue& colour : markupColours)
        colour = Ogre::ColourValue::White;
    markupColours[0] = makeColour(255, 255, 255, 255);
    markupColours[1] = makeColour(0, 0, 0, 255);
    markupColours[2] = makeColour(204, 204, 204, 255);
    markupColours[3] = makeColour(254, 220, 129, 255);
    markupColours[4] = makeColour(254, 138, 129, 255);
    markupColours[5] = makeColour(123, 236, 110, 255);
    markupColours[6] = makeColour(44, 192, 171, 255);
    markupColours[7] = makeColour(199, 93, 142, 255);
    markupColours[8] = makeColour(254, 254, 254, 255);
    markupColours[9] = makeColour(13, 13, 13, 255);

    readFile(fileName, group);
    // Checked before the next two calls, since the conversion needs the inverse sizes that
    // readTexture sets and the materials need the texture's name.
    if (!atlasTexture)
        OGRE_EXCEPT(Ogre::Exception::ERR_ITEM_NOT_FOUND,
                    "HUD atlas " + fileName + " names no texture", "Hud::Atlas::Atlas");
    convertToTextureCoordinates();
    createMaterials();
}

Atlas::~Atlas()
{
    // The raw pass pointers belong to the materials, so they are cleared before the references to
    // those go.
    pass2D = pass3D = nullptr;
    material2D.reset();
    material3D.reset();
    atlasTexture.reset();
}

const FontData* Atlas::font(unsigned int index) const
{
    auto found = fonts.find(index);
    return found == fonts.end() ? nullptr : &found->second;
}

const Sprite* Atlas::sprite(const Ogre::String& name) const
{
    auto found = spritesByName.find(name);
    return found == spritesByName.end() ? nullptr : &found->second;
}

void Atlas::setMarkupColour(int index, const Ogre::ColourValue& colour)
{
    if (index >= 0 && index < MARKUP_COLOUR_COUNT)
        markupColours[index] = colour;
}

void Atlas::readFile(const Ogre::String& fileName, const Ogre::String& group)
{
    Ogre::ConfigFile file;
    // A space separates key from value, so "glyph_65 10 20 8 12" has the key "glyph_65" and the
    // rest as its value.
    file.load(fileName, group, " ", true);
    // Sections arrive sorted by name, not in file order, so fonts can come before the texture. The
    // font and sprite readers must therefore stay in pixels and not use the texture's size.
    for (const auto& section : file.getSettingsBySection()) {
        Ogre::String name = lowerCase(section.first);
        if (name == "texture")
            readTexture(section.second, group);
        else if (Ogre::StringUtil::startsWith(name, "font.", false))
            readFont(fileName, section.first, section.second);
        else if (name == "sprites")
            readSprites(section.second);
    }
}

void Atlas::readTexture(const Settings& settings, const Ogre::String& group)
{
    const Ogre::String* file = findSetting(settings, "file");
    if (!file)
        return;
    // A value may name its own group after a '~'; otherwise the atlas's.
    Ogre::String value = cutComment(*file);
    // After this the value holds a '~' in either case: "hud.png" in group "Game" becomes
    // "hud.png~Game", and one split serves both forms.
    if (value.find('~') == Ogre::String::npos)
        value += "~" + group;
    std::size_t tilde = value.find('~');
    Ogre::String name = value.substr(0, tilde);
    Ogre::String textureGroup = value.substr(tilde + 1);
    Ogre::StringUtil::trim(name);
    Ogre::StringUtil::trim(textureGroup);
    if (name.empty())
        return;

    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    // A texture already known under this name and group is reused instead of loaded again.
    atlasTexture = textures.getByName(name, textureGroup);
    if (!atlasTexture)
        atlasTexture = textures.load(name, textureGroup, Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f,
                                     Ogre::PF_UNKNOWN, false);
    invTextureWidth = 1.0f / float(atlasTexture->getWidth());
    invTextureHeight = 1.0f / float(atlasTexture->getHeight());

    if (const Ogre::String* white = findSetting(settings, "whitepixel")) {
        Ogre::Vector2 pixel = pairValue(cutComment(*white));
        // Scaled here at once, as the later conversion covers only glyphs and sprites: pixel 256
        // in a texture 512 wide becomes 0.5.
        whitePixelUv = Ogre::Vector2(pixel.x * invTextureWidth, pixel.y * invTextureHeight);
    }
}

void Atlas::readFont(const Ogre::String& fileName, const Ogre::String& sectionName,
                     const Settings& settings)
{
    // Skips the five characters of "font.", so "Font.14" is font 14. A name without digits there
    // gives index 0, and a later section with the same index replaces the earlier font.
    unsigned int index = decimalUnsigned(sectionName.substr(5));

    FontData font;
    Ogre::Vector2 offset = Ogre::Vector2::ZERO;
    // One shift for the whole font, needed before any glyph is read because readGlyph adds it to
    // the edges.
    if (const Ogre::String* value = findSetting(settings, "offset"))
        offset = pairValue(cutComment(*value));
    if (const Ogre::String* value = findSetting(settings, "lineheight"))
        font.lineHeight = realValue(cutComment(*value));
    if (const Ogre::String* value = findSetting(settings, "spacelength"))
        font.spaceLength = realValue(cutComment(*value));
    if (const Ogre::String* value = findSetting(settings, "baseline"))
        font.baseline = realValue(cutComment(*value));
    if (const Ogre::String* value = findSetting(settings, "monowidth"))
        font.monoWidth = realValue(cutComment(*value));
    if (const Ogre::String* value = findSetting(settings, "range"))
        readRange(font, *value, fileName + " [" + sectionName + "]");
    if (const Ogre::String* value = findSetting(settings, "letterspacing"))
        font.letterSpacing = realValue(cutComment(*value));

    // Both ends count, so 32 to 126 makes 95 glyphs. A code without a glyph line keeps a default
    // glyph, so glyphFor returns that and not null.
    font.glyphs.resize(font.rangeLast - font.rangeFirst + 1);
    for (unsigned int code = font.rangeFirst; code <= font.rangeLast; ++code) {
        // Glyph keys are matched exactly, in lower case, and keep any '#'.
        auto found = settings.find("glyph_" + std::to_string(code));
        if (found != settings.end())
            readGlyph(font.glyphs[code - font.rangeFirst], found->second, offset);
    }
    readKerningAndOffsets(font, settings);
    fonts[index] = std::move(font);
}

void Atlas::readSprites(const Settings& settings)
{
    for (const auto& setting : settings) {
        // A sprite line needs exactly four numbers, left, top, width and height; others are
        // skipped without a log line.
        Ogre::StringVector parts = Ogre::StringUtil::split(cutComment(setting.second), " ", 4);
        if (parts.size() != 4)
            continue;
        Sprite sprite;
        sprite.edgeLeft = float(decimalUnsigned(parts[0]));
        sprite.edgeTop = float(decimalUnsigned(parts[1]));
        sprite.sourceWidth = float(decimalUnsigned(parts[2]));
        sprite.sourceHeight = float(decimalUnsigned(parts[3]));
        // Names are stored as written, case included. The right and bottom edges are still unset
        // and are filled in by convertToTextureCoordinates.
        spritesByName[setting.first] = sprite;
    }
}

// Must run exactly once, after the whole file is read: it overwrites the edges in place, so a
// second run would scale them again.
void Atlas::convertToTextureCoordinates()
{
    Ogre::RenderSystem* renderSystem = Ogre::Root::getSingleton().getRenderSystem();
    // Some render systems place texels off pixel centres and report the shift here; others report
    // 0. With -0.5, a glyph from 11 to 19 is sampled from 11.5 to 18.5, which is then divided by
    // the texture's width.
    float tx = renderSystem ? renderSystem->getHorizontalTexelOffset() : 0.0f;
    float ty = renderSystem ? renderSystem->getVerticalTexelOffset() : 0.0f;
    for (auto& entry : fonts) {
        for (Glyph& glyph : entry.second.glyphs) {
            glyph.edgeLeft = (glyph.edgeLeft - tx) * invTextureWidth;
            glyph.edgeTop = (glyph.edgeTop - ty) * invTextureHeight;
            glyph.edgeRight = (glyph.edgeRight + tx) * invTextureWidth;
            glyph.edgeBottom = (glyph.edgeBottom + ty) * invTextureHeight;
            setCorners(glyph.cornerUvs, glyph.edgeLeft, glyph.edgeTop, glyph.edgeRight,
                       glyph.edgeBottom);
            glyph.quadWidth = glyph.sourceWidth;
            glyph.quadHeight = glyph.sourceHeight;
        }
    }
    for (auto& entry : spritesByName) {
        Sprite& sprite = entry.second;
        // Right and bottom come first because they need left and top still in pixels. For left 64
        // and width 32 in a texture 256 wide, right is 96 / 256 = 0.375, and only then does left
        // become 0.25.
        sprite.edgeRight = (sprite.edgeLeft + sprite.sourceWidth) * invTextureWidth;
        sprite.edgeBottom = (sprite.edgeTop + sprite.sourceHeight) * invTextureHeight;
        sprite.edgeLeft *= invTextureWidth;
        sprite.edgeTop *= invTextureHeight;
        setCorners(sprite.cornerUvs, sprite.edgeLeft, sprite.edgeTop, sprite.edgeRight,
                   sprite.edgeBottom);
    }
}

void Atlas::createMaterials()
{
    const Ogre::String& textureName = atlasTexture->getName();
    // The 2D material samples without filtering, which keeps texels sharp when drawn at their own
    // size, while the 3D one filters for surfaces seen at an angle. The pass pointers are borrowed
    // and stay valid only while the materials do.
    material2D = atlasMaterial("Hud2D", Ogre::FO_NONE, textureName);
    pass2D = material2D->getTechnique(0)->getPass(0);
    material3D = atlasMaterial("Hud3D", Ogre::FO_ANISOTROPIC, textureName);
    pass3D = material3D->getTechnique(0)->getPass(0);
}

} // namespace Hud
