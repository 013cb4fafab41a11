// Tokenizer of C text: the translation phases up to preprocessing tokens, with every position kept in the
// original text.
#include "c_tokenizer.h"

#include <algorithm>
#include <cstdio>

#include "error_core.h"

namespace EpochController {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Letters, '_', '$' and the bytes of UTF-8 sequences, as compilers take them into identifiers; digits
// continue them.
struct IdentifierCharacters {
    bool start[256];
    bool next[256];
    constexpr IdentifierCharacters() : start(), next()
    {
        for (unsigned c = 0; c < 256; ++c) {
            start[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80;
            next[c] = start[c] || (c >= '0' && c <= '9');
        }
    }
};
constexpr IdentifierCharacters kIdentifierCharacters;

bool IsIdStart(char c)
{
    return kIdentifierCharacters.start[static_cast<unsigned char>(c)];
}

bool IsIdChar(char c)
{
    return kIdentifierCharacters.next[static_cast<unsigned char>(c)];
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Punctuators of more than one character, longest first, with what a digraph stands for.
struct Punctuator {
    std::string_view spelling;
    std::string_view meaning;
};
constexpr Punctuator kLongPunctuators[] = {
    {"%:%:", "##"}, {"...", "..."}, {"<<=", "<<="}, {">>=", ">>="}, {"->", "->"}, {"++", "++"},
    {"--", "--"},   {"<<", "<<"},   {">>", ">>"},   {"<=", "<="},   {">=", ">="}, {"==", "=="},
    {"!=", "!="},   {"&&", "&&"},   {"||", "||"},   {"*=", "*="},   {"/=", "/="}, {"%=", "%="},
    {"+=", "+="},   {"-=", "-="},   {"&=", "&="},   {"^=", "^="},   {"|=", "|="}, {"##", "##"},
    {"<:", "["},    {":>", "]"},    {"<%", "{"},    {"%>", "}"},    {"%:", "#"},
};
constexpr std::string_view kSinglePunctuators = "[](){}.&*+-~!/%<>^|?:;=,#";

std::string CharText(char c)
{
    if (c > ' ' && c < 0x7f) {
        return std::string("'") + c + "'";
    }
    char code[8];
    std::snprintf(code, sizeof(code), "0x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return code;
}

}  // namespace

CTokens::CTokens(std::string const& text, std::string const& file_name) : text(text), file_name(file_name)
{
    if (text.size() > UINT32_MAX) {
        Fail("C text of 4 GiB or more", 0);
    }
    // A NUL byte is no text, as for the assembly readers; a compiler would drop it with a warning.
    std::size_t const nul = text.find('\0');
    if (nul != std::string::npos) {
        Fail("Unexpected NUL character", nul);
    }
    std::size_t removed = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char const c = text[at];
        if (c != '?' && c != '\r' && c != '\\') {
            continue;
        }
        // Trigraphs are replaced or kept by the compiler's options ("??/" even joins lines in comments).
        if (c == '?') {
            if (at + 2 < text.size() && text[at + 1] == '?' &&
                std::string_view("=/'()!<>-").find(text[at + 2]) != std::string_view::npos) {
                Fail("Trigraph '" + text.substr(at, 3) + "': compilers read it by their options", at);
            }
            continue;
        }
        if (c == '\r') {
            if (at + 1 == text.size() || text[at + 1] != '\n') {
                Fail("Carriage return without a line feed: compilers differ on ending a line there", at);
            }
            continue;
        }
        std::size_t end = at + 1;
        while (end < text.size() && IsBlank(text[end]) && text[end] != '\r') {
            ++end;
        }
        std::size_t const line_end = end < text.size() && text[end] == '\r' ? end + 1 : end;
        if (line_end >= text.size() || text[line_end] != '\n') {
            continue;
        }
        if (end != at + 1) {
            Fail("Blanks between a backslash and the line end: compilers differ on joining the lines", at);
        }
        if (joins.empty()) {
            joined_text.reserve(text.size());
        }
        joined_text.append(text, joined_text.size() + removed, at - joined_text.size() - removed);
        removed += line_end + 1 - at;
        joins.emplace_back(joined_text.size(), removed);
        at = line_end;
    }
    if (joins.empty()) {
        Tokenize(text);
        return;
    }
    joined_text.append(text, joined_text.size() + removed, std::string::npos);
    Tokenize(joined_text);
}

void CTokens::Tokenize(std::string_view s)
{
    std::size_t const n = s.size();
    tokens.reserve(n / 12);  // a value and its comma take 22 characters in a blob header
    bool line_start = true;
    bool in_directive = false;
    std::size_t directive_tokens = 0;  // tokens of the current directive so far
    bool header_name = false;          // an #include waits for its <name>
    std::size_t i = 0;
    while (i < n) {
        char const c = s[i];
        if (c == '\n') {
            line_start = true;
            in_directive = false;
            header_name = false;
            ++i;
            continue;
        }
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        char const next = i + 1 < n ? s[i + 1] : '\0';
        if (c == '/' && next == '*') {
            std::size_t const end = s.find("*/", i + 2);
            if (end == std::string_view::npos) {
                Fail("Unterminated comment", Original(i));
            }
            i = end + 2;
            continue;
        }
        if (c == '/' && next == '/') {
            std::size_t const end = s.find('\n', i + 2);
            i = end == std::string_view::npos ? n : end;
            continue;
        }
        std::size_t const start = i;
        CTokenKind kind = CTokenKind::kPunctuator;
        std::string_view spelling;
        char quote = '\0';
        if (header_name && c == '<') {
            std::size_t const end = s.find_first_of(">\n", i + 1);
            if (end == std::string_view::npos || s[end] != '>') {
                Fail("Missing terminating '>' of the included file's name", Original(i));
            }
            kind = CTokenKind::kString;
            i = end + 1;
        } else if (IsIdStart(c)) {
            while (i < n && IsIdChar(s[i])) {
                ++i;
            }
            std::string_view const word = s.substr(start, i - start);
            bool const prefix = word == "L" || word == "u" || word == "U" || word == "u8";
            if (prefix && i < n && (s[i] == '"' || (s[i] == '\'' && word != "u8"))) {
                quote = s[i];
            } else {
                kind = CTokenKind::kIdentifier;
            }
        } else if (IsDigit(c) || (c == '.' && IsDigit(next))) {
            kind = CTokenKind::kNumber;
            ++i;
            while (i < n && (IsIdChar(s[i]) || s[i] == '.')) {
                char const lower = static_cast<char>(s[i] | 0x20);
                bool const exponent =
                    (lower == 'e' || lower == 'p') && i + 1 < n && (s[i + 1] == '+' || s[i + 1] == '-');
                i += exponent ? 2 : 1;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            bool const may_be_long = std::string_view("%.<>-+&|*/=!^#:").find(c) != std::string_view::npos;
            for (Punctuator const& p : kLongPunctuators) {
                if (may_be_long && s.compare(i, p.spelling.size(), p.spelling) == 0) {
                    spelling = p.meaning;
                    i += p.spelling.size();
                    break;
                }
            }
            if (spelling.empty()) {
                if (kSinglePunctuators.find(c) == std::string_view::npos) {
                    Fail("Stray character " + CharText(c) + " in C text", Original(i));
                }
                ++i;
            }
        }
        if (quote != '\0') {
            kind = quote == '"' ? CTokenKind::kString : CTokenKind::kCharacter;
            for (++i; i < n && s[i] != quote && s[i] != '\n'; ++i) {
                if (s[i] == '\\' && i + 1 < n && s[i + 1] != '\n') {
                    ++i;
                }
            }
            if (i >= n || s[i] != quote) {
                Fail(std::string("Missing terminating ") + quote + " character", Original(start));
            }
            ++i;
        }
        if (spelling.empty()) {
            spelling = s.substr(start, i - start);
        }
        CToken token{spelling, static_cast<uint32_t>(Original(start)), kind, line_start, in_directive};
        if (line_start && kind == CTokenKind::kPunctuator && spelling == "#") {
            in_directive = true;
            token.directive = true;
            directive_tokens = 0;
        }
        if (in_directive) {
            ++directive_tokens;
            header_name = directive_tokens == 2 && kind == CTokenKind::kIdentifier &&
                          (spelling == "include" || spelling == "include_next" || spelling == "import");
        }
        tokens.push_back(token);
        line_start = false;
    }
}

std::size_t CTokens::Original(std::size_t joined_pos) const
{
    if (joins.empty()) {
        return joined_pos;
    }
    auto const after = std::upper_bound(joins.begin(), joins.end(), joined_pos,
                                        [](std::size_t pos, auto const& join) { return pos < join.first; });
    return after == joins.begin() ? joined_pos : joined_pos + std::prev(after)->second;
}

void CTokens::Fail(std::string const& message, std::size_t pos) const
{
    BaseError error(message);
    error.SetPos(text, static_cast<unsigned>(std::min(pos, text.size())));
    error.SetLine(file_name, 0);
    throw error;
}

}  // namespace EpochController
