#pragma once
// The one reset of the game's state. Each module resets its own values
// (next to where they are defined); these two call them in order, so that
// a value added to a module is reset wherever the game needs a clean world.

// Puts the world of play where a fresh start has it: every object home and
// every pool in its first order, the corridor gone, the level, activity,
// formation, enemy, effect and award values, the HUD captions, the input
// tables and latches, and every tick clock. The game calls it when a new
// game starts and when it returns to the title. What a state switch owns
// (which state runs, the pause, the music) stays with the switch.
void resetPlay();

// The whole game state as a fresh start has it: resetPlay, and besides it
// what a run keeps from one game to the next (the state flags, the enemy
// sequences downloaded, the last game ended, the player's notices, the
// speed factors), with no game state registered with the engine. Every test
// starts from it.
void resetGame();
