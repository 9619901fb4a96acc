#pragma once
// The loading picture shown for one frame before a level is built.

namespace Hud {
class Layer;
}

// The picture's layer while it is shown; null otherwise.
extern Hud::Layer* gLoadingLayer;

// Lifts the black fade overlay and puts the picture up (gLoadingShown).
void showLoadingIndicator();
// Takes the picture down and darkens the screen again for the fade-in.
void hideLoadingIndicator();
