/*
 * Declares makers that return a finished mono buffer; the same arguments give the same samples,
 * noise included.
 */
#pragma once
// Lasers, beams, shields and electricity.

#include "tools/sounds/Dsp.h"

#include <cstdint>

CSamples laserZap(float seconds, float startHz, float endHz, double pulseWidth, float brightness);
CSamples electricZap(uint32_t seed, float buzzHz);
CSamples powerBeam(uint32_t seed);
CSamples shieldHum(uint32_t seed, bool rising);
CSamples servoWhine(uint32_t seed);
CSamples chargeUp(uint32_t seed);
