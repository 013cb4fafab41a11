// Tests of SimpleTextParser and SimpleTextFileParser: tokens, characters, numbers with ranges, files and
// errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "io_test_support.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "textscan.h"

using ::testing::ElementsAre;

namespace {

// Runs `parse` on a parser over `text` and returns the message of the BaseError it throws, or
// "no error".
std::string ErrorOf(std::string const& text, std::function<void(SimpleTextParser&)> const& parse)
{
    SimpleTextParser parser(text);
    try {
        parse(parser);
    } catch (BaseError const& error) {
        // Each parser error in these tests is expected to carry exactly one message. An empty
        // message list still returns an empty string, so the comparison fails instead of calling
        // front() on an empty vector.
        EXPECT_EQ(error.GetMsgs().size(), 1u);
        return error.GetMsgs().empty() ? std::string() : error.GetMsgs().front();
    }
    // A fixed sentinel lets callers compare success and failure in one string; SignedNumbers
    // switches on this exact text to choose between the parsed value and the error.
    return "no error";
}

// Runs in a private directory that is removed with its files afterwards.
class TextFileParserTest : public EpochController::test::TempDirTest {
  protected:
    // Returns the significant lines of a file with the line index after each.
    static std::vector<std::string> Lines(SimpleTextFileParser& parser)
    {
        std::vector<std::string> lines;
        while (parser.NextLine()) {
            // GetLineCount gives the zero-based index of the physical line just read, so the "@n"
            // suffix shows which lines NextLine skipped; NextLine returns false at end of file.
            lines.push_back(parser.GetText() + "@" + std::to_string(parser.GetLineCount()));
        }
        return lines;
    }
};

}  // namespace

TEST(SimpleTextParser, PunctuationAndDelimiters)
{
    std::set<char> const& punct = SimpleTextParser::GetPunctChars();
    // GetPunctChars hands out a reference to one shared set: two calls give the same address.
    EXPECT_EQ(&punct, &SimpleTextParser::GetPunctChars());
    // The set holds 31 characters. '_' is not among them, so a name such as pool_a stays one
    // token, while '(' and '-' split tokens.
    EXPECT_EQ(punct.size(), 31u);
    EXPECT_EQ(punct.count('_'), 0u);
    EXPECT_EQ(punct.count('('), 1u);
    EXPECT_EQ(punct.count('-'), 1u);
    EXPECT_EQ(punct.count('a'), 0u);
    // With an empty extra set, whitespace such as '\v' still delimits, while a non-ASCII byte does
    // not.
    EXPECT_TRUE(SimpleTextParser::IsDelimiter({}, '\v'));
    EXPECT_TRUE(SimpleTextParser::IsDelimiter({':'}, ':'));
    EXPECT_FALSE(SimpleTextParser::IsDelimiter({':'}, 'x'));
    EXPECT_FALSE(SimpleTextParser::IsDelimiter({}, '\xE9'));
}

TEST(SimpleTextParser, Tokens)
{
    struct Row {
        std::string text;
        bool punct;
        std::string token;
        unsigned pos_after;
    };
    // With punctuation as delimiters, "pool_a(0x10)" stops before '(' at 6, and "-5" yields an
    // empty token at 0 because '-' is itself a delimiter. Without punctuation, leading spaces are
    // skipped and "write" ends at 2+5=7, "a(b)" and ";;text" stay whole, and "   " is consumed to
    // 3 with an empty token.
    std::vector<Row> const rows = {
        {"pool_a(0x10)", true, "pool_a", 6}, {"-5", true, "", 0},   {"  write 3", false, "write", 7},
        {"a(b)", false, "a(b)", 4},          {"   ", false, "", 3}, {"", true, "", 0},
        {";;text", false, ";;text", 6},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("text '" + row.text + "'");
        SimpleTextParser parser(row.text);
        EXPECT_EQ(parser.ParseToken(row.punct ? SimpleTextParser::GetPunctChars() : std::set<char>{}),
                  row.token);
        // The returned token and GetToken agree, so later error reports can quote the last token
        // read.
        EXPECT_EQ(parser.GetToken(), row.token);
        EXPECT_EQ(parser.GetPos(), row.pos_after);
    }
}

TEST(SimpleTextParser, RestAndFinished)
{
    SimpleTextParser parser("  text  \t");
    // ParseRest trims trailing whitespace from the result but keeps the leading spaces. GetToken
    // keeps the raw remainder, and the position moves to the end (9).
    EXPECT_EQ(parser.ParseRest(), "  text");
    EXPECT_EQ(parser.GetToken(), "  text  \t");
    EXPECT_EQ(parser.GetPos(), 9u);
    EXPECT_TRUE(parser.IsFinished());

    SimpleTextParser spaces("a   ");
    spaces.ParseToken({});
    // IsFinished is true once only whitespace is left after the token: "a   " finishes, "a  b"
    // does not and stops at 'b'.
    EXPECT_TRUE(spaces.IsFinished());
    EXPECT_EQ(spaces.GetPos(), 4u);
    SimpleTextParser more("a  b");
    more.ParseToken({});
    EXPECT_FALSE(more.IsFinished());
    EXPECT_EQ(more.GetPos(), 3u);
}

TEST(SimpleTextParser, SetPos)
{
    SimpleTextParser parser("abc");
    // The text length itself is a valid position and means finished.
    parser.SetPos(3);
    EXPECT_TRUE(parser.IsFinished());
    parser.SetPos(1);
    EXPECT_EQ(parser.ParseToken({}), "bc");
    try {
        // Past the end, SetPos throws a plain std::string rather than a BaseError, so it is caught
        // here by that type.
        parser.SetPos(4);
        FAIL() << "no exception";
    } catch (std::string const& message) {
        EXPECT_EQ(message, "Invalid text parser position 4");
    }
}

TEST(SimpleTextParser, Characters)
{
    SimpleTextParser parser(" [ x");
    // ParseChar skips leading spaces. An empty allowed set accepts any character.
    EXPECT_EQ(parser.ParseChar({'['}), '[');
    EXPECT_EQ(parser.ParseChar({}), 'x');
    // At the end of the text ParseChar returns '\0' without throwing, and the position stays at
    // the length, 4.
    EXPECT_EQ(parser.ParseChar({}), '\0');
    EXPECT_EQ(parser.GetPos(), 4u);

    struct Row {
        std::string text;
        std::set<char> allowed;
        std::string message;
    };
    // The message shape follows the allowed count: one gives "Expected ']'", two give "either …
    // or", and three or more give "one of" in set order ('(' < ':' < ']'). When nothing is left to
    // read, the " instead of" part is dropped.
    std::vector<Row> const rows = {
        {"x", {'(', ')'}, "Expected either '(' or ')' instead of 'x'"},
        {"", {'(', ')'}, "Expected either '(' or ')'"},
        {":", {']'}, "Expected ']' instead of ':'"},
        {"  ", {']'}, "Expected ']'"},
        {"x", {']', '(', ':'}, "Expected one of '(', ':', ']' instead of 'x'"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("text '" + row.text + "'");
        EXPECT_EQ(ErrorOf(row.text, [&](SimpleTextParser& p) { p.ParseChar(row.allowed); }), row.message);
    }

    // A refused character is consumed, and the error points after it.
    SimpleTextParser refused(" a:b");
    // Punctuation delimits here, so the token is "a" and the position stops before ':' at 2.
    refused.ParseToken(SimpleTextParser::GetPunctChars());
    try {
        refused.ParseChar({']'});
        FAIL() << "no exception";
    } catch (BaseError const& error) {
        // The caret line has 3 prefix columns (" > ") plus position 3, so the ^ sits under 'b',
        // just after the consumed ':'.
        EXPECT_EQ(error.ToString(), "Expected ']' instead of ':' (pos 3)\n"
                                    " >  a:b\n"
                                    "      ^");
    }
    EXPECT_EQ(refused.GetPos(), 3u);
}

TEST(SimpleTextParser, UnsignedNumbers)
{
    struct Row {
        std::string text;
        unsigned min_val, max_val;
        unsigned value;
        unsigned pos_after;
    };
    // The position counts skipped spaces, e.g. 2+4=6 for "  0x1F". Uppercase "0X" is not a prefix,
    // so only "0" is read and parsing stops at 1. "007" is decimal 7. UINT_MAX is reached in both
    // decimal and hex. Reading stops at the first non-digit, as in "12ab" → 12.
    std::vector<Row> const rows = {
        {"  0x1F]", 0, 255, 31, 6},
        {"0X10", 0, 255, 0, 1},
        {"0b101 ", 0, 7, 5, 5},
        {"007", 0, 7, 7, 3},
        {"4294967295", 0, UINT_MAX, UINT_MAX, 10},
        {"0xffffffff", 0, UINT_MAX, UINT_MAX, 10},
        {"63)", 0, 63, 63, 2},
        {"5", 5, 5, 5, 1},
        {"12ab", 0, 100, 12, 2},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("text '" + row.text + "'");
        SimpleTextParser parser(row.text);
        EXPECT_EQ(parser.ParseUInt("value", row.min_val, row.max_val), row.value);
        EXPECT_EQ(parser.GetPos(), row.pos_after);
    }

    SimpleTextParser parser("9223372036854775807");
    // ParseULong accepts values up to LONG_MAX inclusive.
    EXPECT_EQ(parser.ParseULong("offset", 0, LONG_MAX), static_cast<unsigned long>(LONG_MAX));
}

TEST(SimpleTextParser, UnsignedNumberErrors)
{
    struct Row {
        std::string text, name;
        unsigned min_val, max_val;
        std::string message;
    };
    // The quoted text is what was read: "0b2" quotes only "0b" because '2' is not a binary digit.
    // When no digit starts the text (")", "", "-1"), the name goes in parentheses instead.
    // 4294967296 reads but exceeds UINT_MAX, so it is too large. Anything from 2^63 =
    // 9223372036854775808 upward, in any base, is refused as not an unsigned value at all.
    std::vector<Row> const rows = {
        {"0b", "LSB", 0, 31, "Invalid LSB '0b': Expected an unsigned integer value"},
        {"0x", "value", 0, 31, "Invalid value '0x': Expected an unsigned integer value"},
        {"0b2", "LSB", 0, 31, "Invalid LSB '0b': Expected an unsigned integer value"},
        {")", "LSB", 0, 31, "Expected an unsigned integer value (LSB)"},
        {"", "label", 0, 31, "Expected an unsigned integer value (label)"},
        {"-1", "timeout", 0, 31, "Expected an unsigned integer value (timeout)"},
        {"64", "IP id", 0, 63, "Invalid IP id '64': Allowed values are between 0 and 63 included"},
        {"4", "IP id", 5, 5, "Invalid IP id '4': Only allowed value is 5"},
        {"2", "flag", 0, 1, "Invalid flag '2': Only allowed values are 0 and 1"},
        {"4294967296", "value", 0, UINT_MAX, "Invalid value '4294967296': Its value is too large"},
        {"18446744073709551615", "value", 0, UINT_MAX,
         "Invalid value '18446744073709551615': Expected an unsigned integer value"},
        {"9223372036854775808", "value", 0, UINT_MAX,
         "Invalid value '9223372036854775808': Expected an unsigned integer value"},
        // 2^64 would wrap to 0 and 2^64 + 5 to 5: both must be refused, not read as small numbers.
        {"18446744073709551616", "value", 0, UINT_MAX,
         "Invalid value '18446744073709551616': Expected an unsigned integer value"},
        {"0x10000000000000005", "value", 0, UINT_MAX,
         "Invalid value '0x10000000000000005': Expected an unsigned integer value"},
        {"0b10000000000000000000000000000000000000000000000000000000000000001", "value", 0, UINT_MAX,
         "Invalid value '0b10000000000000000000000000000000000000000000000000000000000000001': Expected an "
         "unsigned integer value"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("text '" + row.text + "'");
        EXPECT_EQ(
            ErrorOf(row.text, [&](SimpleTextParser& p) { p.ParseUInt(row.name, row.min_val, row.max_val); }),
            row.message);
    }
    // ParseULong builds its range sentence the same way as ParseUInt.
    EXPECT_EQ(ErrorOf("70", [](SimpleTextParser& p) { p.ParseULong("register id", 0, 63); }),
              "Invalid register id '70': Allowed values are between 0 and 63 included");
}

TEST(SimpleTextParser, SignedNumbers)
{
    struct Row {
        std::string text;
        int min_val, max_val;
        std::string result;
    };
    // A leading '-' is accepted after skipped spaces, but a lone '-' is quoted as the refused
    // text. A leading '+' is not a sign and quotes empty text. Signed parsing has no hex prefix,
    // so "0x10" reads 0. One past INT_MAX or INT_MIN, and any longer digit string, is reported as
    // too large rather than wrapping.
    std::vector<Row> const rows = {
        {" -12 x", -20, 20, "-12"},
        {"0", 0, 0, "0"},
        {"2147483647", INT_MIN, INT_MAX, "2147483647"},
        {"-2147483648", INT_MIN, INT_MAX, "-2147483648"},
        {"-", -5, 5, "Invalid offset '-': A signed integer value was expected"},
        {"", -5, 5, "Invalid offset '': A signed integer value was expected"},
        {"+3", -5, 5, "Invalid offset '': A signed integer value was expected"},
        {"0x10", -5, 100, "0"},
        {"6", -5, 5, "Invalid offset '6': Allowed values are between -5 and 5 included"},
        {"-2", -1, 0, "Invalid offset '-2': Only allowed values are -1 and 0"},
        {"2147483648", INT_MIN, INT_MAX, "Invalid offset '2147483648': Its value is too large"},
        {"-2147483649", INT_MIN, INT_MAX, "Invalid offset '-2147483649': Its value is too large"},
        {"99999999999999999999", INT_MIN, INT_MAX,
         "Invalid offset '99999999999999999999': Its value is too large"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE("text '" + row.text + "'");
        std::string result;
        std::string const error = ErrorOf(row.text, [&](SimpleTextParser& p) {
            result = std::to_string(p.ParseInt("offset", row.min_val, row.max_val));
        });
        // Success and failure are folded into one string so each row needs a single expected
        // column.
        EXPECT_EQ(error == "no error" ? result : error, row.result);
    }

    struct LongRow {
        std::string text;
        std::string result;
    };
    // The bounds are LONG_MIN and LONG_MAX exactly: one past either side is too large, as is
    // 2^64-1.
    std::vector<LongRow> const long_rows = {
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "Invalid delta '9223372036854775808': Its value is too large"},
        {"-9223372036854775809", "Invalid delta '-9223372036854775809': Its value is too large"},
        // 2^64 - 1 would wrap to -1: refused, not read as a small number.
        {"18446744073709551615", "Invalid delta '18446744073709551615': Its value is too large"},
    };
    for (LongRow const& row : long_rows) {
        SCOPED_TRACE("text '" + row.text + "'");
        std::string result;
        std::string const error = ErrorOf(row.text, [&](SimpleTextParser& p) {
            result = std::to_string(p.ParseLong("delta", LONG_MIN, LONG_MAX));
        });
        EXPECT_EQ(error == "no error" ? result : error, row.result);
    }
}

TEST(SimpleTextParser, RangeSentences)
{
    SimpleTextParser parser("");
    // The sentence is chosen by span: min == max gives "value is", max == min+1 lists both values,
    // and anything wider gives "between … included". The extremes of long print without overflow.
    EXPECT_EQ(parser.GetOutOfRangeErrorMsg(5, 5), "Only allowed value is 5");
    EXPECT_EQ(parser.GetOutOfRangeErrorMsg(0, 1), "Only allowed values are 0 and 1");
    EXPECT_EQ(parser.GetOutOfRangeErrorMsg(-3, 8), "Allowed values are between -3 and 8 included");
    EXPECT_EQ(parser.GetOutOfRangeErrorMsg(LONG_MIN, LONG_MAX),
              "Allowed values are between -9223372036854775808 and 9223372036854775807 included");
}

TEST(SimpleTextParser, ThrowErrorForms)
{
    // With one argument the message is used as is. With two, "Expected X instead of 'Y'" is built,
    // and an empty string or '\0' drops the " instead of" part.
    EXPECT_EQ(ErrorOf("", [](SimpleTextParser& p) { p.ThrowError("Unexpected character 'x'"); }),
              "Unexpected character 'x'");
    EXPECT_EQ(ErrorOf("", [](SimpleTextParser& p) { p.ThrowError("a value", std::string("q")); }),
              "Expected a value instead of 'q'");
    EXPECT_EQ(ErrorOf("", [](SimpleTextParser& p) { p.ThrowError("a value", std::string()); }),
              "Expected a value");
    EXPECT_EQ(ErrorOf("", [](SimpleTextParser& p) { p.ThrowError("a value", '\0'); }), "Expected a value");
}

TEST(SimpleTextParser, ErrorReportOfAnOperandInRange)
{
    SimpleTextParser parser("write 70 5 0x1");
    parser.ParseToken({});
    try {
        parser.ParseUInt("IP id", 0, 63);
        FAIL() << "no exception";
    } catch (BaseError const& error) {
        // "(pos 8)" is the position after "70", which ParseUInt read after skipping the space at
        // 5. The caret sits 3+8=11 columns in.
        EXPECT_EQ(error.ToString(),
                  "Invalid IP id '70': Allowed values are between 0 and 63 included (pos 8)\n"
                  " > write 70 5 0x1\n"
                  "           ^");
    }
}

TEST(SimpleTextParserDeathTest, InvertedBounds)
{
    std::string const prefix = "Fatal error: Expression '";
    // Each number parser aborts on inverted bounds rather than throwing, and the death message
    // quotes the failed expression.
    EXPECT_DEATH(SimpleTextParser("1").ParseUInt("v", 2, 1), prefix + "min_val <= max_val' is false");
    EXPECT_DEATH(SimpleTextParser("1").ParseInt("v", 2, 1), prefix + "min_val <= max_val' is false");
    EXPECT_DEATH(SimpleTextParser("1").ParseLong("v", 2, 1), prefix + "min_val <= max_val' is false");
    EXPECT_DEATH(SimpleTextParser("1").ParseULong("v", 2, 1), prefix + "min_val <= max_val' is false");
    // ParseULong also requires both bounds to be at most LONG_MAX, which matches the refusal of
    // values from 2^63 up.
    EXPECT_DEATH(SimpleTextParser("1").ParseULong("v", 0, ULONG_MAX),
                 prefix + "max_val <= LONG_MAX' is false");
    EXPECT_DEATH(SimpleTextParser("1").ParseULong("v", ULONG_MAX, ULONG_MAX),
                 prefix + "min_val <= LONG_MAX' is false");
    EXPECT_DEATH(SimpleTextParser("").GetOutOfRangeErrorMsg(1, 0), prefix + "min_val <= max_val' is false");
}

TEST_F(TextFileParserTest, SignificantLinesAndCounts)
{
    std::string const path =
        Write("prog.s", "write 1 2 0x3\n\n   \t\nload 1 2 # note\r\n# only\n  stop 0x0  \n");
    SimpleTextFileParser parser(path, "", " # ");
    EXPECT_EQ(parser.GetDescription(), "file '" + path + "'");
    // Before the first NextLine, the line count is UINT_MAX.
    EXPECT_EQ(parser.GetLineCount(), UINT_MAX);
    // Blank and comment-only lines are skipped, text from the marker on and the CR are removed,
    // and trailing spaces are trimmed while leading spaces are kept ("  stop 0x0"). Indices stay
    // physical: 0, 3, 5.
    EXPECT_THAT(Lines(parser), ElementsAre("write 1 2 0x3@0", "load 1 2@3", "  stop 0x0@5"));
    EXPECT_FALSE(parser.NextLine());
}

TEST_F(TextFileParserTest, LastLineWithoutTerminatorIsReadAndCounted)
{
    std::string const path = Write("last.s", "label 0x1\n\nstop");
    SimpleTextFileParser parser(path, "Epoch Controller assembly file", "");
    // A last line with no newline is still returned and counted, at index 2.
    EXPECT_THAT(Lines(parser), ElementsAre("label 0x1@0", "stop@2"));

    std::string const single = Write("single.s", "only");
    SimpleTextFileParser one(single, "", "");
    EXPECT_THAT(Lines(one), ElementsAre("only@0"));

    std::string const blank_end = Write("blank_end.s", "a\n   ");
    SimpleTextFileParser blank(blank_end, "", "");
    // A whitespace-only last line without a newline is skipped like any blank line.
    EXPECT_THAT(Lines(blank), ElementsAre("a@0"));
}

TEST_F(TextFileParserTest, ErrorOnLastLineWithoutTerminatorNamesThatLine)
{
    std::string const path = Write("prog.s", "label 0x1\n\nfoo 1 2");
    SimpleTextFileParser parser(path, "Epoch Controller assembly file", "");
    ASSERT_TRUE(parser.NextLine());
    ASSERT_TRUE(parser.NextLine());
    parser.ParseToken({});
    try {
        parser.ThrowError("Cannot decode instruction");
        FAIL() << "no exception";
    } catch (BaseError const& error) {
        EXPECT_EQ(error.GetLine(), 2u);
        EXPECT_EQ(error.ToString(), "Error parsing Epoch Controller assembly file (file '" + path +
                                        "', line 3, col 4):\n"
                                        "Cannot decode instruction\n"
                                        " > foo 1 2\n"
                                        "      ^");
    }
}

TEST_F(TextFileParserTest, FileErrorReport)
{
    std::string content;
    for (int i = 1; i <= 11; ++i) {
        content += (i % 3 == 0) ? "\n" : "label 0x" + std::to_string(i) + "\n";
    }
    content += "foo 1 2\r\nstop 0x0\n";
    std::string const path = Write("prog.s", content);
    SimpleTextFileParser parser(path, "Epoch Controller assembly file", "");
    std::string token;
    while (parser.NextLine()) {
        token = parser.ParseToken({});
        if (token == "foo") {
            break;
        }
    }
    ASSERT_EQ(token, "foo");
    try {
        parser.ThrowError("Cannot decode instruction");
        FAIL() << "no exception";
    } catch (BaseError const& error) {
        // The CR of the CRLF ending is absent from the quoted line.
        EXPECT_EQ(error.ToString(), "Error parsing Epoch Controller assembly file (file '" + path +
                                        "', line 12, col 4):\n"
                                        "Cannot decode instruction\n"
                                        " > foo 1 2\n"
                                        "      ^");
    }
}

TEST_F(TextFileParserTest, BaseParserErrorsCarryOnlyThePosition)
{
    std::string const path = Write("prog.s", "write 70 5 0x1\n");
    SimpleTextFileParser parser(path, "", "");
    ASSERT_TRUE(parser.NextLine());
    parser.ParseToken({});
    try {
        parser.ParseUInt("IP id", 0, 63);
        FAIL() << "no exception";
    } catch (BaseError const& error) {
        // Errors from the inherited number parsers use the base report with only the position: no
        // file name, no line.
        EXPECT_EQ(error.GetFile(), "");
        EXPECT_EQ(error.ToString(),
                  "Invalid IP id '70': Allowed values are between 0 and 63 included (pos 8)\n"
                  " > write 70 5 0x1\n"
                  "           ^");
    }
}

TEST_F(TextFileParserTest, CannotOpen)
{
    std::string const path = dir + "/missing.s";
    try {
        // The constructor itself throws when the file cannot be opened.
        SimpleTextFileParser parser(path, "Epoch Controller assembly file", "");
        FAIL() << "no exception";
    } catch (BaseError const& error) {
        // Two messages: the header built from the description, then the cause.
        EXPECT_THAT(error.GetMsgs(), ElementsAre("Error parsing Epoch Controller assembly file",
                                                 "Cannot open file '" + path + "'"));
        EXPECT_EQ(error.GetLine(), UINT_MAX);
        // With no line read, the report falls back to "(pos 0)".
        EXPECT_EQ(error.ToString(), "Error parsing Epoch Controller assembly file (pos 0):\n"
                                    "Cannot open file '" +
                                        path + "'");
    }
}

TEST_F(TextFileParserTest, PhysicalLinesAndEndOfFile)
{
    std::string const long_line(2500, 'w');
    std::string const path = Write("raw.txt", long_line + "\r\nx\r\n");
    SimpleTextFileParser parser(path, "", "");
    // ReadNextLine returns whole physical lines of any length shown here (2500 characters) with
    // the CR removed, and advances the count.
    EXPECT_TRUE(parser.ReadNextLine() == long_line);
    EXPECT_EQ(parser.GetLineCount(), 0u);
    EXPECT_EQ(parser.ReadNextLine(), "x");
    EXPECT_EQ(parser.GetLineCount(), 1u);
    // At end of file ReadNextLine returns an empty string and leaves the count at 1.
    EXPECT_EQ(parser.ReadNextLine(), "");
    EXPECT_EQ(parser.GetLineCount(), 1u);
    EXPECT_FALSE(parser.NextLine());
    // NextLine keeps returning false once the end is reached.
    EXPECT_FALSE(parser.NextLine());
}
