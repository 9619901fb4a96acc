#pragma once
// The tonal effects: fanfares, pick-up chimes, the bonus ding, the victory
// sting and the maker's logo jingle.

#include "tools/sounds/Dsp.h"

CSamples awardFanfare(int variant);   // 1 or 2
CSamples pickupChime();
CSamples extraLifeJingle();
CSamples bonusDing();
CSamples victorySting();
CSamples logoJingle();
