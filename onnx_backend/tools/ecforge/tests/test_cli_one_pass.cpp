// Tests of the commands that read a program through once, one instruction at a time: they list, convert,
// run and check as the whole decoded program did, fail on a damaged image with the error of decoding it
// whole before writing anything, and assembly read in parts encodes as the whole text does.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asm_source_reader.h"
#include "binary.h"
#include "cli_test_support.h"
#include "error_core.h"
#include "program.h"

namespace {

using EpochController::Binary;
using EpochController::Program;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using EpochController::test::WriteText;
using ::testing::HasSubstr;

// A program with every kind of entry a listing shows: joined comments, a label, relocatable and
// absolute values, field writes, a poll and a comment at the end.
constexpr char kProgram[] = ";; first comment\n"
                            ";; second comment\n"
                            "label 1\n"
                            "write 3 12 0x10\n"
                            "write 3 13 SRAM_NET(0x40)\n"
                            ";; between\n"
                            "writefield 4 2 [4:7] 0x9\n"
                            "poll 5 0 [0] 0x1 100\n"
                            "write 7 1 mpool_2(0x8)\n"
                            ";; at the end\n";

Binary Encoded(std::string const& text)
{
    return *EpochController::ReadAsmSource(text, "p.s").program.ToBinary();
}

class CliOnePassTest : public ::testing::Test {
  protected:
    ToolOutcome Sh(std::string const& command) const { return shell.Run(command); }

    EpochController::test::ToolShell shell;
};

TEST_F(CliOnePassTest, ListingsAreThoseOfTheWholeProgram)
{
    Encoded(kProgram).ToFile(shell.File("p.bin"), false);
    Program program;
    program.FromBinaryFile(shell.File("p.bin"));
    EpochController::test::ExpectOutputs(
        shell, {
                   {"ecforge disasm p.bin", program.ToAsm("", false)},
                   {"ecforge disasm p.bin --offsets", program.ToAsm("", true)},
                   {"ecforge disasm - < p.bin", program.ToAsm("", false)},
                   {"ecforge convert p.bin -o out.s && cat out.s", program.ToAsm("", false)},
               });
}

TEST_F(CliOnePassTest, ADamagedImageFailsWithTheErrorOfTheWholeProgramAndWritesNothing)
{
    struct Damage {
        char const* what;
        Binary image;
    };
    std::vector<Damage> damages;
    damages.push_back({"a text inside an instruction", Encoded("write 3 12 0x10\nwrite 3 13 0x11\n")});
    damages.back().image.AddDebugInfo(1, "inside");
    damages.push_back({"a text past the end", Encoded("write 3 12 0x10\n")});
    damages.back().image.AddDebugInfo(9, "past");
    // An undecodable word after a misplaced text: decoding fails first.
    damages.push_back({"a bad word after a misplaced text", Encoded("write 3 12 0x10\nwrite 3 13 0x11\n")});
    damages.back().image.AddDebugInfo(1, "inside");
    damages.back().image.AddWord(0xFFFFFFFFu);
    for (Damage const& damage : damages) {
        SCOPED_TRACE(damage.what);
        damage.image.ToFile(shell.File("d.bin"), false);
        std::string expected;
        try {
            Program().FromBinaryFile(shell.File("d.bin"));
        } catch (BaseError const& error) {
            expected = error.GetMsgs().front();
        }
        ASSERT_NE(expected, "");
        for (std::string const command :
             {"ecforge disasm d.bin -o out.s", "ecforge disasm - -o out.s < d.bin",
              "ecforge convert d.bin -o out.c", "ecforge convert d.bin -o out.s", "ecforge run d.bin",
              "ecforge check d.bin"}) {
            SCOPED_TRACE(command);
            ToolOutcome const outcome = Sh(command);
            EXPECT_NE(outcome.exit_code, 0);
            EXPECT_THAT(outcome.err, HasSubstr(expected));
            EXPECT_EQ(outcome.out, "");
            EXPECT_FALSE(shell.Exists("out.s"));
            EXPECT_FALSE(shell.Exists("out.c"));
        }
    }
}

// More than two parts of the file reader, with every line ending, notes, comments and blank lines, so
// that lines and "\r\n" pairs fall across the parts.
std::string LargeText(std::string const& bad_line)
{
    std::string text;
    bool placed = false;
    char const* const endings[] = {"\n", "\r\n", "\r"};
    for (unsigned i = 0; text.size() < (std::size_t{5} << 19); ++i) {
        char const* const ending = endings[i % 3];
        switch (i % 7) {
        case 0:
            text += ";; comment " + std::to_string(i) + ending;
            break;
        case 1:
            text += std::string("   ") + ending;
            break;
        case 2:
            text += "write " + std::to_string(i % 32) + " 7 0x" + std::to_string(i) + "  ; a note" + ending;
            break;
        case 3:
            text += "write 2 " + std::to_string(i % 1000) + " SRAM_NET(0x" + std::to_string(i % 4096) + ")" +
                    ending;
            break;
        default:
            text += "writefield 4 2 [4:7] 0x9" + std::string(ending);
            break;
        }
        // In the second part of the reader.
        if (!placed && text.size() > (std::size_t{3} << 19)) {
            text += bad_line;
            placed = true;
        }
    }
    return text;
}

TEST_F(CliOnePassTest, AssemblyReadInPartsEncodesAsTheWholeText)
{
    WriteText(shell.File("big.s"), LargeText(""));
    // convert reads the text whole, then encodes the program it built.
    ToolOutcome const outcome = Sh(
        "ecforge asm big.s -o a.bin && ecforge asm - -o b.bin < big.s && ecforge convert big.s -o c.bin && "
        "cmp a.bin c.bin && cmp b.bin c.bin");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err << outcome.out;
}

TEST_F(CliOnePassTest, AnErrorInALaterPartIsPlacedAsInTheWholeText)
{
    for (std::string const& bad : {std::string("write 3 12 0x1G\n"), std::string("frobnicate 1\r\n"),
                                   std::string("write 1 2 3\0 x\n", 15)}) {
        WriteText(shell.File("bad.s"), LargeText(bad));
        ToolOutcome const parts = Sh("rm -f a.bin && ecforge asm bad.s -o a.bin");
        ToolOutcome const whole = Sh("ecforge convert bad.s -o c.bin");
        EXPECT_NE(parts.exit_code, 0);
        EXPECT_EQ(parts.exit_code, whole.exit_code);
        EXPECT_EQ(parts.err, whole.err);
        EXPECT_THAT(parts.err, HasSubstr("bad.s:"));
        EXPECT_FALSE(shell.Exists("a.bin"));
    }
}

}  // namespace
