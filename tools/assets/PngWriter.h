#pragma once
// PNG encoding of a painted picture: 8-bit RGB or RGBA, one zlib stream,
// no time or text chunks, so the same picture always gives the same bytes.

#include "tools/assets/Canvas.h"

#include <string>

std::string encodePng(const CCanvas& picture, bool withAlpha);
