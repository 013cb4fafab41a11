// Reader of the C text that BinaryFile::SaveC writes: finds the `uint64_t` arrays of a C source and reads
// their values, with the positions of errors in the text.
#include "c_array_reader.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "binary_file.h"
#include "ec.h"
#include "error_core.h"

namespace EpochController {

namespace {

bool IsIdStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdChar(char c)
{
    return IsIdStart(c) || (c >= '0' && c <= '9');
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Values of the hexadecimal digits by character, 16 for any other character.
struct HexDigits {
    unsigned char value[256];
    constexpr HexDigits() : value()
    {
        for (unsigned c = 0; c < 256; ++c) {
            value[c] = c >= '0' && c <= '9'   ? static_cast<unsigned char>(c - '0')
                       : c >= 'a' && c <= 'f' ? static_cast<unsigned char>(c - 'a' + 10)
                       : c >= 'A' && c <= 'F' ? static_cast<unsigned char>(c - 'A' + 10)
                                              : 16;
        }
    }
};

unsigned HexDigit(char c)
{
    static constexpr HexDigits kDigits;
    return kDigits.value[static_cast<unsigned char>(c)];
}

// Walks a C text line by line; a line that opens a `uint64_t` array or a length line is read to its
// end, whatever lines it spans, and every other line is skipped unread.
class CArrayScanner {
  public:
    CArrayScanner(std::string const& text, std::string const& file_name) : text(text), file_name(file_name) {}

    std::vector<CArray> ReadAll()
    {
        // A NUL byte is no text, as for the assembly readers; a C compiler would drop it with a warning.
        std::size_t const nul = text.find('\0');
        if (nul != std::string::npos) {
            Fail("Unexpected NUL character", nul);
        }
        while (pos < text.size()) {
            std::size_t const line_start = pos;
            std::vector<std::string> words;
            SkipBlanks();
            while (IsIdStart(Peek())) {
                words.push_back(Identifier());
                SkipBlanks();
            }
            std::size_t const n = words.size();
            if (n >= 2 && words[n - 2] == "uint64_t" && Peek() == '[') {
                CArray array;
                array.name = words[n - 1];
                for (std::size_t i = 0; i + 2 < n; ++i) {
                    array.qualifiers += (i == 0 ? "" : " ") + words[i];
                }
                array.line = LineOf(line_start);
                if (ReadDeclaration(array)) {
                    arrays.push_back(std::move(array));
                    continue;
                }
            } else if (n >= 3 && words[n - 3] == "unsigned" && words[n - 2] == "int" && Peek() == '=') {
                ReadLength(words[n - 1]);
                continue;
            }
            SkipLine();
        }
        return std::move(arrays);
    }

  private:
    char Peek() const { return pos < text.size() ? text[pos] : '\0'; }

    void SkipBlanks()
    {
        while (pos < text.size() && IsBlank(text[pos])) {
            ++pos;
        }
    }

    void SkipSpace()
    {
        while (pos < text.size() && (IsBlank(text[pos]) || text[pos] == '\n')) {
            ++pos;
        }
    }

    void SkipLine()
    {
        std::size_t const end = text.find('\n', pos);
        pos = end == std::string::npos ? text.size() : end + 1;
    }

    std::string Identifier()
    {
        std::size_t const start = pos;
        while (pos < text.size() && IsIdChar(text[pos])) {
            ++pos;
        }
        return text.substr(start, pos - start);
    }

    // Zero-based line of byte `at`; declarations come in text order, so the count goes on from the last.
    unsigned LineOf(std::size_t at)
    {
        lines_before +=
            static_cast<unsigned>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted_to),
                                             text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        counted_to = at;
        return lines_before;
    }

    [[noreturn]] void Fail(std::string const& message, std::size_t at) const
    {
        BaseError error(message);
        error.SetPos(text, static_cast<unsigned>(std::min<std::size_t>(at, text.size())));
        error.SetLine(file_name, 0);
        throw error;
    }

    // Consumes the next non-blank character, which must be `c`.
    void Expect(char c)
    {
        SkipSpace();
        ExpectHere(std::string("'") + c + "'", Peek() == c);
    }

    void ExpectHere(std::string const& what, bool found)
    {
        if (found) {
            ++pos;
            return;
        }
        char const c = Peek();
        std::size_t const at = pos;
        if (pos < text.size()) {
            ++pos;
        }
        Fail("Expected " + what + (c == '\0' ? std::string() : std::string(" instead of '") + c + "'"), at);
    }

    // Reads a C integer constant (decimal, octal or "0x" hexadecimal, with any u/l suffix) of 64 bits.
    uint64_t Number(std::string const& name)
    {
        SkipSpace();
        std::size_t const start = pos;
        if (!(Peek() >= '0' && Peek() <= '9')) {
            Fail("Expected an unsigned integer value (" + name + ")", start);
        }
        unsigned base = 10;
        if (Peek() == '0' && pos + 1 < text.size() && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
            base = 16;
            pos += 2;
        } else if (Peek() == '0') {
            base = 8;
        }
        std::size_t const digits_start = pos;
        uint64_t value = 0;
        bool too_large = false;
        for (unsigned digit = HexDigit(Peek()); digit < base; digit = HexDigit(Peek())) {
            too_large = __builtin_mul_overflow(value, base, &value) || too_large;
            too_large = __builtin_add_overflow(value, digit, &value) || too_large;
            ++pos;
        }
        while (Peek() == 'u' || Peek() == 'U' || Peek() == 'l' || Peek() == 'L') {
            ++pos;
        }
        bool const malformed = pos == digits_start || IsIdChar(Peek());
        while (IsIdChar(Peek())) {
            ++pos;
        }
        if (malformed || too_large) {
            std::string const token = text.substr(start, pos - start);
            Fail("Invalid " + name + " '" + token +
                     "': " + (malformed ? "Expected an unsigned integer value" : "Its value is too large"),
                 start);
        }
        return value;
    }

    // Reads `[] = { values };` or `[N];` after the array name; returns false, leaving the line to be
    // skipped, for a bracket that holds something else (a macro, an expression).
    bool ReadDeclaration(CArray& array)
    {
        std::size_t const bracket = pos;
        ++pos;
        SkipSpace();
        if (Peek() >= '0' && Peek() <= '9') {
            array.declared_count = Number("element count of array '" + array.name + "'");
            Expect(']');
            Expect(';');
            return true;
        }
        if (Peek() != ']') {
            pos = bracket;
            return false;
        }
        ++pos;
        Expect('=');
        Expect('{');
        array.has_values = true;
        std::string const value_name = "value of array '" + array.name + "'";
        for (;;) {
            array.values.push_back(Number(value_name));
            SkipSpace();
            ExpectHere("either ',' or '}'", Peek() == ',' || Peek() == '}');
            if (text[pos - 1] == '}') {
                break;
            }
            SkipSpace();
            if (Peek() == '}') {
                ++pos;
                break;
            }
        }
        Expect(';');
        CheckLength(array);
        return true;
    }

    void ReadLength(std::string const& name)
    {
        ++pos;
        std::size_t const number = pos;
        uint64_t const count = Number(name);
        Expect(';');
        lengths[name] = std::make_pair(count, number);
    }

    void CheckLength(CArray const& array)
    {
        auto const length = lengths.find(array.name + "_len");
        if (length == lengths.end()) {
            return;
        }
        if (length->second.first != array.values.size()) {
            std::size_t at = length->second.second;
            while (at < text.size() && (IsBlank(text[at]) || text[at] == '\n')) {
                ++at;
            }
            Fail("Invalid " + length->first + " '" + std::to_string(length->second.first) + "': array '" +
                     array.name + "' holds " + std::to_string(array.values.size()) +
                     (array.values.size() == 1 ? " value" : " values"),
                 at);
        }
        lengths.erase(length);
    }

    std::string const& text;
    std::string const& file_name;
    std::size_t pos = 0;
    std::size_t counted_to = 0;
    unsigned lines_before = 0;
    std::vector<CArray> arrays;
    // Length lines not yet matched by their array: name -> (value, position of the value).
    std::map<std::string, std::pair<uint64_t, std::size_t>> lengths;
};

}  // namespace

std::vector<CArray> ReadCArrays(std::string const& text, std::string const& file_name)
{
    return CArrayScanner(text, file_name).ReadAll();
}

std::vector<uint8_t> CArrayImage(std::vector<uint64_t> const& values)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(values.size() * 8);
    for (uint64_t const value : values) {
        for (unsigned i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    // SaveC fills the last value of an image of 8k + 4 bytes with four zero bytes.
    std::size_t const half = EC_FILE_ENTRY_SIZE;
    if (bytes.size() >= 8 && StatedImageSize(bytes.data(), bytes.size()) == bytes.size() - half &&
        std::all_of(bytes.end() - static_cast<std::ptrdiff_t>(half), bytes.end(),
                    [](uint8_t b) { return b == 0; })) {
        bytes.resize(bytes.size() - half);
    }
    return bytes;
}

}  // namespace EpochController
