// Byte counts in text: printing in bytes and KiB, reading with K and M suffixes.
#include "byte_counts.h"

#include <limits>

#include <fmt/format.h>

namespace EcforgeCli {

std::string KibText(uint64_t bytes)
{
    double const kib = static_cast<double>(bytes) / 1024.0;
    // For example, 7640 bytes is 7.4609… KiB, which is below 10 and prints as "7.46 KiB"; 102400
    // bytes prints as "100.0 KiB".
    return kib < 10.0 ? fmt::format("{:.2f} KiB", kib) : fmt::format("{:.1f} KiB", kib);
}

std::string BytesAndKib(uint64_t bytes)
{
    return fmt::format("{} B ({})", bytes, KibText(bytes));
}

bool ParseByteCount(std::string const& text, uint64_t& bytes)
{
    std::size_t digits = 0;
    uint64_t value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        unsigned const digit = static_cast<unsigned>(text[digits] - '0');
        // This test runs before the multiply: value * 10 + digit stays within 64 bits exactly when
        // value <= (max - digit) / 10 in integer division.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    // For example, "64K" stops the digits at 2, so value is 64, the suffix is "K" and the result
    // is 65536. Empty text and a bare "K" both fail earlier, at digits == 0.
    std::string const suffix = text.substr(digits);
    uint64_t unit = 1;
    if (suffix == "K" || suffix == "KiB") {
        unit = 1024;
    } else if (suffix == "M" || suffix == "MiB") {
        unit = 1024 * 1024;
    } else if (!suffix.empty()) {
        return false;
    }
    if (value > std::numeric_limits<uint64_t>::max() / unit) {
        return false;
    }
    bytes = value * unit;
    return true;
}

}  // namespace EcforgeCli
