#pragma once
// The game's own engine set-up in a real window, for tests that look at what
// the game draws without running its whole start-up.

#include <OgreImage.h>
#include <OgreVector.h>

#include <functional>
#include <string>

namespace TestSupport {

// A window titled `name`, 800 x 600 unless told otherwise, over the built
// game folder: plug-ins, overlay system, the "Rocket" and "Common"
// locations with the game's archives, the archive type, the sound-file
// cache, the resource-set loader and a profile store opened over a fresh
// scratch file. The engine log goes to build/test-output/<name>-Ogre.log.
void startGameInWindow(const std::string& name, unsigned width = 800, unsigned height = 600);

// startGameInWindow, then the title phase's resource set and the world
// over it, as the game has them once its intro is over.
void startTitleInWindow(const std::string& name, unsigned width = 800, unsigned height = 600);

// A level as the loader builds it (its resource set, the world, the
// build) with the play state registered; the title scene's ambient light is
// set, as it is before any level is played.
void playLevelInWindow(int level);

// Renders `frames` frames of one tick each, pumping the window's messages.
void renderTicks(int frames);

// Renders one more tick and keeps the window's contents as
// build/test-output/<name>.png; returns its path.
std::string screenshot(const std::string& name);

// A written PNG read back for pixel checks.
Ogre::Image loadPicture(const std::string& path);

// The window pixel a point of the world shows at through gCamera.
Ogre::Vector2 onScreen(const Ogre::Vector3& world);

// Mean brightness of the square of side 2 x `half` around a pixel; pixels
// outside the picture are left out.
double brightnessAround(const Ogre::Image& image, const Ogre::Vector2& centre, int half);

// Calls `each` with every pixel of `a` and the same pixel of `b`, two
// pictures of one size.
void forEachPixelPair(const Ogre::Image& a, const Ogre::Image& b,
                      const std::function<void(const Ogre::ColourValue&, const Ogre::ColourValue&)>& each);

// The most by which a channel of `from` lies above the same channel of
// `to`, in levels of 255; 0 or less where none does.
int levelsAbove(const Ogre::ColourValue& from, const Ogre::ColourValue& to);

// Mean colour difference of two pictures of one size over the same square.
double differenceAround(const Ogre::Image& a, const Ogre::Image& b, const Ogre::Vector2& centre, int half);

} // namespace TestSupport
