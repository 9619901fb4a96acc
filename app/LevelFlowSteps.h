#pragma once
// The per-frame steps that carry a level from its start to its end: the
// intro, the formation placement, the in-place advance, the completion
// after a boss (beating the last one wins the game), game over and the
// saving indicator.

class CActivity;

// The game ends through the game-over sequence; no more input is honoured.
extern bool gGameOverPending;
// The game has ended and its hiscore has not been sent yet.
extern bool gHiscoreOwed;

// The quadratic ease-in-out of a distance c, for u from 0 (0) to 2 (c).
float easeInOut(float u, float c);

// The quadratic arrival of a distance c, for d from 0 (0) to 1 (c).
float arrive(float d, float c);

// Set-up of ACT_PLACE_FORMATION: a level parameter is the level that an
// in-place advance goes on to; without one the current level is placed.
void setUpPlaceFormation(CActivity& activity, const int* level);

// Set-up of ACT_LEVEL_INTRO: the intro's sound, the sweep from its start.
void setUpLevelIntro(CActivity& activity);

// One frame of ACT_LEVEL_INTRO: the camera sweep, then play begins.
void stepLevelIntro(CActivity& activity);

// One frame of ACT_PLACE_FORMATION: one formation entry goes into its cell.
void stepPlaceFormation(CActivity& activity);

// One frame of ACT_ADVANCE: the camera scrolls two sections on, and on
// arrival the next level begins in place.
void stepAdvance(CActivity& activity);

// One frame of ACT_LEVEL_COMPLETE: the ship's exit flight under the "area
// completed" plane, then the fade to the next level's build.
void stepLevelComplete(CActivity& activity);

// Set-up of ACT_GAME_OVER, lost or (with `won` true) won: input is cut,
// and the selected profile is written as a new game at once.
void setUpGameOver(CActivity& activity, const bool* won);

// One frame of ACT_GAME_OVER: the picture and a pause (a lost game only),
// then the game's results go to the profile and the hiscore table and the
// fade to the title starts.
void stepGameOver(CActivity& activity);

// Takes the game-over picture down when it is up.
void hideGameOverPicture();
// Puts the game-over picture, while it is up, in the middle of the window
// as gHalfWidth and gHalfHeight give it.
void placeGameOverPicture();

// For the program's end: when a game has ended but its game over was cut
// short before it sent the hiscore (the window closed while "GAME OVER"
// showed), that game's results are committed to the working record and its
// hiscore is sent now. The file already holds the new game.
void submitOwedHiscore();

// One frame of ACT_SAVING_INDICATOR: the spinning disk fades in, turns
// while the profile is written and fades out once the save is done.
void stepSavingIndicator(CActivity& activity);

// The level is over for the player: the ship stops steering and firing.
void endPlayerControl();
