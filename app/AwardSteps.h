#pragma once
// The per-frame steps of the award events: the level timer that the time
// awards read, the sweep that checks the awards at a level's end, and one
// step of the award display.

class CActivity;

void stepLevelTimer(CActivity& activity);
// One award check a frame; then the display is started.
void stepAwardSweep(CActivity& activity);
void stepAwardDisplay(CActivity& activity);
