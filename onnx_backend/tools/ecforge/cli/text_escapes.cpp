// Well-formed UTF-8 for the JSON and HTML writers, by the Unicode table of well-formed byte sequences.
#include "text_escapes.h"

#include <cstddef>
#include <cstdint>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace EcforgeCli {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed sequence at `at`, or 0 when its first byte starts none; then the
// maximal ill-formed subpart is `*bad` bytes long (at least 1).
std::size_t SequenceAt(std::string_view bytes, std::size_t at, std::size_t* bad)
{
    auto const byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
    uint8_t const first = byte(0);
    *bad = 1;
    if (first < 0x80) {
        return 1;
    }
    // The range of the second byte and the length, by the first byte (Unicode, table 3-7).
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    std::size_t length = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) {
            return 0;
        }
        uint8_t const next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
        *bad = i + 1;
    }
    return length;
}

// The code point of the well-formed sequence `sequence`.
uint32_t CodePoint(std::string_view sequence)
{
    auto const byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(sequence[i])); };
    switch (sequence.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// Calls `emit` with each well-formed sequence of `bytes`, and with U+FFFD for each ill-formed part.
template <typename Emit>
void ForEachSequence(std::string_view bytes, Emit&& emit)
{
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t bad = 1;
        std::size_t const length = SequenceAt(bytes, at, &bad);
        if (length == 0) {
            emit(std::string_view(kReplacement));
            at += bad;
        } else {
            emit(bytes.substr(at, length));
            at += length;
        }
    }
}

void MakeValid(nlohmann::ordered_json& json)
{
    if (json.is_string()) {
        std::string& text = json.get_ref<std::string&>();
        text = ValidUtf8(text);
    } else if (json.is_array()) {
        for (nlohmann::ordered_json& element : json) {
            MakeValid(element);
        }
    } else if (json.is_object()) {
        nlohmann::ordered_json valid = nlohmann::ordered_json::object();
        for (auto& [key, value] : json.items()) {
            MakeValid(value);
            valid[ValidUtf8(key)] = std::move(value);
        }
        json = std::move(valid);
    }
}

}  // namespace

std::string ValidUtf8(std::string_view bytes)
{
    std::string valid;
    valid.reserve(bytes.size());
    ForEachSequence(bytes, [&valid](std::string_view sequence) { valid += sequence; });
    return valid;
}

std::string HtmlText(std::string_view bytes)
{
    std::string html;
    html.reserve(bytes.size());
    ForEachSequence(bytes, [&html](std::string_view sequence) {
        uint32_t const code = CodePoint(sequence);
        switch (code) {
        case '&':
            html += "&amp;";
            return;
        case '<':
            html += "&lt;";
            return;
        case '>':
            html += "&gt;";
            return;
        case '"':
            html += "&quot;";
            return;
        case '\'':
            html += "&#39;";
            return;
        default:
            break;
        }
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            html += fmt::format("\\u{:04x}", code);
        } else {
            html += sequence;
        }
    });
    return html;
}

std::string JsonText(nlohmann::ordered_json json, int indent)
{
    MakeValid(json);
    return json.dump(indent);
}

}  // namespace EcforgeCli
