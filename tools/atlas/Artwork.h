#pragma once
// The HUD's two pictures, drawn from a bold face: lettering in a frame.

#include "Canvas.h"
#include "FontFace.h"

#include <string>

// "GAME OVER" in a framed panel in the top 200 rows of a 512 x 450 area
// whose other rows stay transparent.
void drawGameOver(CCanvas& canvas, FontLibrary& library, const std::string& boldFace, int left,
                  int top);

// "LOADING" above a row of progress segments in a 150 x 50 framed panel.
void drawLoading(CCanvas& canvas, FontLibrary& library, const std::string& boldFace, int left,
                 int top);
