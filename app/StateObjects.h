#pragma once
// The objects that the game states share for the whole run: the input
// listeners, the listeners of the states that last the run, the
// reinforcement spawner, the collision broadphase and the drawn-pose keeper.
// World set-up makes them and shutdown frees them, so that nothing is made
// before main runs and nothing outlives the run. The intro's listener, which
// goes when the intro ends, and the developer state's are made on first use
// by the warm-up's hand-over.

// Makes each one that does not exist yet.
void createStateObjects();

// Frees them all; the pointers are null again.
void destroyStateObjects();
