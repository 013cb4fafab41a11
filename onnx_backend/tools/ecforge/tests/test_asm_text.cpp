// Tests of the EC assembly text: each input line next to its printed form or its exact error, read back after
// printing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assembler_test_util.h"
#include "error_core.h"
#include "instructions.h"
#include "textscan.h"

namespace EpochController {
namespace {

using test::Messages;
using test::ParseLine;

// One case of the print table: the line handed to ParseLine and the exact text ToAsm must give for
// the instruction built from it.
struct PrintRow {
    std::string input;
    std::string printed;
};

// Input lines and how the instruction they build prints; printing and reading back gives an equal one.
std::vector<PrintRow> const kPrintRows = {
    {"write 3 12 0x10", "write 3 12 0x10"},
    {"WRITE 3 12 0x10", "write 3 12 0x10"},
    {"write 3 12 [ 0 : 7 ] 0x10", "write 3 12 [0:7] 0x10"},
    {"write 3 12 [0:31] 0x10", "write 3 12 0x10"},
    {"write 3 12 [5] 0x10", "write 3 12 [5] 0x10"},
    {"write 3 12 [5:5] 0x10", "write 3 12 [5] 0x10"},
    {"write 3 12 [0:7] pool_a(0x40)", "write 3 12 [0:7] pool_a(0x40)"},
    {"write 3 12 pool_a", "write 3 12 pool_a(0x0)"},
    {"write 3 12 pool_a ( 0x40 )", "write 3 12 pool_a(0x40)"},
    {"write 3 12 (0x10)", "write 3 12 0x10"},
    {"write 3 12 0b101", "write 3 12 0x5"},
    {"write 3 12 4294967295", "write 3 12 0xffffffff"},
    {"write 3 12 0xABCDEF", "write 3 12 0xabcdef"},
    {"write 3 12 _m1(16)", "write 3 12 _m1(0x10)"},
    {"write 3 12 P0_a9(0x1)", "write 3 12 P0_a9(0x1)"},
    {"\twrite\t63   1023\t0x0  ", "write 63 1023 0x0"},
    {"writefield 0 4 [3] 0x1", "writefield 0 4 [3] 0x1"},
    {"writefield 0 4 [3:6] 0xa", "writefield 0 4 [3:6] 0xa"},
    {"writefield 0 4 [3:10] 0x1", "writefield 0 4 [3:10] 0x1"},
    {"writefield 0 4 [28:31] 0x1", "writefield 0 4 [28:31] 0x1"},
    {"writefield 63 31 [ 0 ] 255", "writefield 63 31 [0] 0xff"},
    {"burstwrite 2 8", "burstwrite 2 8"},
    {"burstwriteinc 2 8 0x1 0x2 pool_a(0x0)", "burstwriteinc 2 8 0x1 0x2 pool_a(0x0)"},
    {"burstwrite 2 8 pool_a(1) pool_b", "burstwrite 2 8 pool_a(0x1) pool_b(0x0)"},
    {"poll 5 0 [31] 0x0 100", "poll 5 0 [31] 0x0 100"},
    {"poll 5 0 pool(0x4) 4294967295", "poll 5 0 pool(0x4) 4294967295"},
    {"load 1 2 [8:15]", "load 1 2 [8:15]"},
    {"loadclr 1 2", "loadclr 1 2"},
    {"store 1 2 [0]", "store 1 2 [0]"},
    {"mod [4:7] 0x5", "mod [4:7] 0x5"},
    {"modclr 0x3", "modclr 0x3"},
    {"modclr [0:31] base", "modclr base(0x0)"},
    {"wfi 2 1000", "wfi 2 1000"},
    {"wfi 15 0x7fffff", "wfi 15 8388607"},
    {"wft 1 0x3 5", "wft 1 0x3 5"},
    {"label 0x7", "label 0x7"},
    {"label 7", "label 0x7"},
    {"irq 0", "irq 0x0"},
    {"irqna 0x7ffffff", "irqna 0x7ffffff"},
    {"restart 0b11", "restart 0x3"},
    {"stop 0x0", "stop 0x0"},
};

// Each row is read, printed and read again, and the second instruction must equal the first under
// IsEqual. So forms that print differently still mean the same thing: "[0:31]" disappears and
// "[5:5]" becomes "[5]", yet both read back equal.
TEST(InstrText, PrintAndReadBack)
{
    for (PrintRow const& row : kPrintRows) {
        // SCOPED_TRACE adds the input line to any failure message, so a failing row can be found
        // in the table.
        SCOPED_TRACE(row.input);
        std::unique_ptr<InstrBase> const instr = ParseLine(row.input);
        // ASSERT ends the test here on a null result, because the lines below dereference it.
        ASSERT_NE(instr, nullptr);
        EXPECT_EQ(instr->ToAsm(), row.printed);
        // Reading the printed text rather than the input checks that every printed form is itself
        // accepted by the parser.
        std::unique_ptr<InstrBase> const again = ParseLine(row.printed);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->IsEqual(instr.get()));
    }
}

TEST(InstrText, FieldsReadFromText)
{
    std::unique_ptr<InstrBase> const field = ParseLine("writefield 0 4 [3:10] 0x1");
    auto const* writefield = dynamic_cast<InstrWriteField const*>(field.get());
    ASSERT_NE(writefield, nullptr);
    // "[3:10]" gives LSB 3 and width 10 − 3 + 1 = 8.
    EXPECT_EQ(writefield->GetLsb(), 3);
    EXPECT_EQ(writefield->GetWidth(), 8);

    std::unique_ptr<InstrBase> const write = ParseLine("write 3 12 pool_a");
    // The reference dynamic_cast throws std::bad_cast if the line built another instruction type,
    // so a wrong type ends the test with an exception instead of a null dereference.
    auto const* value = &dynamic_cast<InstrWrite const&>(*write).GetValue();
    // A symbol with no parentheses reads an offset of 0, which is why it prints as "pool_a(0x0)".
    EXPECT_EQ(value->GetValue(), 0u);
    EXPECT_EQ(value->GetRelocId(), "pool_a");

    std::unique_ptr<InstrBase> const wft = ParseLine("wft 1 0x3 5");
    auto const& wait = dynamic_cast<InstrWFT const&>(*wft);
    EXPECT_EQ(wait.GetEvents(), 3u);
    EXPECT_EQ(wait.GetTimeout(), 5u);

    std::unique_ptr<InstrBase> const empty = ParseLine("burstwrite 2 8");
    // GetSize is one more than the number of burst values (2047 values give 2048 in the last
    // test), so a burst with none gives 1.
    EXPECT_EQ(empty->GetSize(), 1);
}

// A line whose first non-blank characters are ";;" builds an InstrDebugInfo holding the rest of
// the line. Only the first two semicolons are taken, spaces right after them are kept and trailing
// blanks are dropped, e.g. ";;;x " gives ";x".
TEST(InstrText, DebugInformationLines)
{
    struct Row {
        std::string input;
        std::string info;
    };
    std::vector<Row> const rows = {
        {";; Start Epoch 1", " Start Epoch 1"},
        {";;", ""},
        {"  ;; a", " a"},
        {";;text", "text"},
        {";;;x ", ";x"},
        {";; a b\t ", " a b"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.input);
        std::unique_ptr<InstrBase> const instr = ParseLine(row.input);
        auto const* info = dynamic_cast<InstrDebugInfo const*>(instr.get());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetInfo(), row.info);
    }
}

// Printing starts every line of the text with ";;" and adds one space only when the line is
// non-empty and does not already start with a blank. Trailing blanks are dropped, so "a\n\n\tb"
// gives ";; a", ";;" and ";;\tb".
TEST(InstrText, DebugInformationPrinting)
{
    struct Row {
        std::string info;
        std::string printed;
    };
    std::vector<Row> const rows = {
        {"Start Epoch 1", ";; Start Epoch 1"},
        {"a\nb", ";; a\n;; b"},
        {" x", ";; x"},
        {"", ";;"},
        {"a  \t", ";; a"},
        {"a\n\n\tb", ";; a\n;;\n;;\tb"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.info);
        EXPECT_EQ(InstrDebugInfo(row.info).ToAsm(), row.printed);
    }
    // Printed once more, a text read back from its listing gives the same lines.
    std::unique_ptr<InstrBase> const back = ParseLine(InstrDebugInfo("Start Epoch 1").ToAsm());
    // The text read back is " Start Epoch 1" with its leading space, and the space rule above
    // keeps that space from being doubled on printing.
    EXPECT_EQ(back->ToAsm(), ";; Start Epoch 1");
}

// FromAsm returns null instead of throwing when the line does not begin with a mnemonic it knows:
// empty and blank lines, a leading number, "nop", and "write3", where the digit joined to the word
// makes it no mnemonic.
TEST(InstrText, NoMnemonicGivesNull)
{
    for (std::string const line : {"nop", "nop 1 2", "", "   ", "14 1 2", "write3 12 0x1"}) {
        SCOPED_TRACE(line);
        SimpleTextParser parser(line);
        EXPECT_EQ(InstrBase::FromAsm(parser), nullptr);
    }
}

// One rejected line: the text FromAsm must refuse, the text Messages gives for the error, and the
// position the error reports.
struct ErrorRow {
    std::string input;
    std::string message;
    // Zero-based byte offset. After a token that was read it points just past it: in "write 70 5
    // 0x1" the "70" spans bytes 6..7, so 8. Where a number was missing it points where reading
    // stopped: "irq -1" gives 4, the '-'.
    unsigned pos;
};

// A bare symbol is accepted only at the end of the line; any token after it must be '(', as the
// rows ending in "5" and "0x2" show. Ranges depend on one another: the MSB of [8:7] must lie in
// 8..31, and a writefield starting at bit 3 may reach bit 10 only. Positions count bytes, so the
// symbol holding a two-byte character ends one byte later than the one holding a single control
// byte.
std::vector<ErrorRow> const kErrorRows = {
    {"write 70 5 0x1", "Invalid IP id '70': Allowed values are between 0 and 63 included", 8},
    {"write 3 1024 0x1", "Invalid register id '1024': Allowed values are between 0 and 1023 included", 12},
    {"write 3 12", "Expected an unsigned integer value (value)", 10},
    {"write 3 12 pool_a 5", "Expected '(' instead of '5'", 19},
    {"write 3 12 pool_a(0x10", "Expected ')'", 22},
    {"write 3 12 pool_a(0x10]", "Expected ')' instead of ']'", 23},
    {"write 3 12 pool_a()", "Expected an unsigned integer value (value)", 18},
    {"write 3 12 0x100000000", "Invalid value '0x100000000': Its value is too large", 22},
    {"write 3 12 [0:7 0x10", "Expected ']' instead of '0'", 17},
    {"write 3 12 [8:7] 0x1", "Invalid MSB '7': Allowed values are between 8 and 31 included", 15},
    {"write 3 12 [32] 0x1", "Invalid LSB '32': Allowed values are between 0 and 31 included", 14},
    {"write 3 12 0x10 extra", "Unexpected character 'e'", 17},
    {"write 3 12 0x10)", "Unexpected character ')'", 16},
    {"writefield 0 4 [3:11] 0x1", "Invalid MSB '11': Allowed values are between 3 and 10 included", 20},
    {"writefield 0 4 [28:32] 0x1", "Invalid MSB '32': Allowed values are between 28 and 31 included", 21},
    {"writefield 0 40 [0] 0x1", "Invalid register id '40': Allowed values are between 0 and 31 included", 15},
    {"writefield 0 4 3 0x1", "Expected '[' instead of '3'", 16},
    {"writefield 0 4 [3] 0x100", "Invalid value '0x100': Allowed values are between 0 and 255 included", 24},
    {"writefield 0 4 [3] pool", "Expected an unsigned integer value (value)", 19},
    {"load 1 2 3", "Unexpected character '3'", 10},
    {"poll 5 0 0x0", "Expected an unsigned integer value (interval cycles)", 12},
    {"mod [4:7]", "Expected an unsigned integer value (value)", 9},
    {"wfi 16 0", "Invalid irq_id '16': Allowed values are between 0 and 15 included", 6},
    {"wfi 0 8388608", "Invalid timeout '8388608': Allowed values are between 0 and 8388607 included", 13},
    {"wft 16 0 0", "Invalid trigger_id '16': Allowed values are between 0 and 15 included", 6},
    {"wft 1 0x100000000 5", "Invalid events '0x100000000': Its value is too large", 17},
    {"label 0x8000000", "Invalid label '0x8000000': Allowed values are between 0 and 134217727 included", 15},
    {"stop", "Expected an unsigned integer value (label)", 4},
    {"irq -1", "Expected an unsigned integer value (label)", 4},
    {"burstwrite 2 8 0x1 pool 0x2", "Expected '(' instead of '0'", 25},
    // A relocation symbol is an identifier, so a mistyped number is no symbol.
    {"write 3 12 0X10", "Invalid value '0X10': Expected an unsigned integer value", 15},
    {"write 3 12 0x", "Invalid value '0x': Expected an unsigned integer value", 13},
    {"write 3 12 0x1G", "Invalid value '0x1G': Expected an unsigned integer value", 15},
    {"write 3 12 12ab(0x1)", "Invalid value '12ab': Expected an unsigned integer value", 15},
    {"burstwrite 2 8 0x1 9pool", "Invalid value '9pool': Expected an unsigned integer value", 24},
    {"write 3 12 p\x01ol(0x1)", "Invalid relocation identifier 'p\x01ol': Expected letters, digits and '_'",
     15},
    {"write 3 12 p\xc3\xb6ol",
     "Invalid relocation identifier 'p\xc3\xb6ol': Expected letters, digits and '_'", 16},
};

TEST(InstrText, ErrorsCarryTheirMessageAndPosition)
{
    for (ErrorRow const& row : kErrorRows) {
        SCOPED_TRACE(row.input);
        SimpleTextParser parser(row.input);
        try {
            // The unique_ptr owns anything a wrongly accepted line builds, so it is freed after
            // the failure is recorded.
            std::unique_ptr<InstrBase> const instr(InstrBase::FromAsm(parser));
            // ADD_FAILURE records the failure without leaving the loop, so the later rows still
            // run.
            ADD_FAILURE() << "read " << (instr ? instr->ToAsm() : std::string("nothing"));
        } catch (BaseError const& error) {
            EXPECT_EQ(Messages(error), row.message);
            // GetText is the whole input line, not just the bad token.
            EXPECT_EQ(error.GetText(), row.input);
            EXPECT_EQ(error.GetPos(), row.pos);
        }
    }
}

// ToString gives the message with "(pos N)", then the line after " > ", then a caret under the
// position. The 3 prefix characters plus position 8 make 11 spaces before "^".
TEST(InstrText, ErrorReportShowsTheLine)
{
    SimpleTextParser parser("write 70 5 0x1");
    try {
        // FromAsm hands back an owning raw pointer; deleting it keeps a wrongly accepted line from
        // leaking before FAIL.
        delete InstrBase::FromAsm(parser);
        FAIL() << "no error";
    } catch (BaseError const& error) {
        EXPECT_EQ(error.ToString(),
                  "Invalid IP id '70': Allowed values are between 0 and 63 included (pos 8)\n"
                  " > write 70 5 0x1\n"
                  "           ^");
    }
}

// Builds a burst line with `count` values. i % 10 keeps each value to one digit, so every value
// adds exactly four characters, " 0xN".
std::string BurstLine(unsigned count)
{
    std::string line = "burstwrite 1 2";
    for (unsigned i = 0; i < count; ++i) {
        line += " 0x" + std::to_string(i % 10);
    }
    return line;
}

// The limit is on the number of values: 2047 values parse, giving size 2048, and a 2048th value
// raises an error.
TEST(InstrText, BurstLengthIsLimitedByAParseError)
{
    std::unique_ptr<InstrBase> const longest = ParseLine(BurstLine(2047));
    ASSERT_NE(longest, nullptr);
    EXPECT_EQ(longest->GetSize(), 2048);

    // The extra value is i = 2047, written " 0x7" at the end of the line, so its token starts at
    // line.size() − 3.
    std::string const line = BurstLine(2048);
    SimpleTextParser parser(line);
    try {
        delete InstrBase::FromAsm(parser);
        FAIL() << "no error";
    } catch (BaseError const& error) {
        EXPECT_EQ(Messages(error), "Too many burst values: at most 2047 are allowed");
        // The error points at the first value beyond the limit.
        EXPECT_EQ(error.GetPos(), line.size() - 3);
    }
}

}  // namespace
}  // namespace EpochController
