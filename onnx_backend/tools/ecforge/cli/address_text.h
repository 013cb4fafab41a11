// Addresses and sizes given on the command line: decimal or "0x" hexadecimal, at most 32 bits.
#pragma once

#include <cstdint>
#include <string>

namespace EcforgeCli {

// Reads `text` into `address`; false when it is not such a number.
bool ParseAddress(std::string const& text, uint32_t& address);

}  // namespace EcforgeCli
