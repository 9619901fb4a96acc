#include "app/GameTime.h"

float gSpeedFactor = 0.0f;
