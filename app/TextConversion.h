#pragma once
// The usual way numbers meet text in the game.

#include <string>

// Decimal text of an integer ("-5" for minus five).
std::string toString(int value);

// The integer the text begins with, leading white space skipped; 0 when the
// text does not begin with a number.
int parseInt(const std::string& text);
