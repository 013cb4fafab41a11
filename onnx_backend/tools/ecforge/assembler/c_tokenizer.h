// Tokenizer of C text as a compiler's first phases see it: lines joined at backslash-newline, comments
// and string and character literals skipped whole, digraphs read as the punctuators they stand for, and
// every preprocessor directive marked. Text a compiler would refuse, or read differently depending on
// its options, is refused with its position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace EpochController {

enum class CTokenKind : uint8_t {
    kIdentifier,  // keywords included
    kNumber,      // a preprocessing number: what starts with a digit, such as 0x1fUL or 12ab
    kString,      // a string literal, or the <name> of an #include
    kCharacter,   // a character constant
    kPunctuator,
};

struct CToken {
    std::string_view text;  // the spelling; a digraph reads as its punctuator ("<:" as "[")
    uint32_t pos;           // of the first character in the original text
    CTokenKind kind;
    bool line_start;  // the first token of a line (comments and joined lines do not break lines)
    bool directive;   // part of a preprocessor directive, its '#' included
};

class CTokens {
  public:
    // Tokenizes `text` of the file `file_name` (used in messages); throws a BaseError positioned in
    // `text` for a NUL byte, a trigraph, an unterminated comment or literal, a stray character, or a
    // text of 4 GiB or more.
    CTokens(std::string const& text, std::string const& file_name);
    CTokens(CTokens const&) = delete;
    CTokens& operator=(CTokens const&) = delete;

    std::vector<CToken> const& All() const { return tokens; }
    std::string const& Text() const { return text; }
    std::string const& FileName() const { return file_name; }

    // Throws a BaseError with `message` at `pos` of the original text, as every reader of C reports.
    [[noreturn]] void Fail(std::string const& message, std::size_t pos) const;

  private:
    void Tokenize(std::string_view joined);
    std::size_t Original(std::size_t joined_pos) const;

    std::string const& text;
    std::string const& file_name;
    std::string joined_text;  // the text with backslash-newlines removed, when it has any
    // (position in the joined text, characters removed up to there) at each removed backslash-newline.
    std::vector<std::pair<std::size_t, std::size_t>> joins;
    std::vector<CToken> tokens;
};

// Tells whether `token` is the identifier or punctuator `text`.
inline bool Is(CToken const& token, std::string_view text)
{
    return (token.kind == CTokenKind::kIdentifier || token.kind == CTokenKind::kPunctuator) &&
           token.text == text;
}

}  // namespace EpochController
