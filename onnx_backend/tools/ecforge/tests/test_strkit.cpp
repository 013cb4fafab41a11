// Tests of StringUtils: trimming, search, lines, numbers, stream lines, identifiers and printing.
#include <gtest/gtest.h>

#include "io_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "strkit.h"

namespace {

// A copy of the library's whitespace set, used as the trim set in the table below.
std::string const kWs = StringUtils::kWhitespace;

// Runs in a private directory that is removed with its files afterwards.
class StringUtilsFileTest : public EpochController::test::TempDirTest {
  protected:
    // Reads all lines with ReadNextLine until the stream ends.
    static std::vector<std::string> ReadAll(std::string const& path)
    {
        // Loops until end of file. When the file ends with a terminator, the last call returns an
        // empty line, as the CRLF test below expects.
        std::vector<std::string> lines;
        FILE* file = std::fopen(path.c_str(), "r");
        EXPECT_NE(file, nullptr);
        while (!std::feof(file)) {
            lines.push_back(StringUtils::ReadNextLine(file));
        }
        std::fclose(file);
        return lines;
    }
};

// Captures what StringUtils::Print writes to a stream.
std::string PrintToString(std::string const& text, std::string const& prefix, bool first, bool empty)
{
    // A temporary file stands in for the stream. It is rewound and read back byte by byte so the
    // output is captured exactly.
    FILE* stream = std::tmpfile();
    StringUtils::Print(stream, text, prefix, first, empty);
    std::rewind(stream);
    std::string out;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        out += static_cast<char>(c);
    }
    std::fclose(stream);
    return out;
}

}  // namespace

TEST(StringUtils, CaseConversion)
{
    // The byte \xE9 is outside ASCII letters and passes through unchanged.
    EXPECT_EQ(StringUtils::ToUpper("wRite_3\xE9"), "WRITE_3\xE9");
    EXPECT_EQ(StringUtils::ToLower("BurstWriteINC"), "burstwriteinc");
}

TEST(StringUtils, Trimming)
{
    struct Row {
        std::string text, set, leading, trailing, both;
    };
    // An empty set trims nothing. The last row shows that the whitespace set includes \r, \n, \v
    // and \f, and that RemoveTrailing stops at z.
    std::vector<Row> const rows = {
        {"  a b \t", kWs, "a b \t", "  a b", "a b"},
        {"   ", kWs, "", "", ""},
        {"", kWs, "", "", ""},
        {" x ", "", " x ", " x ", " x "},
        {"xxaxx", "x", "axx", "xxa", "a"},
        {"\r\n\v\fz", kWs, "z", "\r\n\v\fz", "z"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("text '" + row.text + "' set '" + row.set + "'");
        EXPECT_EQ(StringUtils::RemoveLeading(row.text, row.set), row.leading);
        EXPECT_EQ(StringUtils::RemoveTrailing(row.text, row.set), row.trailing);
        EXPECT_EQ(StringUtils::RemoveLeadingAndTrailing(row.text, row.set), row.both);
    }
}

TEST(StringUtils, FindWithEscape)
{
    struct Row {
        std::string text, sub;
        unsigned long start;
        char escape;
        unsigned long expected;
    };
    // An escape character hides the next character from the search, and a doubled escape stands
    // for itself. In "x%%y" the y at 3 is found, while in "x%%%y" the third % escapes the y, so
    // the result is npos. A start at or past the end also gives npos.
    std::vector<Row> const rows = {
        {"x%y y", "y", 0, '%', 4},
        {"x%%y", "y", 0, '%', 3},
        {"x%%%y", "y", 0, '%', std::string::npos},
        {"abcabc", "bc", 2, '\0', 4},
        {"abc", "c", 3, '\0', std::string::npos},
        {"abc", "c", 99, '\0', std::string::npos},
        {"abc", "d", 0, '\0', std::string::npos},
        {"%y", "y", 0, '%', std::string::npos},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("text '" + row.text + "' sub '" + row.sub + "'");
        EXPECT_EQ(StringUtils::Find(row.text, row.sub, row.start, row.escape), row.expected);
    }
}

TEST(StringUtils, Replace)
{
    EXPECT_EQ(StringUtils::Replace("a.b.c", ".", "::", '\0'), "a::b::c");
    // Replacements are not searched again, so each a becomes aa exactly once. In the next line the
    // escaped dot is kept along with its backslash.
    EXPECT_EQ(StringUtils::Replace("aaa", "a", "aa", '\0'), "aaaaaa");
    EXPECT_EQ(StringUtils::Replace("a\\.b.c", ".", "-", '\\'), "a\\.b-c");
    EXPECT_EQ(StringUtils::Replace("\tx\t", "\t", " ", '\0'), " x ");
    EXPECT_EQ(StringUtils::Replace("", "x", "y", '\0'), "");
}

TEST(StringUtils, LinePositions)
{
    // Only \n counts here: empty text is one line, a trailing \n adds an empty last line, and a
    // lone \r does not split lines. GetLine keeps the \r of a CRLF and returns empty for a line
    // past the end.
    EXPECT_EQ(StringUtils::GetNumOfLines(""), 1u);
    EXPECT_EQ(StringUtils::GetNumOfLines("a\nb\n"), 3u);
    EXPECT_EQ(StringUtils::GetNumOfLines("a\rb"), 1u);
    EXPECT_EQ(StringUtils::GetLine("a\nb", 5), "");
    EXPECT_EQ(StringUtils::GetLine("a\nb", 1), "b");
    EXPECT_EQ(StringUtils::GetLine("a\r\nb", 0), "a\r");
    EXPECT_EQ(StringUtils::GetLine("a\n\nc", 1), "");

    struct Row {
        std::string text;
        unsigned pos, line, col;
    };
    std::vector<Row> const rows = {
        {"ab\ncd", 4, 1, 1}, {"ab\ncd", 99, 1, 2}, {"ab\ncd", 0, 0, 0},
        {"ab\ncd", 2, 0, 2}, {"ab\ncd", 3, 1, 0},  {"", 5, 0, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("pos " + std::to_string(row.pos));
        unsigned line = 77;
        unsigned col = 77;
        StringUtils::GetLineAndCol(row.text, row.pos, &line, &col);
        EXPECT_EQ(line, row.line);
        EXPECT_EQ(col, row.col);
    }
    unsigned line = 77;
    // A null column pointer is accepted; only the line is written.
    StringUtils::GetLineAndCol("a\nb", 3, &line, nullptr);
    EXPECT_EQ(line, 1u);
}

TEST(StringUtils, GetLines)
{
    using Lines = std::vector<std::string>;
    struct Row {
        std::string text;
        Lines lines;
    };
    // \r\n, a lone \r and \n each end a line. "\n\r" is therefore two terminators with an empty
    // line between them, and "a\r\r\nb" is a lone \r followed by a CRLF.
    std::vector<Row> const rows = {
        {"", {""}},       {"a\r\nb\rc\n", {"a", "b", "c", ""}}, {"a\n\rb", {"a", "", "b"}}, {"one", {"one"}},
        {"\n", {"", ""}}, {"a\r\r\nb", {"a", "", "b"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.text));
        EXPECT_EQ(StringUtils::GetLines(row.text), row.lines);
    }
}

TEST(StringUtils, NumberRecognition)
{
    struct Row {
        std::string text;
        bool bin_prefixed, bin_plain, hex_prefixed, hex_plain, abs_dec, dec;
    };
    // Prefixes must be lowercase ("0X10" fails everywhere), and a prefix with no digits fails.
    // "0b101" and "0b2" also pass as plain hex because b is a hex digit. IsAbsDec rejects a sign;
    // IsDec accepts + and -.
    std::vector<Row> const rows = {
        {"0x", false, false, false, false, false, false},   {"0x1F", false, false, true, false, false, false},
        {"0X10", false, false, false, false, false, false}, {"0b101", true, false, false, true, false, false},
        {"0b2", false, false, false, true, false, false},   {"101", false, true, false, true, true, true},
        {"-", false, false, false, false, false, false},    {"+12", false, false, false, false, false, true},
        {"-12", false, false, false, false, false, true},   {"", false, false, false, false, false, false},
        {"ff", false, false, false, true, false, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("text '" + row.text + "'");
        EXPECT_EQ(StringUtils::IsBin(row.text, true), row.bin_prefixed);
        EXPECT_EQ(StringUtils::IsBin(row.text, false), row.bin_plain);
        EXPECT_EQ(StringUtils::IsHex(row.text, true), row.hex_prefixed);
        EXPECT_EQ(StringUtils::IsHex(row.text, false), row.hex_plain);
        EXPECT_EQ(StringUtils::IsAbsDec(row.text), row.abs_dec);
        EXPECT_EQ(StringUtils::IsDec(row.text), row.dec);
    }
}

TEST(StringUtils, NumberConversion)
{
    struct Row {
        std::string text;
        uint64_t uint_value;
        int64_t int_value;
    };
    // A signed or unrecognised text gives 0 from GetUInt, and an uppercase prefix gives 0 from
    // both. The maximum unsigned value reads back as -1 through GetInt.
    std::vector<Row> const rows = {
        {"-12", 0, -12},
        {"+12", 0, 12},
        {"12", 12, 12},
        {"0xFf", 255, 255},
        {"0X10", 0, 0},
        {"0b1010", 10, 10},
        {"junk", 0, 0},
        {"18446744073709551615", UINT64_MAX, -1},
        {"0xffffffffffffffff", UINT64_MAX, -1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("text '" + row.text + "'");
        EXPECT_EQ(StringUtils::GetUInt(row.text), row.uint_value);
        EXPECT_EQ(StringUtils::GetInt(row.text), row.int_value);
    }
    EXPECT_EQ(StringUtils::GetBin("0b11"), 3);
    EXPECT_EQ(StringUtils::GetBin("11"), 3);
    EXPECT_EQ(StringUtils::GetAbsDec(""), 0);
    EXPECT_EQ(StringUtils::GetAbsDec("+7"), 7);
    EXPECT_EQ(StringUtils::GetDec("-7"), -7);
    EXPECT_EQ(StringUtils::GetHex("0xAb"), 171);
    EXPECT_EQ(StringUtils::GetHex("ab"), 171);
    EXPECT_EQ(StringUtils::GetHex("0xg1"), 1);
    // One past the 64-bit maximum gives 0, not a wrapped value.
    EXPECT_EQ(StringUtils::GetAbsDec("18446744073709551616"), 0);
}

TEST(StringUtils, ConvertToId)
{
    // Runs of underscores collapse to one ("a___b"), and a leading digit gets an underscore in
    // front ("9lives"). The empty text and the single dash give different results, "_" and "".
    std::vector<std::pair<std::string, std::string>> const rows = {
        {"my-file.v2", "my_file_v2"},
        {"9lives", "_9lives"},
        {"__x__y", "x_y"},
        {"", "_"},
        {"a___b", "a_b"},
        {"-", ""},
        {"9-", "_9_"},
        {"ok", "ok"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE("text '" + row.first + "'");
        EXPECT_EQ(StringUtils::ConvertToId(row.first), row.second);
    }
}

TEST(StringUtils, PrintToStream)
{
    struct Row {
        std::string text, prefix;
        bool first, empty;
        std::string expected;
    };
    // With first false the first line gets no prefix. With empty false empty lines stay bare. A
    // lone \r ends a line and comes out as \n when a prefix is set, while an empty prefix copies
    // "x\r\ny" unchanged. A trailing newline adds no prefixed empty line.
    std::vector<Row> const rows = {
        {"a\nb\n", "> ", true, true, "> a\n> b\n"},
        {"a\nb\n", "> ", false, true, "a\n> b\n"},
        {"a\n\nb", "> ", true, false, "> a\n\n> b"},
        {"a\n\nb", "> ", true, true, "> a\n> \n> b"},
        {"", "> ", true, true, ""},
        {"\n", "> ", true, true, "> \n"},
        {"x\r\ny", "", true, true, "x\r\ny"},
        {"x\r\ny\r", "# ", true, true, "# x\n# y\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.text) + " prefix '" + row.prefix + "'");
        EXPECT_EQ(PrintToString(row.text, row.prefix, row.first, row.empty), row.expected);
    }
}

TEST(StringUtils, PrintNumbersAndCollections)
{
    EXPECT_EQ(StringUtils::PrintInt(255u, 16, 0, '0'), "ff");
    EXPECT_EQ(StringUtils::PrintInt(255u, 16, 8, '0'), "000000ff");
    EXPECT_EQ(StringUtils::PrintInt(0u, 16, 0, '0'), "0");
    // A width of -1 pads to the full width of the type, so 32-bit unsigned values always print
    // eight hex digits.
    EXPECT_EQ(StringUtils::PrintInt(0xdeadbeefu, 16, -1, '0'), "deadbeef");
    EXPECT_EQ(StringUtils::PrintInt(1u, 16, -1, '0'), "00000001");
    EXPECT_EQ(StringUtils::PrintInt(5u, 2, 0, '0'), "101");
    EXPECT_EQ(StringUtils::PrintInt(-5, 10, 0, ' '), "-5");
    EXPECT_EQ(StringUtils::PrintDec(7u, 3, ' '), "  7");
    // A number wider than the given width is printed in full, not cut.
    EXPECT_EQ(StringUtils::PrintDec(1234u, 3, ' '), "1234");
    // A set prints in its sorted order. The last separator goes only between the final two
    // elements, and a single element or an empty collection prints no separator.
    EXPECT_EQ(StringUtils::Print(std::set<unsigned>{12, 3, 7}, ", ", ""), "3, 7, 12");
    EXPECT_EQ(StringUtils::Print(std::vector<std::string>{"a", "b", "c"}, ", ", " and "), "a, b and c");
    EXPECT_EQ(StringUtils::Print(std::vector<std::string>{"a", "b"}, ", ", " and "), "a and b");
    EXPECT_EQ(StringUtils::Print(std::vector<std::string>{"a"}, ", ", " and "), "a");
    EXPECT_EQ(StringUtils::Print(std::set<unsigned>{}, ", ", "."), "");
}

TEST_F(StringUtilsFileTest, ReadNextLineHandlesTerminatorsAndLongLines)
{
    // 3000 characters span several reads of at most 1023 characters, as the CRLF test below shows,
    // so the pieces must come back as one line.
    std::string const long_line(3000, 'x');
    std::string const path = Write("lines.txt", "a\r\nb\nc\rd\n" + long_line + "\nlast");
    std::vector<std::string> const lines = ReadAll(path);
    // A lone carriage return ends a line wherever it stands, as in GetLines.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[1], "b");
    EXPECT_EQ(lines[2], "c");
    EXPECT_EQ(lines[3], "d");
    EXPECT_TRUE(lines[4] == long_line) << "long line of " << lines[4].size() << " characters";
    EXPECT_EQ(lines[5], "last");

    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    while (!std::feof(file)) {
        StringUtils::ReadNextLine(file);
    }
    // After end of file, a further call returns an empty line.
    EXPECT_EQ(StringUtils::ReadNextLine(file), "");
    std::fclose(file);
}

TEST_F(StringUtilsFileTest, ReadNextLineKeepsCrLfSplitAcrossReadsAsOneTerminator)
{
    // 1022 characters and "\r" fill one 1023-character read exactly; the "\n" comes next.
    std::string const line(1022, 'y');
    // The reads must treat the \r at the end of one read and the \n at the start of the next as
    // one terminator, not two. The final "" comes from ReadAll's extra call after the last
    // terminator.
    std::string const path = Write("crlf.txt", line + "\r\nnext\r\n");
    std::vector<std::string> const expected = {line, "next", ""};
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(StringUtilsFileTest, ReadNextLineReportsTermination)
{
    std::string const path = Write("term.txt", "a\nb");
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    bool terminated = false;
    // terminated reports whether the line ended with a terminator. The "b" that ends the file has
    // none.
    EXPECT_EQ(StringUtils::ReadNextLine(file, &terminated), "a");
    EXPECT_TRUE(terminated);
    EXPECT_EQ(StringUtils::ReadNextLine(file, &terminated), "b");
    EXPECT_FALSE(terminated);
    std::fclose(file);
}

TEST_F(StringUtilsFileTest, ReadNextLineWithContinuation)
{
    // A split character just before a newline joins the next line. The split character is dropped
    // and the newline is kept in the text, so "a \\", "b\\" and "c" give "a \nb\nc". count is the
    // number of file lines read, 3 here.
    std::string const path = Write("cont.txt", "a \\\nb\\\nc\nd\n");
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    unsigned count = 0;
    EXPECT_EQ(StringUtils::ReadNextLine(file, '\\', &count), "a \nb\nc");
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(StringUtils::ReadNextLine(file, '\\', &count), "d");
    EXPECT_EQ(count, 1u);
    std::fclose(file);

    std::string const last = Write("cont_last.txt", "x\\");
    file = std::fopen(last.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // A split character at end of file still adds the newline, but only one file line was read.
    EXPECT_EQ(StringUtils::ReadNextLine(file, '\\', &count), "x\n");
    EXPECT_EQ(count, 1u);
    std::fclose(file);

    file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    // With -1 as the split character the backslash stays as text, and only the first file line is
    // read.
    EXPECT_EQ(StringUtils::ReadNextLine(file, static_cast<char>(-1), &count), "a \\");
    EXPECT_EQ(count, 1u);
    std::fclose(file);
}

TEST_F(StringUtilsFileTest, MoveToLineAndReadLine)
{
    std::string const content = "zero\none\ntwo\n";
    std::string const path = Write("three.txt", content);
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(StringUtils::MoveToLine(file, 0), 0);
    EXPECT_EQ(StringUtils::MoveToLine(file, 1), 5);
    EXPECT_EQ(StringUtils::MoveToLine(file, 3), static_cast<long>(content.size()));
    EXPECT_EQ(StringUtils::ReadLine(file, 3), "");
    EXPECT_EQ(StringUtils::MoveToLine(file, 4), -1);
    EXPECT_EQ(StringUtils::ReadLine(file, 4), "");
    EXPECT_EQ(StringUtils::ReadLine(file, 2), "two");
    std::fclose(file);

    // The path version opens the file itself and returns an empty line when the file cannot be
    // opened.
    EXPECT_EQ(StringUtils::ReadLine(path, 1), "one");
    EXPECT_EQ(StringUtils::ReadLine(dir + "/missing.txt", 0), "");
}

TEST(StringUtilsDeathTest, ContractViolations)
{
    std::string const prefix = "Fatal error: Expression '";
    // EXPECT_DEATH matches the message as a regular expression, so dots and parentheses are
    // escaped. Each call breaks one rule: empty sub, escape equal to the first character of sub,
    // null file, or a split character that fails the check.
    EXPECT_DEATH(StringUtils::Find("abc", "", 0, '\0'),
                 prefix + "!sub\\.empty\\(\\)' is false \\(file '.*strkit\\.cpp', line [0-9]+\\)");
    EXPECT_DEATH(StringUtils::Replace("abc", "%", "x", '%'), prefix + "escape != sub\\[0\\]' is false");
    EXPECT_DEATH(StringUtils::MoveToLine(nullptr, 1), prefix + "file != nullptr' is false");
    EXPECT_DEATH(StringUtils::ReadLine(static_cast<FILE*>(nullptr), 1), prefix + "file != nullptr' is false");
    EXPECT_DEATH(StringUtils::ReadNextLine(nullptr), prefix + "file != nullptr' is false");
    unsigned count = 0;
    EXPECT_DEATH(StringUtils::ReadNextLine(stdin, '\t', &count),
                 prefix + "!isprint\\(line_split\\)' is true");
    EXPECT_DEATH(StringUtils::ReadNextLine(stdin, 'a', &count), prefix + "isalnum\\(line_split\\)' is true");
    EXPECT_DEATH(StringUtils::ReadNextLine(stdin, ' ', &count), prefix + "isspace\\(line_split\\)' is true");
}
