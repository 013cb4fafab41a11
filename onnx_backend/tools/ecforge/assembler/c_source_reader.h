// Reader of the file-scope C that blob headers and SaveC sources hold: the `uint64_t` and `ECAddr` arrays,
// the object-like macros and the ec_reloc calls, read from the tokens as a compiler sees them. What it
// cannot read as a compiler would (other preprocessor conditionals, macros in the declarations it reads,
// other forms of array declarations) is refused with its position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "c_tokenizer.h"

namespace EpochController {

// One file-scope array of a C source: a constant image with values, or an array declared with its
// element count.
struct CArray {
    std::string name;
    std::string qualifiers;  // the words before the element type, single-spaced ("static const")
    unsigned line = 0;       // zero-based line of the declaration
    std::size_t pos = 0;     // of the name in the text
    bool has_values = false;
    std::vector<uint64_t> values;  // the initialiser (has_values)
    uint64_t declared_count = 0;   // the element count of `NAME[N]` (!has_values)
};

// An object-like macro: `#define NAME replacement`.
struct CDefine {
    std::string name;
    std::size_t pos = 0;              // of the name in the text
    std::vector<CToken> replacement;  // valid as long as the CTokens read
};

// A call of ec_reloc in a function body.
struct CRelocCall {
    std::string function;                        // the function whose body holds the call
    std::vector<std::vector<CToken>> arguments;  // valid as long as the CTokens read
};

struct CSource {
    std::vector<CArray> arrays;           // `uint64_t` arrays, in text order
    std::vector<CArray> address_arrays;   // `ECAddr` arrays, in text order
    std::vector<CDefine> defines;         // in text order
    std::vector<CRelocCall> reloc_calls;  // in text order
};

// Reads the C source that `tokens` hold; throws a BaseError positioned in the text for what it
// refuses. A length line `unsigned int NAME_len = W;` must come before the array NAME and give its
// number of values.
CSource ReadCSource(CTokens const& tokens);

// Returns the value of the C integer constant `token` (decimal, octal or "0x" hexadecimal with a suffix a
// compiler takes); throws a BaseError naming `what` for any other token or a value above 64 bits.
uint64_t ReadCInteger(CTokens const& tokens, CToken const& token, std::string const& what);

}  // namespace EpochController
