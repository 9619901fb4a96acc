#pragma once
// The window's size as the game is laid out for it. A start takes the size
// once; afterwards the player may drag the window, maximise it or switch it
// to or from full screen. OGRE's window learns its new size from the
// window's messages, and its viewport with it, but what the game laid out
// for the old size stays: the camera's aspect, the HUD's places, the menu's
// layout and the mouse's range. Each frame, before anything reads input or
// draws, the game compares the window's size with the one it is laid out
// for and, when they differ, lays out everything again as a start in the
// new size would.

// Lays the game out for the window's size when it has changed; does
// nothing without a window.
void followWindowSize();
