// SimpleTextParser, a cursor tokenizer over one text, and SimpleTextFileParser, which feeds it a file line by
// line.
#include "textscan.h"

#include <array>
#include <cctype>
#include <cstdint>

#include "fatal_report.h"

namespace {

// Passing a plain char that may be negative straight to the <cctype> functions is undefined, so
// every call here goes through this widening to 0..255 first.
int Uchar(char c)
{
    return static_cast<unsigned char>(c);
}

// Bases 2 and 16 have their own tests; any other base, 10 included, accepts decimal digits only.
bool IsDigitOfBase(char c, unsigned base)
{
    switch (base) {
    case 2:
        return c == '0' || c == '1';
    case 16:
        return std::isxdigit(Uchar(c)) != 0;
    default:
        return std::isdigit(Uchar(c)) != 0;
    }
}

// The caller has already checked that `c` is a digit of its base: '7' gives 7, and 'b' or 'B' give
// 11.
unsigned DigitValue(char c)
{
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return static_cast<unsigned>(c - '0');
}

// Tells whether the digits of `text` from `start` to `end`, read in `base`, stay within `limit`, and
// sets `value` to them when they do. Converting without the check would wrap modulo 2^64, so a huge
// number could otherwise pass as a small one.
bool DigitsWithin(std::string const& text, std::size_t start, std::size_t end, unsigned base, uint64_t limit,
                  uint64_t& value)
{
    value = 0;
    for (std::size_t i = start; i < end; ++i) {
        uint64_t const digit = DigitValue(text[i]);
        // The bound is tested before multiplying, so the product never wraps. Example in base 10
        // with limit 255: after "25", digit 6 gives (255-6)/10 = 24 < 25 and is refused, while
        // digit 5 gives 25 and yields 255. An empty range gives 0 and true.
        if (value > (limit - digit) / base) {
            return false;
        }
        value = value * base + digit;
    }
    return true;
}

std::string Quoted(char c)
{
    return std::string("'") + c + "'";
}

}  // namespace

SimpleTextParser::SimpleTextParser(std::string const& text) : text(text) {}

std::set<char> const& SimpleTextParser::GetPunctChars()
{
    // Built once, on first use. It holds the ASCII punctuation except '_', so an identifier such
    // as foo_bar stays one token. Callers pass this very object, and IsDelimiter compares its
    // address.
    static std::set<char> const punct = [] {
        std::set<char> chars;
        for (int c = 0; c <= 127; ++c) {
            if (std::ispunct(c) && c != '_') {
                chars.insert(static_cast<char>(c));
            }
        }
        return chars;
    }();
    return punct;
}

namespace {

// The punctuation set as a table: the value reader looks every character of its tokens up in it.
bool IsPunctDelimiter(char c)
{
    // A 256-entry table gives the common punctuation case a direct index instead of a set search;
    // indexing by unsigned char keeps bytes above 127 in range (they map to false).
    static auto const table = [] {
        std::array<bool, 256> chars{};
        for (char const punct : SimpleTextParser::GetPunctChars()) {
            chars[static_cast<unsigned char>(punct)] = true;
        }
        return chars;
    }();
    return table[static_cast<unsigned char>(c)];
}

}  // namespace

bool SimpleTextParser::IsDelimiter(std::set<char> const& delimiters, char c)
{
    // Whitespace always ends a token, whatever set is passed, and an empty set means whitespace
    // alone.
    if (std::isspace(Uchar(c))) {
        return true;
    }
    if (delimiters.empty()) {
        return false;
    }
    // Only the object returned by GetPunctChars takes the table path. An equal copy of it goes
    // through the set search, with the same answer.
    return &delimiters == &GetPunctChars() ? IsPunctDelimiter(c) : delimiters.count(c) != 0;
}

void SimpleTextParser::SkipWhitespace()
{
    while (pos < text.size() && std::isspace(Uchar(text[pos]))) {
        ++pos;
    }
}

// The delimiter that stops the token is not consumed. With the punctuation set, "a,b" gives "a"
// and leaves pos on ','. A caller that does not ParseChar it next gets an empty token on every
// later call.
std::string SimpleTextParser::ParseToken(std::set<char> const& delimiters)
{
    SkipWhitespace();
    unsigned const start = pos;
    while (pos < text.size() && !IsDelimiter(delimiters, text[pos])) {
        ++pos;
    }
    token.assign(text, start, pos - start);
    return token;
}

std::string SimpleTextParser::ParseRest()
{
    // Leading whitespace is kept in `token`; only the returned copy has its trailing whitespace
    // removed. The cursor moves to the end, so IsFinished is true afterwards.
    token = text.substr(pos);
    pos = static_cast<unsigned>(text.size());
    return StringUtils::RemoveTrailing(token, StringUtils::kWhitespace);
}

bool SimpleTextParser::IsFinished()
{
    // Checking moves the cursor past whitespace, so an error thrown afterwards reports the
    // position after it.
    SkipWhitespace();
    return pos >= text.size();
}

char SimpleTextParser::ParseChar(std::set<char> const& allowed)
{
    SkipWhitespace();
    char c = '\0';
    // At the end of the text the result is '\0', which an empty `allowed` set accepts like any
    // other character.
    if (pos < text.size()) {
        c = text[pos];
        ++pos;
    }
    if (allowed.empty() || allowed.count(c) != 0) {
        return c;
    }
    // The set is ordered, so the message lists the characters in ascending order, for example
    // "either ',' or ';'". The cursor has already passed the refused character when the error is
    // thrown.
    std::string expected;
    if (allowed.size() == 1) {
        expected = Quoted(*allowed.begin());
    } else if (allowed.size() == 2) {
        expected = "either " + Quoted(*allowed.begin()) + " or " + Quoted(*allowed.rbegin());
    } else {
        expected = "one of ";
        for (auto it = allowed.begin(); it != allowed.end(); ++it) {
            expected += (it == allowed.begin() ? "" : ", ") + Quoted(*it);
        }
    }
    ThrowError(expected, c);
}

void SimpleTextParser::SetPos(unsigned p)
{
    // p equal to the size is allowed and means at the end. Note the thrown type here is
    // std::string, not BaseError.
    if (p > text.size()) {
        throw std::string("Invalid text parser position " + std::to_string(p));
    }
    pos = p;
}

unsigned long SimpleTextParser::ParseULong(std::string const& name, unsigned long min_val,
                                           unsigned long max_val)
{
    // Both bounds must fit in long, because the range message casts them to long.
    FATAL_IF(min_val <= LONG_MAX, false);
    FATAL_IF(max_val <= LONG_MAX, false);
    FATAL_IF(min_val <= max_val, false);
    SkipWhitespace();
    unsigned const start = pos;
    unsigned base = 10;
    // Only the lower-case prefixes are recognised. In "0X1", the "0" is read as a decimal number
    // and "X1" is left for the next parse.
    if (pos + 2 <= text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'b')) {
        base = text[pos + 1] == 'x' ? 16 : 2;
        pos += 2;
    }
    unsigned const digits = pos;
    while (pos < text.size() && IsDigitOfBase(text[pos], base)) {
        ++pos;
    }
    token.assign(text, start, pos - start);
    if (token.empty()) {
        ThrowError("Expected an unsigned integer value (" + name + ")");
    }
    // A prefix needs at least one digit after it; the digits are converted as they are checked.
    uint64_t converted = 0;
    // A bare "0x" or "0b", or one followed by a digit outside its base such as "0b2", leaves no
    // digits after the prefix and is refused.
    bool const well_formed = base == 10 || pos > digits;
    if (!well_formed || !DigitsWithin(text, digits, pos, base, LONG_MAX, converted)) {
        ThrowError("Invalid " + name + " " + QuoteInput(token) + ": Expected an unsigned integer value");
    }
    unsigned long const value = static_cast<unsigned long>(converted);
    if (value < min_val || value > max_val) {
        ThrowError("Invalid " + name + " " + QuoteInput(token) + ": " +
                   GetOutOfRangeErrorMsg(static_cast<long>(min_val), static_cast<long>(max_val)));
    }
    return value;
}

unsigned SimpleTextParser::ParseUInt(std::string const& name, unsigned min_val, unsigned max_val)
{
    FATAL_IF(min_val <= max_val, false);
    // Reading the full long range first and narrowing afterwards lets a value above UINT32_MAX get
    // "too large" instead of a range message.
    unsigned long const value = ParseULong(name, 0, LONG_MAX);
    if (value > UINT32_MAX) {
        ThrowError("Invalid " + name + " " + QuoteInput(token) + ": Its value is too large");
    }
    if (value < min_val || value > max_val) {
        ThrowError("Invalid " + name + " " + QuoteInput(token) + ": " +
                   GetOutOfRangeErrorMsg(min_val, max_val));
    }
    return static_cast<unsigned>(value);
}

long SimpleTextParser::ParseLong(std::string const& name, long min_val, long max_val)
{
    FATAL_IF(min_val <= max_val, false);
    SkipWhitespace();
    token.clear();
    // Only '-' is taken as a sign; '+', a prefix or a leading space after the sign ends the token.
    // Whether that token is valid is decided by IsDec.
    if (pos < text.size() && text[pos] == '-') {
        token += '-';
        ++pos;
    }
    while (pos < text.size() && std::isdigit(Uchar(text[pos]))) {
        token += text[pos];
        ++pos;
    }
    if (!StringUtils::IsDec(token)) {
        ThrowError("Invalid " + name + " " + QuoteInput(token) + ": A signed integer value was expected");
    }
    bool const negative = token[0] == '-';
    // The magnitude of LONG_MIN is one more than LONG_MAX.
    uint64_t const limit = static_cast<uint64_t>(LONG_MAX) + (negative ? 1u : 0u);
    uint64_t magnitude = 0;
    if (!DigitsWithin(token, negative ? 1 : 0, token.size(), 10, limit, magnitude)) {
        ThrowError("Invalid " + name + " " + QuoteInput(token) + ": Its value is too large");
    }
    long const value = static_cast<long>(StringUtils::GetInt(token));
    if (value < min_val || value > max_val) {
        ThrowError("Invalid " + name + " " + QuoteInput(token) + ": " +
                   GetOutOfRangeErrorMsg(min_val, max_val));
    }
    return value;
}

int SimpleTextParser::ParseInt(std::string const& name, int min_val, int max_val)
{
    FATAL_IF(min_val <= max_val, false);
    // The whole long range is read first, so out-of-int values report "too large" before the
    // caller's range is checked.
    long const value = ParseLong(name, LONG_MIN, LONG_MAX);
    if (value < INT32_MIN || value > INT32_MAX) {
        ThrowError("Invalid " + name + " " + QuoteInput(token) + ": Its value is too large");
    }
    if (value < min_val || value > max_val) {
        ThrowError("Invalid " + name + " " + QuoteInput(token) + ": " +
                   GetOutOfRangeErrorMsg(min_val, max_val));
    }
    return static_cast<int>(value);
}

std::string SimpleTextParser::GetOutOfRangeErrorMsg(long min_val, long max_val)
{
    FATAL_IF(min_val <= max_val, false);
    std::string const min_text = std::to_string(min_val);
    std::string const max_text = std::to_string(max_val);
    if (min_val == max_val) {
        return "Only allowed value is " + min_text;
    }
    // This test runs only after min == max has been ruled out. So max_val is then above LONG_MIN,
    // and max_val - 1 cannot overflow. Example: 0 and 1 give "Only allowed values are 0 and 1".
    if (max_val - 1 == min_val) {
        return "Only allowed values are " + min_text + " and " + max_text;
    }
    return "Allowed values are between " + min_text + " and " + max_text + " included";
}

std::string SimpleTextParser::QuoteInput(std::string const& text)
{
    std::size_t constexpr kMaxQuoted = 80;
    // Example: a 100-character input is shown as its first 80 characters followed by "...".
    if (text.size() <= kMaxQuoted) {
        return "'" + text + "'";
    }
    return "'" + text.substr(0, kMaxQuoted) + "...'";
}

void SimpleTextParser::ThrowError(std::string const& message) const
{
    BaseError error(message);
    // The error records the whole current text and the cursor, so callers move pos before throwing
    // when they want a different spot marked.
    error.SetPos(text, pos);
    throw error;
}

void SimpleTextParser::ThrowError(std::string const& what, std::string const& found) const
{
    std::string message = "Expected " + what;
    if (!found.empty()) {
        message += " instead of " + QuoteInput(found);
    }
    ThrowError(message);
}

void SimpleTextParser::ThrowError(std::string const& what, char found) const
{
    ThrowError(what, found == '\0' ? std::string() : std::string(1, found));
}

SimpleTextFileParser::SimpleTextFileParser(std::string const& file_name, std::string const& description,
                                           std::string const& comment)
    : SimpleTextParser(std::string()), file_name(file_name),
      description(description.empty() ? "file '" + file_name + "'" : description),
      comment(StringUtils::RemoveLeadingAndTrailing(comment, StringUtils::kWhitespace))
{
    file = std::fopen(file_name.c_str(), "r");
    if (file == nullptr) {
        // The error is thrown from the constructor, so the destructor does not run; `file` is null
        // in this case anyway.
        ThrowError("Cannot open file '" + file_name + "'");
    }
}

SimpleTextFileParser::~SimpleTextFileParser()
{
    if (file != nullptr) {
        std::fclose(file);
    }
}

std::string SimpleTextFileParser::ReadNextLine()
{
    bool terminated = false;
    // Passing true makes reading stop after a NUL byte, so NextLine can report it.
    std::string const line = StringUtils::ReadNextLine(file, &terminated, true);
    // A failed read (a directory, a device error) would otherwise look like an endless run of
    // empty lines, never reaching the end of the file.
    if (std::ferror(file) != 0) {
        ThrowError("Cannot read file '" + file_name + "'");
    }
    // A last line without a terminator is still a line: counting it keeps error lines right.
    if (terminated || !line.empty()) {
        // `line_count` counts physical lines read, blank and comment lines included.
        ++line_count;
    }
    return line;
}

bool SimpleTextFileParser::NextLine()
{
    // feof only becomes true after a read has hit the end, so a file whose last line is terminated
    // needs one more, empty, read to return false.
    if (std::feof(file)) {
        return false;
    }
    std::string line;
    for (;;) {
        line = ReadNextLine();
        // A NUL byte is no text: it would cut the line short wherever a C string is made of it.
        std::size_t const nul = line.find('\0');
        if (nul != std::string::npos) {
            // The offending line and the NUL's offset are installed before throwing, so the error
            // marks the NUL itself.
            text = line;
            pos = static_cast<unsigned>(nul);
            token.clear();
            ThrowError("Unexpected NUL character");
        }
        if (!comment.empty()) {
            // The first occurrence of the marker anywhere in the line cuts off the rest, even
            // inside quoted text.
            std::size_t const start = line.find(comment);
            if (start != std::string::npos) {
                line.erase(start);
            }
        }
        // Trimming the trailing whitespace turns a whitespace-only line into an empty one, so the
        // tests below treat it as blank.
        line = StringUtils::RemoveTrailing(line, StringUtils::kWhitespace);
        // A final line with no terminator is still returned when it has content; an empty one at
        // the end means there are no more lines.
        if (std::feof(file)) {
            if (line.empty()) {
                return false;
            }
            break;
        }
        // Blank lines and lines holding only a comment are skipped, so the caller sees only lines
        // with content.
        if (!StringUtils::RemoveLeading(line, StringUtils::kWhitespace).empty()) {
            break;
        }
    }
    // The new line replaces the previous one, and the cursor and token are reset for it.
    text = line;
    pos = 0;
    token.clear();
    return true;
}
