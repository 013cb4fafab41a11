// Reader of file-scope C: first the preprocessor directives (macros recorded, the conditionals a recorder's
// header uses followed, any other refused), then the declarations and function bodies of what remains.
#include "c_source_reader.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "blob_header_names.h"
#include "error_core.h"

namespace EpochController {

namespace {

// Largest element counts whose size in bytes the device's 32-bit sizes hold.
constexpr uint64_t kMaxRuntimeWords = UINT32_MAX / 8;
// UINT32_MAX / 4 is 1073741823 four-byte ECAddr elements; the runtime limit above gives 536870911
// eight-byte words.
constexpr uint64_t kMaxAddresses = UINT32_MAX / 4;

bool IsPlacementMacro(std::string_view name)
{
    return name == BlobHeaderNames::kConstSection || name == BlobHeaderNames::kRuntimeSection;
}

// C's integer suffixes: "u" and "l" or "ll" in either order, any case, "ll" of one case.
bool IsIntegerSuffix(std::string_view suffix)
{
    // Traces: "ULL" takes U, then LL, giving 3 of 3 and true. "lu" takes l, then u, true. "lL"
    // takes only l, since the case differs, so 1 of 2 and false. "uu" takes one u, false. An empty
    // suffix is true.
    std::size_t at = 0;
    auto const take_unsigned = [&suffix, &at] {
        bool const found = at < suffix.size() && (suffix[at] == 'u' || suffix[at] == 'U');
        at += found ? 1 : 0;
        return found;
    };
    auto const take_long = [&suffix, &at] {
        if (at < suffix.size() && (suffix[at] == 'l' || suffix[at] == 'L')) {
            // "ll" or "LL" is taken as two characters, while "lL" takes one.
            at += at + 1 < suffix.size() && suffix[at + 1] == suffix[at] ? 2 : 1;
        }
    };
    bool const unsigned_first = take_unsigned();
    take_long();
    if (!unsigned_first) {
        take_unsigned();
    }
    return at == suffix.size();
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
constexpr HexDigits kHexDigits;

unsigned DigitValue(char c)
{
    // The cast to unsigned char keeps a negative char inside the 256 entries.
    return kHexDigits.value[static_cast<unsigned char>(c)];
}

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// pos is the macro name's position; replacement holds every token after the name, including a
// function-like macro's parameter list.
struct Macro {
    std::size_t pos;
    bool function_like;
    std::vector<CToken> replacement;
};

// Only kind and text are compared, so spacing and positions do not matter. The four-iterator
// std::equal makes lists of different lengths unequal.
bool SameTokens(std::vector<CToken> const& a, std::vector<CToken> const& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](CToken const& x, CToken const& y) { return x.kind == y.kind && x.text == y.text; });
}

// Runs in two passes. Preprocess fills `code` with the tokens left outside directives and records
// the macros. ReadItem then walks `code` one file-scope item at a time, filling `source`.
class SourceReader {
  public:
    // `all` refers into `tokens`, which must outlive the reader.
    explicit SourceReader(CTokens const& tokens) : tokens(tokens), all(tokens.All()) {}

    CSource Read()
    {
        Preprocess();
        for (std::size_t i = 0; i < code.size();) {
            i = ReadItem(i);
        }
        // `source` is moved out, so Read is called once.
        return std::move(source);
    }

  private:
    // ---- preprocessor directives -------------------------------------------------------------

    // Index after the directive that starts at `i`.
    std::size_t DirectiveEnd(std::size_t i) const
    {
        std::size_t end = i + 1;
        // A directive runs up to the next token that starts a line.
        while (end < all.size() && !all[end].line_start) {
            ++end;
        }
        return end;
    }

    // The directive's name, empty for a null directive.
    std::string_view DirectiveName(std::size_t i, std::size_t end) const
    {
        return i + 1 < end ? all[i + 1].text : std::string_view();
    }

    bool IsDirective(std::size_t i, std::string_view name) const
    {
        // A directive needs its '#' to be flagged as a directive token and to start a line.
        return i < all.size() && all[i].directive && Is(all[i], "#") && all[i].line_start &&
               DirectiveName(i, DirectiveEnd(i)) == name;
    }

    void Preprocess()
    {
        code.reserve(all.size());
        // seen_anything makes only a conditional that comes before anything else, and while no
        // guard is open, a candidate include guard.
        bool seen_anything = false;
        bool guard_open = false;
        std::size_t guard_pos = 0;
        for (std::size_t i = 0; i < all.size();) {
            if (!all[i].directive) {
                code.push_back(&all[i]);
                seen_anything = true;
                ++i;
                continue;
            }
            std::size_t const end = DirectiveEnd(i);
            std::string_view const name = DirectiveName(i, end);
            std::size_t next = end;
            if (name.empty() || name == "include" || name == "include_next" || name == "pragma" ||
                name == "line" || name == "ident" || name == "warning" || name == "undef") {
                // Nothing that changes what the reader reads (an #undef only shortens a macro's reach).
            } else if (name == "define") {
                Define(i, end);
            } else if (name == "if" || name == "ifdef" || name == "ifndef") {
                // Conditional returns `end` for an include guard, so the guarded text is read as
                // usual. It returns the index after its #endif for a consumed default or linkage
                // line.
                next = Conditional(i, end, !seen_anything && !guard_open, guard_open);
                if (guard_open && next == end) {
                    guard_pos = all[i].pos;
                }
            } else if (name == "endif" && guard_open && end == i + 2) {
                guard_open = false;
            } else if (name == "error") {
                tokens.Fail("'#error' stops the compiler", all[i].pos);
            } else if (name == "elif" || name == "else" || name == "endif") {
                NotFollowed(i, end);
            } else {
                // all[i + 1] exists here, since the name is not empty.
                tokens.Fail("Unknown preprocessing directive '#" + std::string(name) + "'", all[i + 1].pos);
            }
            seen_anything = true;
            i = next;
        }
        if (guard_open) {
            tokens.Fail("Include guard without its '#endif'", guard_pos);
        }
    }

    [[noreturn]] void NotFollowed(std::size_t i, std::size_t end) const
    {
        std::string text;
        for (std::size_t k = i; k < end && text.size() < 60; ++k) {
            // No space goes between '#' and the directive name: tokens '#', 'ifdef', 'FOO' give
            // "#ifdef FOO". Tokens stop once the text reaches 60 characters.
            text += (k <= i + 1 ? "" : " ") + std::string(all[k].text);
        }
        tokens.Fail("Preprocessor conditional " + Quoted(text) +
                        " is not read: the reader follows an include guard around the whole file, "
                        "'#ifndef M' or '#if !defined(M)' around '#define M' alone, and '#ifdef __cplusplus' "
                        "around 'extern \"C\" {' or '}' alone",
                    all[i].pos);
    }

    // Reads the conditional at `i` (ending at `end`): a default definition and a C++ linkage line are
    // consumed to their #endif (the index after it is returned); an include guard opens (`end` is
    // returned and `guard_open` set). Anything else is refused.
    std::size_t Conditional(std::size_t i, std::size_t end, bool may_be_guard, bool& guard_open)
    {
        std::string_view const kind = all[i + 1].text;
        // n counts the directive's tokens: "#ifdef M" has 3.
        std::size_t const n = end - i;
        bool defined = true;  // the condition is "NAME is defined", else "NAME is not defined"
        std::size_t name_at = 0;
        if ((kind == "ifdef" || kind == "ifndef") && n == 3) {
            defined = kind == "ifdef";
            name_at = i + 2;
        } else if (kind == "if") {
            std::size_t k = i + 2;
            if (k < end && Is(all[k], "!")) {
                defined = false;
                ++k;
            }
            if (k < end && Is(all[k], "defined")) {
                ++k;
                if (k + 1 == end) {
                    name_at = k;
                } else if (k + 3 == end && Is(all[k], "(") && Is(all[k + 2], ")")) {
                    name_at = k + 1;
                }
            }
        }
        // Zero can stand for "not found", as a name is always at i + 2 or later.
        if (name_at == 0 || all[name_at].kind != CTokenKind::kIdentifier) {
            NotFollowed(i, end);
        }
        std::string_view const name = all[name_at].text;
        // #ifndef M / #define M ... / #endif: a default the build may override.
        if (!defined && IsDirective(end, "define") && DirectiveEnd(end) > end + 2 &&
            all[end + 2].text == name) {
            std::size_t const define_end = DirectiveEnd(end);
            if (IsDirective(define_end, "endif") && DirectiveEnd(define_end) == define_end + 2) {
                Define(end, define_end);
                return define_end + 2;
            }
            // Otherwise the define opens the guarded body. This is taken as an include guard only
            // at the start of the file.
            if (may_be_guard) {
                guard_open = true;
                return end;
            }
        }
        // #ifdef __cplusplus / extern "C" { or } / #endif: C++ linkage, which a C compiler skips.
        if (defined && name == "__cplusplus") {
            // k stops at the next directive; the tokens between must be exactly `extern "C" {` (3
            // tokens) or `}` (1). The returned index skips them, so they never reach `code`.
            std::size_t k = end;
            while (k < all.size() && !all[k].directive) {
                ++k;
            }
            bool const opens = k == end + 3 && Is(all[end], "extern") && all[end + 1].text == "\"C\"" &&
                               Is(all[end + 2], "{");
            bool const closes = k == end + 1 && Is(all[end], "}");
            if ((opens || closes) && IsDirective(k, "endif") && DirectiveEnd(k) == k + 2) {
                return k + 2;
            }
        }
        NotFollowed(i, end);
    }

    void Define(std::size_t i, std::size_t end)
    {
        if (i + 2 >= end || all[i + 2].kind != CTokenKind::kIdentifier) {
            tokens.Fail("Expected a macro name after '#define'",
                        i + 2 < end ? all[i + 2].pos : all[i + 1].pos);
        }
        CToken const& name = all[i + 2];
        // '(' counts as a parameter list only when it touches the name. "#define F(x)" is
        // function-like; "#define F (x)" is object-like, with replacement "(x)".
        bool const function_like =
            i + 3 < end && Is(all[i + 3], "(") && all[i + 3].pos == name.pos + name.text.size();
        Macro macro{name.pos, function_like, std::vector<CToken>(all.begin() + i + 3, all.begin() + end)};
        auto const known = macros.find(name.text);
        // An identical redefinition is accepted and ignored; a different one fails, naming the
        // first definition's line.
        if (known != macros.end()) {
            if (known->second.function_like != function_like ||
                !SameTokens(known->second.replacement, macro.replacement)) {
                tokens.Fail("Macro " + Quoted(name.text) + " is defined again, differently (first on line " +
                                std::to_string(LineNumber(known->second.pos)) + ")",
                            name.pos);
            }
            return;
        }
        // Only object-like macros are handed on as defines, e.g. the relocation index and base
        // symbol defines.
        if (!function_like) {
            source.defines.push_back(CDefine{std::string(name.text), name.pos, macro.replacement});
        }
        // The map keys are views into the token text, which lives with `tokens`.
        macros.emplace(name.text, std::move(macro));
    }

    // ---- file-scope declarations -------------------------------------------------------------

    CToken const& Code(std::size_t i) const { return *code[i]; }

    // Bounds-checked, so looking past the last token yields false instead of reading out of range.
    bool IsAt(std::size_t i, std::string_view text) const { return i < code.size() && Is(Code(i), text); }

    bool IsIdentifierAt(std::size_t i) const
    {
        return i < code.size() && Code(i).kind == CTokenKind::kIdentifier;
    }

    // The first token of a declaration after a placement macro (ECBLOB_CONST_SECTION), if any.
    std::size_t AfterPlacement(std::size_t i) const
    {
        return IsIdentifierAt(i) && IsPlacementMacro(Code(i).text) ? i + 1 : i;
    }

    // Order of qualifiers matters. uint64_t arrays take "static" then "const", and ECAddr arrays
    // only "static". Length lines take any run of both. So "const static uint64_t x[] = {1};"
    // falls through to SkipItem, which refuses its '['.
    std::size_t ReadItem(std::size_t i)
    {
        std::size_t const first = AfterPlacement(i);
        std::size_t k = first;
        k += IsAt(k, "static") ? 1 : 0;
        k += IsAt(k, "const") ? 1 : 0;
        if (IsAt(k, "uint64_t") && IsIdentifierAt(k + 1) && IsAt(k + 2, "[")) {
            return ReadArray(i, first, k, source.arrays, kMaxRuntimeWords);
        }
        k = first + (IsAt(first, "static") ? 1 : 0);
        if (IsAt(k, "ECAddr") && IsIdentifierAt(k + 1) && IsAt(k + 2, "[")) {
            return ReadArray(i, first, k, source.address_arrays, kMaxAddresses);
        }
        for (k = first; IsAt(k, "static") || IsAt(k, "const"); ++k) {
        }
        if (IsAt(k, "unsigned") && IsAt(k + 1, "int") && IsIdentifierAt(k + 2) && IsAt(k + 3, "=")) {
            return ReadLength(i, k + 2);
        }
        return SkipItem(i);
    }

    // A placement macro must expand to nothing where the file defines it.
    void CheckPlacement(std::size_t i) const
    {
        // A placement macro that this file never defines passes; the build supplies it.
        if (i >= code.size() || !IsPlacementMacro(Code(i).text)) {
            return;
        }
        auto const macro = macros.find(Code(i).text);
        if (macro != macros.end() && (macro->second.function_like || !macro->second.replacement.empty())) {
            tokens.Fail("Macro " + Quoted(Code(i).text) +
                            " expands to text where this file defines it: the reader does not expand macros",
                        Code(i).pos);
        }
    }

    void CheckNoMacro(CToken const& token) const
    {
        if (token.kind == CTokenKind::kIdentifier && macros.count(token.text) != 0) {
            tokens.Fail(Quoted(token.text) +
                            " is a macro of this file, used in a declaration: the reader does "
                            "not expand macros",
                        token.pos);
        }
    }

    std::size_t Expect(std::size_t i, std::string_view what) const
    {
        if (IsAt(i, what)) {
            return i + 1;
        }
        std::string message = "Expected " + Quoted(what);
        Fail(i, message);
    }

    // Only the first character of the offending token is quoted. Past the last token, the position
    // is the end of the text.
    [[noreturn]] void Fail(std::size_t i, std::string message) const
    {
        if (i < code.size()) {
            message += " instead of '" + std::string(1, Code(i).text[0]) + "'";
        }
        tokens.Fail(message, i < code.size() ? Code(i).pos : tokens.Text().size());
    }

    uint64_t Integer(std::size_t i, std::string const& what) const
    {
        if (i >= code.size()) {
            tokens.Fail("Expected an unsigned integer value (" + what + ")", tokens.Text().size());
        }
        return ReadCInteger(tokens, Code(i), what);
    }

    // [placement] qualifiers TYPE NAME [ ] = { values } ;  or  [placement] qualifiers TYPE NAME [ N ] ;
    std::size_t ReadArray(std::size_t i, std::size_t first, std::size_t type_at, std::vector<CArray>& into,
                          uint64_t max_count)
    {
        CheckPlacement(i);
        CArray array;
        // The qualifiers are joined by one space, e.g. "static const"; a placement macro before
        // them is left out.
        for (std::size_t k = first; k < type_at; ++k) {
            array.qualifiers += (k == first ? "" : " ") + std::string(Code(k).text);
        }
        for (std::size_t k = first; k <= type_at + 1; ++k) {
            CheckNoMacro(Code(k));
        }
        CToken const& name = Code(type_at + 1);
        array.name = std::string(name.text);
        array.pos = name.pos;
        // LineOf needs positions in text order, which holds because arrays are read in order.
        array.line = LineOf(Code(first).pos);
        // One name map serves both uint64_t and ECAddr arrays, so a name may not be reused across
        // the two.
        auto const earlier = arrays_by_name.find(array.name);
        if (earlier != arrays_by_name.end()) {
            tokens.Fail("Array " + Quoted(array.name) + " is defined twice (first on line " +
                            std::to_string(LineNumber(earlier->second)) + ")",
                        name.pos);
        }
        std::size_t k = type_at + 3;
        std::string const count_name = "element count of array " + Quoted(array.name);
        if (!IsAt(k, "]")) {
            array.declared_count = Integer(k, count_name);
            if (array.declared_count > max_count) {
                tokens.Fail("Invalid " + count_name + " " + Quoted(Code(k).text) +
                                ": the device's 32-bit sizes hold at most " + std::to_string(max_count) +
                                " elements of " + (max_count == kMaxAddresses ? "4" : "8") + " bytes",
                            Code(k).pos);
            }
            k = Expect(k + 1, "]");
            // With a count and no initializer, the array is a runtime one and has_values stays
            // false.
            if (!IsAt(k, "=")) {
                k = Expect(k, ";");
                arrays_by_name.emplace(array.name, name.pos);
                into.push_back(std::move(array));
                return k;
            }
            // Only uint64_t arrays are refused here; an ECAddr array may have both a count and
            // values.
            if (&into == &source.arrays) {
                Fail(k, "Expected ';'");  // an image is read from an array declared without a count
            }
        } else {
            ++k;
        }
        k = Expect(k, "=");
        k = Expect(k, "{");
        array.has_values = true;
        std::string const value_name = "value of array " + Quoted(array.name);
        // At least one value is required: "{}" fails in Integer on '}'. One trailing comma is
        // accepted: "{1, 2,}" reads 1 and 2.
        for (;;) {
            array.values.push_back(Integer(k, value_name));
            ++k;
            if (!IsAt(k, ",") && !IsAt(k, "}")) {
                Fail(k, "Expected either ',' or '}'");
            }
            // k moves past the ',' or '}' either way; the '}' ends the values.
            if (IsAt(k++, "}")) {
                break;
            }
            if (IsAt(k, "}")) {
                ++k;
                break;
            }
        }
        k = Expect(k, ";");
        CheckLength(array);
        // The name is registered only after the whole array is read, so a later length line for it
        // is refused.
        arrays_by_name.emplace(array.name, name.pos);
        into.push_back(std::move(array));
        return k;
    }

    // [static] [const] unsigned int NAME = W ;
    std::size_t ReadLength(std::size_t i, std::size_t name_at)
    {
        for (std::size_t k = i; k <= name_at; ++k) {
            CheckNoMacro(Code(k));
        }
        CToken const& name = Code(name_at);
        std::string const length_name(name.text);
        if (lengths.count(length_name) != 0) {
            tokens.Fail(Quoted(length_name) + " is defined twice", name.pos);
        }
        static std::string const kLen = "_len";
        // "foo_len" must come before array foo, because CheckLength runs only as an array is read.
        // A length whose array is read later, or never, is accepted.
        if (length_name.size() > kLen.size() &&
            length_name.compare(length_name.size() - kLen.size(), kLen.size(), kLen) == 0) {
            std::string const array = length_name.substr(0, length_name.size() - kLen.size());
            if (arrays_by_name.count(array) != 0) {
                tokens.Fail(Quoted(length_name) + " follows array " + Quoted(array) +
                                ": a length line comes before its array",
                            name.pos);
            }
        }
        // The value follows the '=' at name_at + 1.
        std::size_t const value_at = name_at + 2;
        uint64_t const count = Integer(value_at, length_name);
        std::size_t const k = Expect(value_at + 1, ";");
        lengths.emplace(length_name, std::make_pair(count, Code(value_at).pos));
        return k;
    }

    void CheckLength(CArray const& array)
    {
        auto const length = lengths.find(array.name + "_len");
        // With no length line, or a matching one, nothing is checked. "foo_len = 3" with "{1, 2}"
        // fails, saying foo holds 2 values.
        if (length == lengths.end() || length->second.first == array.values.size()) {
            return;
        }
        tokens.Fail("Invalid " + length->first + " '" + std::to_string(length->second.first) + "': array '" +
                        array.name + "' holds " + std::to_string(array.values.size()) +
                        (array.values.size() == 1 ? " value" : " values"),
                    length->second.second);
    }

    // Any other declaration, or a function definition: nothing is read from it but its ec_reloc calls;
    // an array in it, or a macro of this file, is refused.
    std::size_t SkipItem(std::size_t i)
    {
        CheckPlacement(i);
        std::size_t const first = AfterPlacement(i);
        int depth = 0;
        // depth counts (, [ and { alike. "int f(void) {" becomes a function, since its '{' at
        // depth 0 follows ')'. "struct S { int a; };" is a declaration: its '{' does not follow
        // ')', so its ';' inside braces does not end it.
        for (std::size_t k = first; k < code.size(); ++k) {
            CToken const& token = Code(k);
            if (Is(token, "{") && depth == 0 && k > first && Is(Code(k - 1), ")")) {
                return ReadFunction(first, k);
            }
            if (Is(token, ";") && depth == 0) {
                return k + 1;
            }
            if (Is(token, "(") || Is(token, "[") || Is(token, "{")) {
                ++depth;
            } else if (Is(token, ")") || Is(token, "]") || Is(token, "}")) {
                if (depth == 0) {
                    tokens.Fail("Unmatched " + Quoted(token.text), token.pos);
                }
                --depth;
            }
            // Any '[' at file scope outside the read array forms is refused, even inside
            // parentheses.
            if (Is(token, "[")) {
                tokens.Fail(
                    "Array declaration not read: the reader reads '[static] [const] uint64_t NAME [] = "
                    "{ values };', '[static] [const] uint64_t NAME [N];' and "
                    "'[static] ECAddr NAME [N] = { values };' alone",
                    token.pos);
            }
            CheckNoMacro(token);
        }
        // A declaration with no ';' consumes the rest of the code.
        return code.size();
    }

    // The function whose body opens at `open`; returns the index after its body.
    std::size_t ReadFunction(std::size_t first, std::size_t open)
    {
        std::string function;
        // The function's name is the last identifier before the first '(': "static void F(void)"
        // gives F, and "unsigned char *G(" gives G.
        for (std::size_t k = first; k < open && !Is(Code(k), "("); ++k) {
            if (Code(k).kind == CTokenKind::kIdentifier) {
                function = std::string(Code(k).text);
            }
        }
        int depth = 0;
        for (std::size_t k = open; k < code.size(); ++k) {
            CToken const& token = Code(k);
            if (Is(token, "{")) {
                ++depth;
            } else if (Is(token, "}") && --depth == 0) {
                return k + 1;
            } else if (Is(token, "uint64_t")) {
                tokens.Fail("'uint64_t' in a function body: the reader reads arrays at file scope alone",
                            token.pos);
            } else if (token.kind == CTokenKind::kIdentifier) {
                CheckBodyMacro(token);
                // ReadRelocCall returns the index of the call's ')', and the loop's ++k moves past
                // it.
                if (token.text == "ec_reloc" && IsAt(k + 1, "(")) {
                    k = ReadRelocCall(function, k + 1);
                }
            }
        }
        tokens.Fail("Function body without its closing '}'", Code(open).pos);
    }

    // A macro in a function body must be a number or a cast of a symbol, as the recorder's relocation
    // index and base symbol defines are.
    void CheckBodyMacro(CToken const& token) const
    {
        auto const macro = macros.find(token.text);
        if (macro == macros.end()) {
            return;
        }
        std::vector<CToken> const& r = macro->second.replacement;
        bool const number = r.size() == 1 && r[0].kind == CTokenKind::kNumber;
        // The cast's symbol must not itself be a macro of this file, since it would not be
        // expanded.
        bool const cast = r.size() == 8 && Is(r[0], "(") && Is(r[1], "(") && Is(r[2], "unsigned") &&
                          Is(r[3], "char") && Is(r[4], "*") && Is(r[5], ")") &&
                          r[6].kind == CTokenKind::kIdentifier && macros.count(r[6].text) == 0 &&
                          Is(r[7], ")");
        if (macro->second.function_like || !(number || cast)) {
            tokens.Fail(
                Quoted(token.text) +
                    " is a macro of this file that is neither a number nor '((unsigned char *)SYMBOL)': "
                    "the reader does not expand macros",
                token.pos);
        }
    }

    // The arguments of the call whose '(' is at `open`; returns the index of its ')'.
    std::size_t ReadRelocCall(std::string const& function, std::size_t open)
    {
        // The call starts with one empty argument, so "ec_reloc()" yields a single empty argument.
        CRelocCall call{function, {{}}};
        int depth = 0;
        for (std::size_t k = open; k < code.size(); ++k) {
            CToken const& token = Code(k);
            if (Is(token, "(") || Is(token, "[") || Is(token, "{")) {
                // The call's own '(' is not stored. Inner brackets are kept in the argument:
                // "ec_reloc(a, b[1], X)" gives {a}, {b [ 1 ]} and {X}.
                if (depth++ == 0) {
                    continue;
                }
            } else if (Is(token, ")") || Is(token, "]") || Is(token, "}")) {
                if (--depth == 0) {
                    source.reloc_calls.push_back(std::move(call));
                    return k;
                }
            } else if (Is(token, ",") && depth == 1) {
                call.arguments.emplace_back();
                continue;
            }
            if (token.kind == CTokenKind::kIdentifier) {
                CheckBodyMacro(token);
            }
            call.arguments.back().push_back(token);
        }
        tokens.Fail("Call of ec_reloc without its closing ')'", Code(open).pos);
    }

    // ---- positions -----------------------------------------------------------------------------

    // Zero-based line of `pos`; the positions asked come in text order, so the count goes on.
    unsigned LineOf(std::size_t pos)
    {
        // The count resumes at counted_to, so each call must pass a position no smaller than the
        // last.
        std::string const& text = tokens.Text();
        lines_before +=
            static_cast<unsigned>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted_to),
                                             text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
        counted_to = pos;
        return lines_before;
    }

    // One-based line of `pos`, for messages.
    std::size_t LineNumber(std::size_t pos) const
    {
        std::string const& text = tokens.Text();
        // Counts from the start of the text each time, so positions may come in any order.
        return 1 + static_cast<std::size_t>(
                       std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    }

    CTokens const& tokens;
    std::vector<CToken> const& all;
    std::vector<CToken const*> code;  // the tokens outside directives and skipped groups
    std::unordered_map<std::string_view, Macro> macros;
    std::unordered_map<std::string, std::size_t> arrays_by_name;  // -> position of the name
    // Length lines: name -> (value, position of the value).
    std::unordered_map<std::string, std::pair<uint64_t, std::size_t>> lengths;
    std::size_t counted_to = 0;
    unsigned lines_before = 0;
    CSource source;
};

}  // namespace

CSource ReadCSource(CTokens const& tokens)
{
    return SourceReader(tokens).Read();
}

uint64_t ReadCInteger(CTokens const& tokens, CToken const& token, std::string const& what)
{
    if (token.kind != CTokenKind::kNumber) {
        std::string const note = token.kind == CTokenKind::kIdentifier
                                     ? ": " + Quoted(token.text) +
                                           " is no integer constant, and macros are not "
                                           "expanded"
                                     : "";
        tokens.Fail("Expected an unsigned integer value (" + what + ")" + note, token.pos);
    }
    std::string_view const text = token.text;
    unsigned base = 10;
    std::size_t at = 0;
    // A leading "0x" or "0X" selects base 16. Any other leading '0' selects base 8, so "0" reads
    // as octal 0.
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        at = 2;
    } else if (text[0] == '0') {
        base = 8;
    }
    std::size_t const digits_start = at;
    uint64_t value = 0;
    bool too_large = false;
    // The loop stops at the first character whose value is not below the base. For "09" (base 8)
    // it stops at '9', which the suffix check then refuses.
    for (unsigned digit = 0; at < text.size() && (digit = DigitValue(text[at])) < base; ++at) {
        if (base == 16) {
            // A nonzero top nibble would be shifted out, so a hex value of more than 16
            // significant digits is too large.
            too_large = too_large || (value >> 60) != 0;
            value = value << 4 | digit;
            continue;
        }
        // The GCC/Clang builtins report whether the multiply or add wrapped. 18446744073709551616
        // is too large, while 18446744073709551615 fits.
        too_large = __builtin_mul_overflow(value, base, &value) || too_large;
        too_large = __builtin_add_overflow(value, digit, &value) || too_large;
    }
    std::string_view const suffix = text.substr(at);
    // No digits ("0x" alone), or a character outside uUlL after them, is malformed.
    // IsIntegerSuffix then checks the order: "10lul" passes this test but is refused as a suffix.
    bool const malformed = at == digits_start || suffix.find_first_not_of("uUlL") != std::string_view::npos;
    if (malformed || too_large || !IsIntegerSuffix(suffix)) {
        std::string const invalid = "Invalid " + what + " " + Quoted(text) + ": ";
        tokens.Fail(invalid + (malformed   ? std::string("Expected an unsigned integer value")
                               : too_large ? std::string("Its value is too large")
                                           : Quoted(suffix) + " is no integer suffix"),
                    token.pos);
    }
    return value;
}

}  // namespace EpochController
