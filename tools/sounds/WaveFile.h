#pragma once
// The sound files the game reads: 16-bit PCM WAV, every byte XORed with the
// resource key.

#include "tools/sounds/Dsp.h"

#include <cstdint>
#include <string>
#include <vector>

// A whole mono 16-bit PCM RIFF/WAVE file of the samples (-1..1).
std::vector<uint8_t> encodeWave(const CSamples& sound, int sampleRate);

// XORs every byte with the resource key, as the game's sound loader expects.
void scramble(std::vector<uint8_t>& bytes);

// Writes the bytes to the path; false when the file could not be written.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
