#pragma once
// Sounds streamed from the whole sound files that the sound-file cache
// holds; the format is found from the data. A sound without a stream (no
// audio output, a missing or unreadable file) is still a valid object on
// which every operation does nothing.

#include "audio/AudioDevice.h"

#include <memory>
#include <string>

namespace sf {
class Music;
}

class CAudioBase {
public:
    CAudioBase();
    virtual ~CAudioBase();
    CAudioBase(const CAudioBase&) = delete;
    CAudioBase& operator=(const CAudioBase&) = delete;

    // Makes the object's stream from the named sound file.
    virtual void load(const std::string& name) = 0;

    // Plays from the current position; a sound already playing goes on.
    void play(bool repeat);
    // Halts, remembering the position for `resume`.
    void pause();
    void resume();
    // Halts and goes back to the start.
    void stop();
    // Percent, clamped to 0..100.
    void setVolume(int percent);
    int getVolume() const;
    bool isPlaying() const;

protected:
    CAudioDeviceRef device;
    std::unique_ptr<sf::Music> stream; // its data stays in the sound-file cache
    int pausedAt = 0;                  // milliseconds; 0: none

private:
    void start();
};

class CSound : public CAudioBase {
public:
    explicit CSound(const std::string& name);
    ~CSound() override;

    void load(const std::string& name) override;
};
