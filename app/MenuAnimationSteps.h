#pragma once
// The title menu's animations: the logo's fly-in and endless hover, the
// badge's fade-in, the camera's idle sway and the instructions page turn.
// They move the title scene's objects through the fields of gMainMenu.

class CActivity;
struct CHoverParameter;

void setUpTitleLogo(CActivity& activity);
void stepTitleLogo(CActivity& activity);

void setUpLogoHover(CActivity& activity, const CHoverParameter* hover);
void stepLogoHover(CActivity& activity);

void setUpBillboardFadeIn(CActivity& activity);
void stepBillboardFadeIn(CActivity& activity);

void setUpMenuCameraSway(CActivity& activity);
void stepMenuCameraSway(CActivity& activity);

// Refused for the page already shown and while a turn runs.
void setUpPageSwap(CActivity& activity);
void stepPageSwap(CActivity& activity);
