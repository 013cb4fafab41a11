// Finding the line breaks of a text held in memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Returns the position of the first line feed or carriage return at or after `start`, or npos. The
// readers and writers scan every character of large texts with it: a two-character find_first_of
// would look each character up in the set by a call of its own. The carriage return is looked for
// only before the next line feed, so that each character is read about twice at most.
inline std::size_t FindLineBreak(std::string const& text, std::size_t start)
{
    if (start >= text.size()) {
        return std::string::npos;
    }
    char const* const first = text.data() + start;
    std::size_t const length = text.size() - start;
    auto const* const line_feed = static_cast<char const*>(std::memchr(first, '\n', length));
    std::size_t const before_line_feed =
        line_feed != nullptr ? static_cast<std::size_t>(line_feed - first) : length;
    auto const* const carriage_return = static_cast<char const*>(std::memchr(first, '\r', before_line_feed));
    if (carriage_return != nullptr) {
        return static_cast<std::size_t>(carriage_return - text.data());
    }
    return line_feed != nullptr ? static_cast<std::size_t>(line_feed - text.data()) : std::string::npos;
}
