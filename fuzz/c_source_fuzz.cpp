// Fuzz target: the C tokenizer and the file-scope C reader on arbitrary text. Tokens lie in order inside
// the text and spell what it holds; what the reader accepts is consistent with the tokens; refusals are
// positioned inside the text; the blob header reader built on them holds together.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "blob_header_reader.h"
#include "c_source_reader.h"
#include "c_tokenizer.h"
#include "error_core.h"
#include "fuzz_support.h"

namespace {

using namespace EpochController;

void CheckTokens(CTokens const& tokens, std::string const& text)
{
    bool const joined = text.find('\\') != std::string::npos;
    std::size_t end = 0;
    for (std::size_t i = 0; i < tokens.All().size(); ++i) {
        CToken const& token = tokens.All()[i];
        ZUNO_FUZZ_CHECK(!token.text.empty());
        ZUNO_FUZZ_CHECK(token.pos >= end && token.pos < text.size());
        // Outside lines joined by a backslash, a token spells its characters (a digraph its meaning).
        if (!joined) {
            std::size_t const length = token.kind == CTokenKind::kPunctuator ? 1 : token.text.size();
            ZUNO_FUZZ_CHECK(token.kind == CTokenKind::kPunctuator ||
                            text.compare(token.pos, length, token.text) == 0);
            end = token.pos + length;
        } else {
            end = token.pos + 1;
        }
        // A directive starts with '#' at the start of a line and runs to the next line start.
        if (token.directive && !token.line_start) {
            ZUNO_FUZZ_CHECK(i > 0 && tokens.All()[i - 1].directive);
        }
        if (token.directive && token.line_start) {
            ZUNO_FUZZ_CHECK(Is(token, "#"));
        }
    }
}

void CheckSource(CSource const& source, CTokens const& tokens, std::string const& text)
{
    std::size_t numbers = 0;
    for (CToken const& token : tokens.All()) {
        numbers += token.kind == CTokenKind::kNumber ? 1 : 0;
    }
    std::unordered_set<std::string> names;
    std::size_t values = 0;
    for (auto const* arrays : {&source.arrays, &source.address_arrays}) {
        for (CArray const& array : *arrays) {
            ZUNO_FUZZ_CHECK(!array.name.empty() && array.pos < text.size());
            ZUNO_FUZZ_CHECK(names.insert(array.name).second);
            // The device's 32-bit sizes hold every count read: 8-byte elements, 4-byte addresses.
            ZUNO_FUZZ_CHECK(array.declared_count <= UINT32_MAX / (arrays == &source.arrays ? 8 : 4));
            ZUNO_FUZZ_CHECK(array.has_values || array.values.empty());
            values += array.values.size() + (array.has_values ? 0 : 1);
        }
    }
    // Every value and count read is a number token of the text.
    ZUNO_FUZZ_CHECK(values <= numbers);
    for (CDefine const& define : source.defines) {
        ZUNO_FUZZ_CHECK(!define.name.empty() && define.pos < text.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    try {
        CTokens const tokens(text, "fuzz.h");
        CheckTokens(tokens, text);
        CSource const source = ReadCSource(tokens);
        CheckSource(source, tokens, text);
    } catch (BaseError const& error) {
        ZUNO_FUZZ_CHECK(!error.ToString().empty());
        ZUNO_FUZZ_CHECK(error.GetPos() <= text.size());
        return 0;
    }
    try {
        BlobHeader const header(text, "fuzz.h");
        for (Blob const& blob : header.GetBlobs()) {
            ZUNO_FUZZ_CHECK(blob.runtime_words <= UINT32_MAX / 8);
            ZUNO_FUZZ_CHECK(blob.previous_bases <= UINT32_MAX / 4);
        }
    } catch (BaseError const& error) {
        // A header without any blob is refused as a whole, at no position.
        ZUNO_FUZZ_CHECK(!error.ToString().empty());
        ZUNO_FUZZ_CHECK(error.GetPos() == UINT_MAX || error.GetPos() <= text.size());
    }
    return 0;
}
