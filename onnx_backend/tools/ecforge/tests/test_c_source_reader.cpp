// Tests of the C tokenizer and file-scope reader: what C reads as, and where a refusal points, positions
// after joined lines included.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler_test_util.h"
#include "c_source_reader.h"
#include "c_tokenizer.h"
#include "error_core.h"
#include "strkit.h"

namespace {

using EpochController::CSource;
using EpochController::CTokens;
using EpochController::ReadCSource;
using EpochController::test::ExpectErrorAt;

// Feeds one text through the tokenizer and the file-scope reader, and checks that only what a
// compiler would see is read as arrays, defines and ec_reloc calls.
TEST(CSourceReaderTest, ReadsArraysDefinesAndCallsAsTheCompilerSeesThem)
{
    // The backslash after "// a" splices the next line into the comment, hiding "hidden". The
    // string and the block comment hide t and u. "<:", ":>", "<%" and "%>" stand for brackets and
    // braces. "0x1\\\nULL" joins into one token, and 017lu is octal 15.
    std::string const text =
        "#ifndef G\n#define G\n// a \\\n const uint64_t hidden [] = { 9 };\n"
        "static const char *s = \"uint64_t t [] = { 8 };\"; /* uint64_t u [] = { 7 }; */\n"
        "const uint64_t a <::> = <% 0x1\\\nULL, 017lu, 10, %>;\r\n"
        "static uint64_t a_rt[3u];\nstatic ECAddr a_prev_base_addrs[2] = { 0 };\n"
        "#define a_P_RELOC_IDX 1\n#define a_P_BASE_SYMBOL ((unsigned char *)pool)\n"
        "bool LL_ZUNO_EC_Inference_Init_n(void) { if (!ec_reloc(p, (ECInstr *)a_rt, a_P_RELOC_IDX, x, y)) {} "
        "}\n"
        "#endif\n";
    CTokens const tokens(text, "x.h");
    CSource const source = ReadCSource(tokens);
    ASSERT_EQ(source.arrays.size(), 2u);
    EXPECT_EQ(source.arrays[0].name, "a");
    EXPECT_EQ(source.arrays[0].values, (std::vector<uint64_t>{1, 15, 10}));
    // Counted zero-based over physical lines, so the line joined into the comment still counts.
    EXPECT_EQ(source.arrays[0].line, 5u);
    // arrays[1] is a_rt, a runtime array whose count 3u keeps its suffix.
    EXPECT_EQ(source.arrays[1].declared_count, 3u);
    ASSERT_EQ(source.address_arrays.size(), 1u);
    // The ECAddr array goes to address_arrays, not to arrays.
    EXPECT_EQ(source.address_arrays[0].declared_count, 2u);
    ASSERT_EQ(source.defines.size(), 3u);  // G and the two of the blob
    EXPECT_EQ(source.defines[1].name, "a_P_RELOC_IDX");
    // Only the ec_reloc call is recorded, with the function that holds it and each argument as a
    // list of tokens.
    ASSERT_EQ(source.reloc_calls.size(), 1u);
    EXPECT_EQ(source.reloc_calls[0].function, "LL_ZUNO_EC_Inference_Init_n");
    ASSERT_EQ(source.reloc_calls[0].arguments.size(), 5u);
    EXPECT_EQ(source.reloc_calls[0].arguments[2][0].text, "a_P_RELOC_IDX");
}

TEST(CSourceReaderTest, RefusalsPointAtWhatIsRefused)
{
    struct Row {
        std::string text;
        std::string message_start;
        unsigned line;  // zero-based
        unsigned col;   // zero-based
    };
    std::vector<Row> const rows{
        {"const uint64_t a [] = { 1 };\n#if 0\n#endif\n", "Preprocessor conditional '#if 0' is not read", 1,
         0},
        {"#ifdef __cplusplus\nint x;\n#endif\n", "Preprocessor conditional '#ifdef __cplusplus'", 0, 0},
        {"/* a \\\n b */ static uint64_t const a [] = { 1 };\n", "Array declaration not read", 1, 30},
        {"const uint64_t a [] = { 1, 0x\\\n2uu };\n",
         "Invalid value of array 'a' '0x2uu': 'uu' is no integer", 0, 27},
        {"#define N 2\nconst uint64_t a [N];\n", "Expected an unsigned integer value (element count of", 1,
         18},
        {"#define const\nconst uint64_t a [] = { 1 };\n", "'const' is a macro of this file", 1, 0},
        {"const uint64_t a [] = { 1 };\nconst uint64_t a [] = { 1 };\n", "Array 'a' is defined twice", 1, 15},
        {"const uint64_t a [] = { 1 };\nconst unsigned int a_len = 1;\n", "'a_len' follows array 'a'", 1, 19},
        {"static uint64_t a [536870912];\n", "Invalid element count of array 'a' '536870912'", 0, 19},
        {"const uint64_t a [] = { 1 };\n/* open\n", "Unterminated comment", 1, 0},
        {"const char *s = \"open;\n", "Missing terminating \" character", 0, 16},
        {"int f(void) { uint64_t x = 1; return 0; }\n", "'uint64_t' in a function body", 0, 14},
        {"#define X 1\n#define X 2\n", "Macro 'X' is defined again, differently (first on line 1)", 1, 8},
        {"int a;\r\n@\n", "Stray character '@' in C text", 1, 0},
        {"x \\ \n", "Blanks between a backslash and the line end", 0, 2},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            CTokens const tokens(row.text, "x.h");
            ReadCSource(tokens);
            ADD_FAILURE() << "no error";
        } catch (BaseError const& error) {
            // rfind with position 0 is 0 only when the first message begins with message_start;
            // the whole message is printed on failure.
            EXPECT_EQ(error.GetMsgs().front().rfind(row.message_start, 0), 0u) << error.GetMsgs().front();
            ExpectErrorAt(error, row.line, row.col);
        }
    }
}

}  // namespace
