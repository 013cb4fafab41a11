// Finding the line breaks of a text held in memory.
#pragma once

#include <cstddef>
#include <string>

// Returns the position of the first line feed or carriage return at or after `start`, or npos. The
// readers and writers scan every character of large texts with it: a two-character find_first_of
// would look each character up in the set by a call of its own.
inline std::size_t FindLineBreak(std::string const& text, std::size_t start)
{
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            return i;
        }
    }
    return std::string::npos;
}
