/*
 * Fades the current track by moving the activity's value, a volume in percent, a little per call
 * and passing it on. The fade-outs share fadeDown and act on the track once it finds the value
 * already at 0, while the resume climbs towards gMusicVolume. Setting finished ends the activity.
 */
#include "app/MusicSteps.h"
#include "app/Activity.h"
#include "app/GameTime.h"
#include "audio/Sound.h"
#include "audio/SoundTables.h"

#include <algorithm>

namespace {

// Volumes are whole percent; the fading value is truncated.
void setTrackVolume(float percent)
{
    if (CSound* track = currentMusicTrack())
        track->setVolume(int(percent));
}

// Lowers the value by `rate` per tick; false once it stood at 0 before.
bool fadeDown(CActivity& activity, float rate)
{
    if (activity.value <= 0)
        return false;
    // At rate 2 and gSpeedFactor 1, a value of 3 goes to 1 and is then clamped to 0. That call
    // still returns true, so the stop or pause waits for the next one.
    activity.value = std::max(0.0f, activity.value - rate * gSpeedFactor);
    setTrackVolume(activity.value);
    return true;
}

} // namespace

void stepMusicStop(CActivity& activity)
{
    if (fadeDown(activity, 2))
        return;
    if (CSound* track = currentMusicTrack())
        track->stop();
    gCurrentTrack = -1;
    activity.finished = true;
}

void stepMusicPause(CActivity& activity)
{
    if (fadeDown(activity, 1))
        return;
    if (CSound* track = currentMusicTrack())
        track->pause();
    activity.finished = true;
}

void stepMusicNext(CActivity& activity)
{
    if (fadeDown(activity, 2))
        return;
    if (CSound* track = currentMusicTrack())
        track->stop();
    activity.finished = true;
    nextMusicTrack(true);
}

void stepMusicResume(CActivity& activity)
{
    if (!currentMusicTrack()) {
        activity.finished = true;
        return;
    }
    if (activity.value < gMusicVolume) {
        activity.value += gSpeedFactor;
        // The last rise can pass gMusicVolume, so the volume sent is capped.
        setTrackVolume(std::min(activity.value, float(gMusicVolume)));
        return;
    }
    setTrackVolume(float(gMusicVolume));
    activity.finished = true;
}
