#pragma once
// Addresses by how many of something each holds, most first (the lowest
// address first among equals): the tables that share out sessions look up
// the address that holds the most at the front.

#include <cstddef>
#include <set>
#include <string>
#include <utility>

struct CMostFirst {
    bool operator()(const std::pair<std::size_t, std::string>& a, const std::pair<std::size_t, std::string>& b) const
    {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    }
};

using AddressCounts = std::set<std::pair<std::size_t, std::string>, CMostFirst>;
