// Error reports of the ecforge tool: location, messages, the quoted line and its caret, coloured on request.
#include "diagnostics.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace EcforgeCli {

namespace {

constexpr char const* kBold = "\033[1m";
constexpr char const* kRed = "\033[1;31m";
constexpr char const* kGreen = "\033[1;32m";
constexpr char const* kReset = "\033[0m";

std::string Paint(std::string const& text, char const* code, bool color)
{
    // Without colour the text comes back unchanged, so an uncoloured report holds no escape codes.
    return color ? code + text + kReset : text;
}

std::string Head(std::string const& location, std::string const& message, bool color)
{
    // An empty location drops its separator too, giving "ecforge: error: <message>".
    std::string const where = "ecforge: " + (location.empty() ? std::string() : location + ": ");
    return Paint(where, kBold, color) + Paint("error:", kRed, color) + " " + message + "\n";
}

bool NamesInput(BaseError const& error, std::string const& input)
{
    for (std::string const& msg : error.GetMsgs()) {
        // Only a quoted mention counts: a message holding 'in.asm' names the input in.asm, but one
        // holding in.asm bare does not.
        if (msg.find("'" + input + "'") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The offending line around `col`, at most kMaxQuote characters of it, each control character
// shown as one character so that the caret stays under the column.
std::string Quote(std::string const& line, std::size_t col, bool color)
{
    std::size_t start = 0;
    std::size_t end = line.size();
    if (line.size() > kMaxQuote) {
        // A line longer than kMaxQuote keeps a window of kMaxQuote characters. The window is
        // centred on the column where it can be, and pulled back to end at the line's end
        // otherwise. With 300 characters and column 200, start is min(80, 60) = 60, and the window
        // runs to 300.
        start = col > kMaxQuote / 2 ? std::min(col - kMaxQuote / 2, line.size() - kMaxQuote) : 0;
        end = start + kMaxQuote;
    }
    std::string const before = start > 0 ? "..." : "";
    std::string shown = before + line.substr(start, end - start) + (end < line.size() ? "..." : "");
    // Tabs become spaces and other control bytes become '?', one character for one, so the caret's
    // count of columns matches what the terminal shows.
    for (char& c : shown) {
        if (c == '\t') {
            c = ' ';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    // The caret is counted from the window's start, plus the leading "..." when there is one. In
    // the example above that is 200 - 60 + 3 = 143 spaces.
    std::size_t const caret = std::min(col, line.size()) - start + before.size();
    return shown + "\n" + std::string(caret, ' ') + Paint("^", kGreen, color) + "\n";
}

}  // namespace

bool UseColor(ColorMode mode)
{
    if (mode != ColorMode::kAuto) {
        return mode == ColorMode::kAlways;
    }
    char const* const no_color = std::getenv("NO_COLOR");
    // A NO_COLOR that is set but empty does not turn colour off.
    return ::isatty(STDERR_FILENO) != 0 && (no_color == nullptr || *no_color == '\0');
}

std::string RenderError(BaseError const& error, bool color)
{
    std::string message;
    for (std::string const& msg : error.GetMsgs()) {
        message += (message.empty() ? "" : ": ") + msg;
    }

    std::string const& text = error.GetText();
    // A report quotes a line only when there is text and a position. UINT_MAX marks a position
    // that is unknown.
    bool const quoted = !text.empty() && error.GetPos() != UINT_MAX;
    std::size_t const pos = quoted ? std::min<std::size_t>(error.GetPos(), text.size()) : 0;
    // The line starts one past the previous line feed. When there is none, rfind gives npos, and
    // npos + 1 wraps to 0.
    std::size_t const line_start = pos == 0 ? 0 : text.rfind('\n', pos - 1) + 1;
    std::size_t line_end = text.find('\n', pos);
    line_end = line_end == std::string::npos ? text.size() : line_end;
    std::string line = quoted ? text.substr(line_start, line_end - line_start) : std::string();
    // A CRLF line loses its carriage return before it is quoted.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    std::size_t const col = pos - line_start;

    std::string location;
    if (!error.GetFile().empty() && error.GetLine() != UINT_MAX) {
        std::size_t const lines_before =
            quoted ? static_cast<std::size_t>(
                         std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'))
                   : 0;
        location = error.GetFile() + ":" + std::to_string(error.GetLine() + lines_before + 1);
        if (quoted) {
            location += ":" + std::to_string(col + 1);
        }
    } else if (auto const* input = dynamic_cast<InputError const*>(&error)) {
        // An error with no file and line of its own is located by its input's name, unless a
        // message already quotes that name.
        if (!NamesInput(error, input->GetInput())) {
            location = input->GetInput();
        }
    }
    return Head(location, message, color) + (quoted ? Quote(line, col, color) : std::string());
}

std::string RenderError(std::string const& message, bool color)
{
    return Head("", message, color);
}

}  // namespace EcforgeCli
