#pragma once
// The objects that the game states share for the whole run: the input and
// frame listeners, the reinforcement spawner and the collision broadphase.
// World set-up makes them and shutdown frees them, so that nothing is made
// before main runs and nothing outlives the run.

// Makes each one that does not exist yet.
void createStateObjects();

// Frees them all; the pointers are null again.
void destroyStateObjects();
