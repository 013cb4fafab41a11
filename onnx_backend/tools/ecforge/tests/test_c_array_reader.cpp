// Tests of the C-array reader: every text SaveC writes reads back to the image, and malformed arrays are
// reported with their exact message and position.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler_test_util.h"
#include "binary.h"
#include "binary_file.h"
#include "c_array_reader.h"
#include "error_core.h"
#include "io_test_support.h"
#include "strkit.h"

namespace {

using EpochController::Binary;
using EpochController::BinaryFile;
using EpochController::CArray;
using EpochController::CArrayImage;
using EpochController::ReadCArrays;
using EpochController::test::ExpectErrorAt;
using EpochController::test::FieldBytes;
using EpochController::test::WorkedExample;

// A small program with no debug info, used alongside WorkedExample as a second shape of image.
Binary ThreeWords()
{
    Binary binary;
    for (uint32_t const word : {0x3Du, 0x0C0C7C00u, 0x10u}) {
        binary.AddWord(word);
    }
    return binary;
}

// Runs each of two programs, with and without its header, through four combinations of qualifiers,
// length line and include line. Each SaveC text must read back as exactly one array whose values
// rebuild the image.
TEST(CArrayReaderTest, EveryFormOfSaveCReadsBackToTheImage)
{
    struct Form {
        std::string qualifiers;
        bool emit_length;
        bool emit_include;
    };
    for (Binary const& binary : {WorkedExample(), ThreeWords()}) {
        for (bool const remove_header : {false, true}) {
            std::vector<uint8_t> const image = binary.GetBinaryFile(remove_header).GetBytes();
            for (Form const& form : {Form{"const", true, true}, Form{"static const", false, false},
                                     Form{"", true, false}, Form{"static", false, true}}) {
                SCOPED_TRACE(form.qualifiers + (form.emit_length ? " length" : "") +
                             (form.emit_include ? " include" : "") + (remove_header ? " header-less" : ""));
                std::ostringstream text;
                // The BinaryFile is sized to the image and filled from it, so SaveC sees exactly
                // those bytes.
                BinaryFile file(image.size());
                file.Write(image);
                file.SaveC("blob", form.qualifiers, form.emit_length, form.emit_include, false, text);
                std::vector<CArray> const arrays = ReadCArrays(text.str(), "blob.c");
                ASSERT_EQ(arrays.size(), 1u);
                EXPECT_EQ(arrays[0].name, "blob");
                EXPECT_EQ(arrays[0].qualifiers, form.qualifiers);
                EXPECT_EQ(arrays[0].line, (form.emit_include ? 2u : 0u) + (form.emit_length ? 2u : 0u));
                EXPECT_TRUE(arrays[0].has_values);
                // CArrayImage turns the 64-bit values back into bytes for comparison.
                EXPECT_EQ(CArrayImage(arrays[0].values), image);
            }
        }
    }
}

TEST(CArrayReaderTest, OtherCLinesAreSkippedAndRuntimeArraysKeepTheirCount)
{
    // The first line is a comment, the second an include, then a function, a runtime array with no
    // values, a line of its own, and the values array with octal, suffixed hex, the largest
    // unsigned value and a trailing comma.
    std::string const text =
        "/* uint64_t in a comment */\n#include <stdint.h>\nstatic int f(void) { return 0; }\n"
        "static uint64_t _b[9];\nECBLOB_CONST_SECTION\n"
        "static const uint64_t _a [] = { 1, 010, 0X1fULL, 18446744073709551615u, };\n";
    std::vector<CArray> const arrays = ReadCArrays(text, "x.h");
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(arrays[0].name, "_b");
    EXPECT_FALSE(arrays[0].has_values);
    EXPECT_EQ(arrays[0].declared_count, 9u);
    // Lines are zero-based: _b is on the fourth line (3) and _a on the sixth (5).
    EXPECT_EQ(arrays[0].line, 3u);
    EXPECT_EQ(arrays[1].name, "_a");
    // 010 is octal 8, 0X1fULL is 31, 18446744073709551615u is UINT64_MAX, and the trailing comma
    // adds no value.
    EXPECT_EQ(arrays[1].values, (std::vector<uint64_t>{1, 8, 0x1F, UINT64_MAX}));
    EXPECT_EQ(arrays[1].line, 5u);
    // A text with no uint64_t array gives an empty list, not an error.
    EXPECT_TRUE(ReadCArrays("int main(void) { return 0; }\n", "x.c").empty());
}

TEST(CArrayReaderTest, ImageKeepsAllBytesWhenItStatesNoSize)
{
    // Each value is laid out little-endian, so the low byte 8 comes first.
    EXPECT_EQ(CArrayImage({0x0102030405060708u}), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    // A header-less image of one word fills two values, the last half with zeros that are dropped.
    EXPECT_EQ(CArrayImage({0x00000001CA057A7Au, 0x3Du}), FieldBytes({0xCA057A7A, 1, 0x3D}));
    // No values give no bytes.
    EXPECT_EQ(CArrayImage({}), std::vector<uint8_t>{});
}

// Each row must throw exactly one message for file "f.c". The position is checked by ExpectErrorAt
// with a zero-based line and column.
TEST(CArrayReaderTest, MalformedArraysAreReportedWhereTheyGoWrong)
{
    struct Row {
        std::string text;
        std::string message;
        unsigned line;
        unsigned col;
    };
    // Columns are zero-based; in "uint64_t a [] = 0x1;" the unexpected '0' is at column 16. The
    // last row builds its string with an explicit length, so the embedded NUL is kept instead of
    // ending the literal.
    std::vector<Row> const rows{
        {"const uint64_t a [] =\n{\n  0x1UL, 0xZ\n};\n",
         "Invalid value of array 'a' '0xZ': Expected an unsigned integer value", 2, 9},
        {"uint64_t a [] = 0x1;", "Expected '{' instead of '0'", 0, 16},
        {"uint64_t a [] = { 0x1 0x2 };", "Expected either ',' or '}' instead of '0'", 0, 22},
        {"uint64_t a [] = { 0x10000000000000000 };",
         "Invalid value of array 'a' '0x10000000000000000': Its value is too large", 0, 18},
        {"uint64_t a [] = { 12a };", "Invalid value of array 'a' '12a': Expected an unsigned integer value",
         0, 18},
        {"uint64_t a [] = { 0x1,", "Expected an unsigned integer value (value of array 'a')", 0, 22},
        {"uint64_t a [] = {};", "Expected an unsigned integer value (value of array 'a')", 0, 17},
        {"uint64_t a [] = { 0x1 }", "Expected ';'", 0, 23},
        {"uint64_t a [] { 0x1 };", "Expected '=' instead of '{'", 0, 14},
        {"uint64_t a[4;", "Expected ']' instead of ';'", 0, 12},
        {"const unsigned int a_len = 2;\n\nconst uint64_t a [] =\n{\n  0x1UL\n};\n",
         "Invalid a_len '2': array 'a' holds 1 value", 0, 27},
        {std::string("const uint64_t a [] = { 0x1 };\n// \0 in a comment\n", 50), "Unexpected NUL character",
         1, 3},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            ReadCArrays(row.text, "f.c");
            ADD_FAILURE() << "no error";
        } catch (BaseError const& error) {
            EXPECT_EQ(error.GetMsgs(), std::list<std::string>{row.message});
            EXPECT_EQ(error.GetFile(), "f.c");
            EXPECT_EQ(error.GetLine(), 0u);
            ExpectErrorAt(error, row.line, row.col);
        }
    }
}

}  // namespace
