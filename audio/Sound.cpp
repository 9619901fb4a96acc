/*
 * Each object here wraps one streamed sound, reading bytes that gResourceCache holds. Construction
 * takes a reference to the shared output and then loads, and playback calls go to the stream or do
 * nothing without one. A pause records its position in pausedAt, which resume seeks to and stop
 * clears.
 */
#include "audio/Sound.h"
#include "app/Application.h"
#include "resources/ResourceCache.h"

#include <SFML/Audio/Music.hpp>

#include <algorithm>

CAudioBase::CAudioBase()
    : device(sharedAudioDevice())
{
}

CAudioBase::~CAudioBase()
{
    // The stream goes before the device reference, since dropping the last reference closes the
    // output it plays on.
    stream.reset();
    device.reset();
}

void CAudioBase::play(bool repeat)
{
    if (!stream)
        return;
    stream->setLoop(repeat);
    start();
}

// The stream library restarts a playing stream on play, and a stream that
// ran to its end stays silent until it is rewound.
void CAudioBase::start()
{
    sf::SoundSource::Status status = stream->getStatus();
    if (status == sf::SoundSource::Playing)
        return;
    if (status == sf::SoundSource::Stopped)
        stream->stop();
    stream->play();
}

void CAudioBase::pause()
{
    if (!stream)
        return;
    pausedAt = stream->getPlayingOffset().asMilliseconds();
    stream->pause();
}

void CAudioBase::resume()
{
    if (!stream)
        return;
    if (pausedAt != 0) {
        stream->setPlayingOffset(sf::milliseconds(pausedAt));
        pausedAt = 0;
    }
    start();
}

void CAudioBase::stop()
{
    if (!stream)
        return;
    stream->stop();
    pausedAt = 0;
}

void CAudioBase::setVolume(int percent)
{
    if (stream)
        stream->setVolume(float(std::clamp(percent, 0, 100)));
}

int CAudioBase::getVolume() const
{
    // Adding a half rounds to the nearest percent, so 89.9 reads as 90.
    return stream ? int(stream->getVolume() + 0.5f) : 0;
}

bool CAudioBase::isPlaying() const
{
    return stream && stream->getStatus() == sf::SoundSource::Playing;
}

// ---------------------------------------------------------------------------

CSound::CSound(const std::string& name)
{
    load(name);
}

CSound::~CSound()
{
    stream.reset();
}

void CSound::load(const std::string& name)
{
    const unsigned char* bytes = nullptr;
    int size = 0;
    gResourceCache->get(name, bytes, size);
    std::unique_ptr<sf::Music> made;
    // The stream reads these bytes while it plays, so they must outlive it.
    if (device && size > 0) {
        made = std::make_unique<sf::Music>();
        if (!made->openFromMemory(bytes, size_t(size)))
            made.reset();
    }
    // Assigned after a failure too, so no earlier stream stays behind.
    stream = std::move(made);
}
