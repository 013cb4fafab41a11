// Numbers appended to a text buffer through digit tables: the writers of listings and C arrays
// format millions of numbers, so they neither build temporary strings nor parse format strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace NumberText {

// "00" to "99", two characters per entry.
inline constexpr char kDecimalPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
inline constexpr char kHexDigits[] = "0123456789abcdef";

// Most characters a 64-bit number takes in decimal.
inline constexpr std::size_t kMaxDecimalDigits = 20;

// Writes the decimal digits of `value` so that they end just before `end`; returns their start.
inline char* WriteDecimalBackwards(char* end, uint64_t value)
{
    while (value >= 100) {
        unsigned const pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--end = kDecimalPairs[pair + 1];
        *--end = kDecimalPairs[pair];
    }
    if (value >= 10) {
        unsigned const pair = static_cast<unsigned>(value) * 2;
        *--end = kDecimalPairs[pair + 1];
        *--end = kDecimalPairs[pair];
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// Appends `value` in decimal, with `fill` in front up to `width` characters; longer values are not cut.
inline void AppendDecimal(std::string& out, uint64_t value, std::size_t width = 0, char fill = ' ')
{
    char digits[kMaxDecimalDigits];
    char* const end = digits + sizeof digits;
    char const* const first = WriteDecimalBackwards(end, value);
    std::size_t const count = static_cast<std::size_t>(end - first);
    if (count < width) {
        out.append(width - count, fill);
    }
    out.append(first, count);
}

// Returns the number of hexadecimal digits of `value` without leading zeros (1 for 0).
inline unsigned HexDigitCount(uint64_t value)
{
    unsigned count = 1;
    while (count < 16 && (value >> (4 * count)) != 0) {
        ++count;
    }
    return count;
}

// Writes the `count` lowest hexadecimal digits of `value` (lower case) at `out`.
inline void WriteHex(char* out, uint64_t value, unsigned count)
{
    for (unsigned i = count; i > 0; --i) {
        out[i - 1] = kHexDigits[value & 0xF];
        value >>= 4;
    }
}

// Appends `value` in lower-case hexadecimal without leading zeros ("0" for 0).
inline void AppendHex(std::string& out, uint64_t value)
{
    char digits[16];
    unsigned const count = HexDigitCount(value);
    WriteHex(digits, value, count);
    out.append(digits, count);
}

// Appends "0x" and `value` in lower-case hexadecimal without leading zeros: the form of values in
// the assembly text.
inline void AppendPrefixedHex(std::string& out, uint64_t value)
{
    char digits[18] = {'0', 'x'};
    unsigned const count = HexDigitCount(value);
    WriteHex(digits + 2, value, count);
    out.append(digits, count + 2);
}

}  // namespace NumberText
