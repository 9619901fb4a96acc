#pragma once
// The music fades of the current track: out to a stop, to a pause or to the
// next track, and back in after a pause.

class CActivity;

void stepMusicStop(CActivity& activity);
void stepMusicPause(CActivity& activity);
void stepMusicNext(CActivity& activity);
void stepMusicResume(CActivity& activity);
