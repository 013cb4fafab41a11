// Numbers of command-line arguments.
#include "address_text.h"

#include <cctype>
#include <cstdlib>

namespace EcforgeCli {

bool ParseAddress(std::string const& text, uint32_t& address)
{
    bool const hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::string const digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > (hex ? 8u : 10u)) {
        return false;
    }
    for (char const c : digits) {
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                  : std::isdigit(static_cast<unsigned char>(c)))) {
            return false;
        }
    }
    unsigned long long const value = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (value > 0xFFFFFFFFull) {
        return false;
    }
    address = static_cast<uint32_t>(value);
    return true;
}

}  // namespace EcforgeCli
