// Error reports of the ecforge tool in the compilers' form: "ecforge: <file>:<line>:<col>: error: <message>",
// then the offending line and a caret under the column.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "error_core.h"

namespace EcforgeCli {

// A BaseError about the content of one input, which the error itself does not locate.
class InputError : public BaseError {
  public:
    InputError(BaseError const& error, std::string input) : BaseError(error), input(std::move(input)) {}
    std::string const& GetInput() const { return input; }

  private:
    std::string input;
};

// Wrong usage that only the input shows, such as a C source with several blobs and no --blob: reported
// as bad input is, but with the exit status of wrong usage.
class UsageError : public BaseError {
  public:
    explicit UsageError(std::string const& message) : BaseError(message) {}
    explicit UsageError(BaseError const& error) : BaseError(error) {}
};

enum class ColorMode { kAuto, kAlways, kNever };

// Tells whether reports on the standard error are coloured: always, never, or when it is a
// terminal and NO_COLOR is not set.
bool UseColor(ColorMode mode);

// Returns the report of `error`, ending with a line feed. The messages are joined by ": "; the
// location is the file, line and column the error holds, else the input it came from unless a
// message names it already. At most kMaxQuote characters of the offending line are quoted,
// around the column.
std::string RenderError(BaseError const& error, bool color);

// Returns the report of an error without a location, ending with a line feed.
std::string RenderError(std::string const& message, bool color);

// The longest part of an offending line that a report quotes.
constexpr std::size_t kMaxQuote = 240;

}  // namespace EcforgeCli
