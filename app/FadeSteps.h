#pragma once
// The screen fades: every change of screen ends in a fade to black, whose
// action swaps the game states, and the new screen fades in from black.

class CActivity;

// One frame of ACT_FADE_OUT: darkens the screen; once it is black and one
// black frame has been drawn, performs its FadeAction and finishes.
void stepFadeOut(CActivity& activity);

// One frame of ACT_FADE_IN: clears the screen; once it is clear, the title's
// fade hands the warm-up over and the overlay goes.
void stepFadeIn(CActivity& activity);
