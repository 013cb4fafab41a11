// StringUtils: stateless text helpers for trimming, lines, numbers, stream lines, identifiers and printing.
#include "strkit.h"

#include <sys/stat.h>

#include <cctype>
#include <ctype.h>

#include "fatal_report.h"
#include "line_break.h"

namespace {

// The <cctype> classes are defined for unsigned char values only.
int Uchar(char c)
{
    return static_cast<unsigned char>(c);
}

// Reads one byte. Lines are read byte by byte, and the locking getc does for every byte would
// halve the speed of reading a listing; no stream here is shared between threads.
int NextByte(FILE* file)
{
    return getc_unlocked(file);
}

// Tells whether `c`, just read from `file`, ends a line: a line feed, a carriage return, or a
// carriage return and the line feed that follows it, which is then consumed too.
bool EndsLine(FILE* file, int c)
{
    if (c == '\r') {
        // A lone carriage return also ends a line. The byte after it is pushed back unless it is
        // the line feed of a CRLF pair, so "a\r\nb" and "a\rb" both end one line before "b".
        int const next = NextByte(file);
        if (next != '\n' && next != EOF) {
            std::ungetc(next, file);
        }
        return true;
    }
    return c == '\n';
}

uint64_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<uint64_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint64_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint64_t>(c - 'A' + 10);
    }
    // Characters that are not hexadecimal digits count as 0; GetUInt and GetInt check the text
    // with IsHex first.
    return 0;
}

bool HasPrefix(std::string const& text, char const* prefix)
{
    // At least one character must follow the two-character prefix, so "0x" or "0b" alone has no
    // prefix.
    return text.size() >= 3 && text.compare(0, 2, prefix) == 0;
}

// Value of the digits from `start` on; digits are taken as code minus '0' without validation.
uint64_t AccumulateDecimal(std::string const& text, std::size_t start)
{
    uint64_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        // The arithmetic is unsigned, so too many digits wrap modulo 2^64 instead of overflowing.
        value = value * 10u + static_cast<uint64_t>(static_cast<int64_t>(text[i] - '0'));
    }
    return value;
}

}  // namespace

std::string StringUtils::ToUpper(std::string const& text)
{
    std::string result = text;
    for (char& c : result) {
        c = static_cast<char>(std::toupper(Uchar(c)));
    }
    return result;
}

std::string StringUtils::ToLower(std::string const& text)
{
    std::string result = text;
    for (char& c : result) {
        c = static_cast<char>(std::tolower(Uchar(c)));
    }
    return result;
}

std::string StringUtils::RemoveLeading(std::string const& text, std::string const& set)
{
    if (text.empty() || set.empty()) {
        return text;
    }
    std::size_t const first = text.find_first_not_of(set);
    // When every character is in the set, the result is empty.
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string StringUtils::RemoveTrailing(std::string const& text, std::string const& set)
{
    if (text.empty() || set.empty()) {
        return text;
    }
    std::size_t const last = text.find_last_not_of(set);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string StringUtils::RemoveLeadingAndTrailing(std::string const& text, std::string const& set)
{
    if (text.empty() || set.empty()) {
        return text;
    }
    std::size_t const first = text.find_first_not_of(set);
    if (first == std::string::npos) {
        return std::string();
    }
    std::size_t const last = text.find_last_not_of(set);
    // Here first is not npos, so a character outside the set exists and last is at or after first.
    return text.substr(first, last - first + 1);
}

unsigned long StringUtils::Find(std::string const& text, std::string const& sub, unsigned long start,
                                char escape)
{
    // Aborts on an empty pattern, and on the next line when the escape character is the pattern's
    // first character.
    FATAL_IF(!sub.empty(), false);
    FATAL_IF(escape != sub[0], false);
    unsigned long from = start;
    while (from < text.size()) {
        std::size_t const found = text.find(sub, from);
        if (found == std::string::npos) {
            return std::string::npos;
        }
        std::size_t escapes = 0;
        // Counts the escape characters just before the match. An odd count means the last one
        // escapes the match, an even count means they escape each other. With sub "$" and escape
        // '\\' in "a\\$b$", the first "$" has one escape and is skipped, and 4 is returned.
        while (escapes < found && text[found - escapes - 1] == escape) {
            ++escapes;
        }
        if (escapes % 2 == 0) {
            return found;
        }
        from = found + 1;
    }
    return std::string::npos;
}

std::string StringUtils::Replace(std::string const& text, std::string const& from, std::string const& to,
                                 char escape)
{
    std::string result;
    std::size_t copied = 0;
    std::size_t found = Find(text, from, 0, escape);
    while (found != std::string::npos) {
        result.append(text, copied, found - copied);
        result += to;
        // Searching resumes after the whole match, so matches never overlap and the inserted text
        // is never searched again.
        copied = found + from.size();
        found = Find(text, from, copied, escape);
    }
    // Appends the rest after the last match, or the whole text when nothing matched.
    result.append(text, copied, std::string::npos);
    return result;
}

unsigned int StringUtils::GetNumOfLines(std::string const& text)
{
    // Only line feeds count, so an empty text has 1 line and "a\n" has 2.
    unsigned int lines = 1;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
        }
    }
    return lines;
}

std::string StringUtils::GetLine(std::string const& text, unsigned int line)
{
    std::size_t start = 0;
    for (unsigned int i = 0; i < line; ++i) {
        std::size_t const feed = text.find('\n', start);
        if (feed == std::string::npos) {
            // A line past the end gives an empty string, the same as an empty line.
            return std::string();
        }
        start = feed + 1;
    }
    std::size_t const end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void StringUtils::GetLineAndCol(std::string const& text, unsigned int pos, unsigned int* line,
                                unsigned int* col)
{
    unsigned int l = 0;
    unsigned int c = 0;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++l;
            c = 0;
        } else {
            ++c;
        }
    }
    if (line != nullptr) {
        *line = l;
    }
    if (col != nullptr) {
        *col = c;
    }
}

std::vector<std::string> StringUtils::GetLines(std::string const& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t const end = FindLineBreak(text, pos);
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
        // A carriage return followed by a line feed is one break, so "a\r\nb\n" gives "a", "b" and
        // "".
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') {
            ++pos;
        }
    }
    // There is always a last element, empty when the text is empty or ends with a break; Print
    // uses that empty element to see that the text ends with a line break.
    lines.push_back(pos < text.size() ? text.substr(pos) : std::string());
    return lines;
}

bool StringUtils::IsBin(std::string const& text, bool prefix)
{
    if (text.empty()) {
        return false;
    }
    std::size_t start = 0;
    if (prefix) {
        if (!HasPrefix(text, "0b")) {
            return false;
        }
        start = 2;
    }
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] != '0' && text[i] != '1') {
            return false;
        }
    }
    return true;
}

bool StringUtils::IsHex(std::string const& text, bool prefix)
{
    if (text.empty()) {
        return false;
    }
    std::size_t start = 0;
    if (prefix) {
        if (!HasPrefix(text, "0x")) {
            return false;
        }
        start = 2;
    }
    for (std::size_t i = start; i < text.size(); ++i) {
        if (!std::isxdigit(Uchar(text[i]))) {
            return false;
        }
    }
    return true;
}

bool StringUtils::IsAbsDec(std::string const& text)
{
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!std::isdigit(Uchar(c))) {
            return false;
        }
    }
    return true;
}

bool StringUtils::IsDec(std::string const& text)
{
    if (text.empty()) {
        return false;
    }
    if (text[0] == '+' || text[0] == '-') {
        return IsAbsDec(text.substr(1));
    }
    return IsAbsDec(text);
}

bool StringUtils::EndsWith(std::string const& text, std::string const& suffix)
{
    // The text must be longer than the suffix, so a text equal to the suffix does not count.
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StringUtils::IsId(std::string const& text)
{
    auto const is_letter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    // Only ASCII letters, digits and '_' are taken, whatever the locale.
    if (text.empty() || !is_letter(text[0])) {
        return false;
    }
    for (char const c : text) {
        if (!is_letter(c) && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

int64_t StringUtils::GetBin(std::string const& text)
{
    std::size_t const start = HasPrefix(text, "0b") ? 2 : 0;
    uint64_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        // Digits are not checked here; GetUInt and GetInt check them first with IsBin.
        value = value * 2u + static_cast<uint64_t>(static_cast<int64_t>(text[i] - '0'));
    }
    return static_cast<int64_t>(value);
}

int64_t StringUtils::GetAbsDec(std::string const& text)
{
    // A leading '+' is skipped only when a digit can follow it.
    std::size_t const start = (text.size() >= 2 && text[0] == '+') ? 1 : 0;
    return static_cast<int64_t>(AccumulateDecimal(text, start));
}

int64_t StringUtils::GetDec(std::string const& text)
{
    bool const has_sign = text.size() >= 2 && (text[0] == '+' || text[0] == '-');
    uint64_t const magnitude = AccumulateDecimal(text, has_sign ? 1 : 0);
    // A negative value is the magnitude subtracted from zero in unsigned arithmetic, so
    // "-9223372036854775808" gives INT64_MIN without signed overflow.
    return static_cast<int64_t>(has_sign && text[0] == '-' ? uint64_t{0} - magnitude : magnitude);
}

int64_t StringUtils::GetHex(std::string const& text)
{
    std::size_t const start = HasPrefix(text, "0x") ? 2 : 0;
    uint64_t value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        value = value * 16u + HexDigitValue(text[i]);
    }
    return static_cast<int64_t>(value);
}

uint64_t StringUtils::GetUInt(std::string const& text)
{
    // Tried in order: binary with "0b", plain digits, then hexadecimal with "0x"; any other text
    // gives 0, a signed decimal included, since IsAbsDec rejects the sign.
    if (IsBin(text, true)) {
        return static_cast<uint64_t>(GetBin(text));
    }
    if (IsAbsDec(text)) {
        return static_cast<uint64_t>(GetAbsDec(text));
    }
    if (IsHex(text, true)) {
        return static_cast<uint64_t>(GetHex(text));
    }
    return 0;
}

int64_t StringUtils::GetInt(std::string const& text)
{
    if (IsBin(text, true)) {
        return GetBin(text);
    }
    // IsDec accepts a sign, so GetInt takes "-12", where GetUInt returns 0.
    if (IsDec(text)) {
        return GetDec(text);
    }
    if (IsHex(text, true)) {
        return GetHex(text);
    }
    return 0;
}

long StringUtils::MoveToLine(FILE* file, unsigned int line)
{
    FATAL_IF(file != nullptr, false);
    std::rewind(file);
    unsigned int ends = 0;
    while (ends < line) {
        int const c = NextByte(file);
        if (c == EOF) {
            return -1;
        }
        if (EndsLine(file, c)) {
            ++ends;
        }
    }
    return std::ftell(file);
}

std::string StringUtils::ReadNextLine(FILE* file)
{
    return ReadNextLine(file, static_cast<bool*>(nullptr));
}

std::string StringUtils::ReadNextLine(FILE* file, bool* terminated)
{
    return ReadNextLine(file, terminated, false);
}

// Read byte by byte: a piece read with fgets hides every byte after a NUL, and a carriage return
// inside a piece could not end the line there.
std::string StringUtils::ReadNextLine(FILE* file, bool* terminated, bool stop_at_nul)
{
    FATAL_IF(file != nullptr, false);
    if (terminated != nullptr) {
        *terminated = false;
    }
    std::string line;
    // Bytes gather in a piece first: appending them one by one to the line costs more than reading them.
    char piece[256];
    std::size_t used = 0;
    // terminated stays false when end of file ends the line, so a caller can tell a last line
    // without a break.
    for (int c = NextByte(file); c != EOF; c = NextByte(file)) {
        if (EndsLine(file, c)) {
            if (terminated != nullptr) {
                *terminated = true;
            }
            break;
        }
        piece[used++] = static_cast<char>(c);
        if (used == sizeof piece) {
            line.append(piece, used);
            used = 0;
        }
        // The NUL itself stays as the last byte of the line.
        if (c == '\0' && stop_at_nul) {
            break;
        }
    }
    // Appends the bytes that did not fill a whole piece.
    line.append(piece, used);
    return line;
}

std::string StringUtils::ReadNextLine(FILE* file, char line_split, unsigned int* count)
{
    // A negative line_split turns joining off; count is then 0 for an empty line and 1 otherwise.
    if (line_split < 0) {
        std::string const line = ReadNextLine(file);
        if (count != nullptr) {
            *count = line.empty() ? 0 : 1;
        }
        return line;
    }
    // line_split is not negative here, so the classes can take it directly.
    FATAL_IF(!isprint(line_split));
    FATAL_IF(isalnum(line_split));
    FATAL_IF(isspace(line_split));
    std::string result;
    unsigned int lines = 0;
    // End of file stops the joining even after a line that ends with the split character.
    while (!std::feof(file)) {
        result += ReadNextLine(file);
        ++lines;
        // Joining goes on only when the first line_split in the result is its last character; it
        // becomes a line feed and the next line is appended. With '\\', the lines "a\\" and "b"
        // give "a\nb" and count 2.
        if (result.empty() || result.find(line_split) != result.size() - 1) {
            break;
        }
        result.back() = '\n';
    }
    if (count != nullptr) {
        *count = lines;
    }
    return result;
}

std::string StringUtils::ReadLine(FILE* file, unsigned int line)
{
    FATAL_IF(file != nullptr, false);
    if (MoveToLine(file, line) < 0) {
        return std::string();
    }
    return ReadNextLine(file);
}

// A regular file only: it can be read again from its start. Opening a FIFO waits for a writer, and a
// device such as /dev/zero never ends its first line.
std::string StringUtils::ReadLine(std::string const& path, unsigned int line)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::string();
    }
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return std::string();
    }
    // The file is closed on the way out after every successful fopen.
    std::string const result = ReadLine(file, line);
    std::fclose(file);
    return result;
}

std::string StringUtils::ConvertToId(std::string const& text)
{
    if (text.empty()) {
        // An empty text still gives a usable identifier.
        return "_";
    }
    std::string id = text;
    for (char& c : id) {
        // Every character that is not a letter, a digit or '_' becomes '_'.
        if (!std::isalpha(Uchar(c)) && !std::isdigit(Uchar(c)) && c != '_') {
            c = '_';
        }
    }
    // Runs of underscores shrink to one: each erase removes one underscore, and the search starts
    // again at the same place.
    std::size_t run = id.find("__");
    while (run != std::string::npos) {
        id.erase(run, 1);
        run = id.find("__", run);
    }
    if (!id.empty() && id[0] == '_') {
        id.erase(0, 1);
    }
    // The test looks at the first character of the original text, so "1a" becomes "_1a".
    if (std::isdigit(Uchar(text[0]))) {
        id.insert(id.begin(), '_');
    }
    return id;
}

void StringUtils::Print(FILE* file, std::string const& text, std::string const& prefix,
                        bool prefix_first_line, bool prefix_empty_lines)
{
    if (text.empty()) {
        return;
    }
    if (prefix.empty()) {
        // Without a prefix the text is written unchanged, line breaks included.
        std::fwrite(text.data(), 1, text.size(), file);
        return;
    }
    std::vector<std::string> lines = GetLines(text);
    // GetLines ends with an empty element when the text ends with a line break. It is dropped here
    // and written back as the '\n' after the last line, and carriage returns come out as '\n'.
    bool const ends_with_terminator = lines.back().empty();
    if (ends_with_terminator) {
        lines.pop_back();
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // For example, "a\n\nb" with prefix "> ", prefix_first_line true and prefix_empty_lines
        // false prints "> a", an empty line and "> b", with no final line feed.
        if ((i > 0 || prefix_first_line) && (!lines[i].empty() || prefix_empty_lines)) {
            std::fputs(prefix.c_str(), file);
        }
        std::fwrite(lines[i].data(), 1, lines[i].size(), file);
        if (i + 1 < lines.size() || ends_with_terminator) {
            std::fputc('\n', file);
        }
    }
}
