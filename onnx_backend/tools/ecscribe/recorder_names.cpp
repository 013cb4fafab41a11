// Names accepted by the recorder and their quoting in reports.
#include "recorder_names.h"

#include <cstdio>

#include "recorder_stop.h"

namespace Ecscribe {
namespace {

// Only ASCII letters count, so a byte with the high bit set makes IsCIdentifier reject the name.
bool IsLetterOrUnderscore(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

bool IsCIdentifier(std::string const& name)
{
    // The first character is checked on its own because the loop below would accept a leading
    // digit, as in "1pool".
    if (name.empty() || !IsLetterOrUnderscore(name[0])) {
        return false;
    }
    for (char const c : name) {
        if (!IsLetterOrUnderscore(c) && !IsDigit(c)) {
            return false;
        }
    }
    return true;
}

std::string Quoted(std::string const& name)
{
    std::string text = "'";
    for (char const c : name) {
        // The unsigned copy makes bytes above 0x7f compare as large values rather than negative
        // ones, so they are copied through unescaped instead of falling under the
        // control-character test.
        auto const byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\'':
            text += "\\'";
            break;
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                char escaped[5];
                // Five bytes hold the four characters of an escape such as \x01 plus the
                // terminator.
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                text += escaped;
            } else {
                text += c;
            }
        }
    }
    return text + "'";
}

void RequireIdentifier(char const* function, char const* what, std::string const& name)
{
    if (!IsCIdentifier(name)) {
        StopOnUserError(function, std::string("the ") + what + " " + Quoted(name) + " is not a C identifier");
    }
}

}  // namespace Ecscribe
