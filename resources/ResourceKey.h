#pragma once
// Every byte of the game's archives (".oz") and sound files (".oo") is XORed
// with this key. The game reads with it and the asset tools write with it.

constexpr unsigned char RESOURCE_KEY = 0xA7;
