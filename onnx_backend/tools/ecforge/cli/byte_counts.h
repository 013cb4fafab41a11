// Byte counts as a person reads and writes them: exact bytes beside KiB, and budgets given as bytes
// with an optional binary-multiple suffix.
#pragma once

#include <cstdint>
#include <string>

namespace EcforgeCli {

// Returns `bytes` in KiB: two decimals below 10 KiB, one above ("0.45 KiB", "7.46 KiB", "100.0 KiB").
std::string KibText(uint64_t bytes);

// Returns "<bytes> B (<KibText>)", such as "7640 B (7.46 KiB)".
std::string BytesAndKib(uint64_t bytes);

// Reads a byte count: decimal digits, optionally followed by K or KiB (1024 bytes) or M or MiB
// (1024 KiB). Returns false for anything else, or for a count that does not fit in 64 bits.
bool ParseByteCount(std::string const& text, uint64_t& bytes);

}  // namespace EcforgeCli
