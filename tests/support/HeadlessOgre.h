#pragma once
// A real OGRE without a render system: scene nodes, entities, manual meshes
// and bounding boxes all work, nothing is drawn. Game logic is driven frame
// by frame through the root's own listener dispatch, so the deferred
// add/remove of frame listeners behaves exactly as in the running game.

#include <OgreLog.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// The process-wide headless engine; created on first use, kept to the end.
Ogre::Root& headlessRoot();

// A scene manager of the game's type, made once per process.
Ogre::SceneManager* headlessSceneManager();

// Fires one whole frame (started, rendering queued, ended) on the root with
// the time that gives `speedFactor` ticks of 1/60 second.
void stepFrame(float speedFactor = 1.0f);
// The same frame, calling `whileDrawn` where a window would be drawn: after
// every listener's frame start, before the frame's drawing is queued.
void stepFrame(float speedFactor, const std::function<void()>& whileDrawn);
void stepFrames(int frames, float speedFactor = 1.0f);

// Collects every line written to the engine log while it exists.
class LogCapture : public Ogre::LogListener {
public:
    LogCapture();
    ~LogCapture() override;
    void messageLogged(const Ogre::String& message, Ogre::LogMessageLevel lml,
                       bool maskDebug, const Ogre::String& logName,
                       bool& skipThisMessage) override;
    // Number of captured lines that contain `text`.
    int count(const std::string& text) const;
    bool contains(const std::string& text) const { return count(text) > 0; }
    const std::vector<std::string>& lines() const { return captured; }
    void clear() { captured.clear(); }

private:
    std::vector<std::string> captured;
};

// Base fixture of the headless tests: makes sure the engine exists.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { headlessRoot(); }
};

} // namespace TestSupport
