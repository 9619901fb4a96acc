#include "audio/AudioDevice.h"

#include <AL/alc.h>
#include <OgreLogManager.h>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Err.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

// The audio library opens its output with the first audio object made and
// closes it with the last one gone; this object keeps it open between.
class CAudioDevice {
    sf::SoundBuffer keeper;
};

CAudioDeviceRef gAudioDevice;

namespace {

// The sound libraries report a missing sound card on standard error, line
// after line; the game reports it once in its own log instead.
class CQuietStandardError {
public:
    CQuietStandardError()
    {
        std::fflush(stderr);
        saved = ::dup(STDERR_FILENO);
        int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (devNull >= 0) {
            ::dup2(devNull, STDERR_FILENO);
            ::close(devNull);
        }
    }
    ~CQuietStandardError()
    {
        std::fflush(stderr);
        if (saved >= 0) {
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
    }

private:
    int saved;
};

} // namespace

bool openAudioDevice()
{
    gAudioDevice.reset();
    // The audio library's own complaints (undecodable data and the like)
    // are not the player's business.
    sf::err().rdbuf(nullptr);
    {
        // The library opens the default output itself; without one it makes
        // no context, and the keeper is dropped again.
        CQuietStandardError quiet;
        gAudioDevice = std::make_shared<CAudioDevice>();
        if (!alcGetCurrentContext())
            gAudioDevice.reset();
    }
    if (!gAudioDevice)
        Ogre::LogManager::getSingleton().logMessage(
            "Failed to initialize sound, AudiereDevice creation failed.", Ogre::LML_NORMAL);
    return gAudioDevice != nullptr;
}

CAudioDeviceRef sharedAudioDevice()
{
    return gAudioDevice;
}

void releaseAudioDevice()
{
    gAudioDevice.reset();
}
