#pragma once
// The per-frame steps of the level intro and of the formation placement,
// and the end of the game on its last level.

class CActivity;

constexpr int FINAL_LEVEL = 50;

// The game ends through the game-over sequence; no more input is honoured.
extern bool gGameOverPending;

// The quadratic ease-in-out of a distance c, for u from 0 (0) to 2 (c).
float easeInOut(float u, float c);

// Set-up of ACT_PLACE_FORMATION: a level parameter is the level that an
// in-place advance goes on to; without one the current level is placed.
void setUpPlaceFormation(CActivity& activity, const int* level);

// Set-up of ACT_LEVEL_INTRO: the intro's sound, the sweep from its start.
void setUpLevelIntro(CActivity& activity);

// One frame of ACT_LEVEL_INTRO: the camera sweep, then play begins.
void stepLevelIntro(CActivity& activity);

// One frame of ACT_PLACE_FORMATION: one formation entry goes into its cell.
void stepPlaceFormation(CActivity& activity);

// Arriving at the last level completes the game: it ends through the
// game-over sequence (hiscore, profile reset, hiscore page, title).
void finishGame();
