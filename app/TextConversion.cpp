/*
 * Converts integers to text and back through string streams.
 */
#include "app/TextConversion.h"

#include <sstream>

std::string toString(int value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

int parseInt(const std::string& text)
{
    std::istringstream in(text);
    int value = 0;
    in >> value;
    // A number beyond the range of int fails too and gives 0, while "12abc" gives 12.
    return in.fail() ? 0 : value;
}
