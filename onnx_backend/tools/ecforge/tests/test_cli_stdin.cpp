// Tests of assembly text on the standard input: every command that reads a program takes it as "-"
// and gives what it gives for the file, and a stream named twice is wrong usage.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using ::testing::HasSubstr;

class CliStdinTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // As long as "<stdin>", so that the columns of `size` stay where they are.
        EpochController::test::WriteText(shell.File("input.s"), ReadText(DataFile("regs/accesses.s")));
        EpochController::test::WriteText(shell.File("other.s"), "write 5 0 0x80818\nstop 0x0\n");
    }

    // Returns `text` with every `from` replaced by `to`.
    static std::string Replaced(std::string text, std::string const& from, std::string const& to)
    {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    }

    EpochController::test::ToolShell shell;
};

// Each command once with the file's name for IN and once with "-" fed from a pipe; the outcomes agree
// once the file's name reads "<stdin>".
TEST_F(CliStdinTest, EveryReaderTakesAssemblyOnTheStandardInput)
{
    char const* const commands[] = {
        "ecforge disasm IN",
        "ecforge disasm --regs --offsets IN",
        "ecforge annotate IN",
        "ecforge dump IN",
        "ecforge dump --headers IN",
        "ecforge run IN --trace",
        "ecforge run --regs --trace --base pool_a=0x100 IN",
        "ecforge run --json IN",
        "ecforge check IN",
        "ecforge size --epochs IN",
        "ecforge size --json IN other.s",
        "ecforge asm IN -o out.bin && od -An -tx1 out.bin",
        "ecforge asm IN --optimize -O bin -o - | od -An -tx1",
        "ecforge convert IN --array-name p -O c -o -",
        "ecforge blobs IN",
        "ecforge diff IN other.s",
        "ecforge diff --regs other.s IN",
        "ecforge diff -q IN input.s",
    };
    for (std::string const command : commands) {
        SCOPED_TRACE(command);
        ToolOutcome const file = shell.Run(Replaced(command, "IN", "input.s"));
        ToolOutcome const piped = shell.Run("cat input.s | " + Replaced(command, "IN", "-"));
        EXPECT_EQ(piped.exit_code, file.exit_code) << piped.err;
        EXPECT_NE(piped.exit_code, 2) << piped.err;
        EXPECT_EQ(piped.out, Replaced(file.out, "input.s", "<stdin>"));
        EXPECT_EQ(piped.err, Replaced(file.err, "input.s", "<stdin>"));
    }
}

struct StdinText {
    char const* text;  // printf format
    char const* listing;
};

// Assembly that does not open with a mnemonic is still assembly on the standard input, which has no
// extension to tell.
TEST_F(CliStdinTest, AssemblyIsToldByItsContent)
{
    StdinText const rows[] = {
        {"WRITE 5 0 0x1\\n", "write 5 0 0x1\n"},
        {"\\n\\n   write 5 0 0x1\\r\\n", "write 5 0 0x1\n"},
        {"   ; a note alone\\nstop 0x0\\n", "stop 0x0\n"},
        {";; head\\nlabel 0x1 ; note\\n", ";; head\nlabel 0x1\n"},
    };
    for (StdinText const& row : rows) {
        SCOPED_TRACE(row.text);
        ToolOutcome const outcome = shell.Run(std::string("printf '") + row.text + "' | ecforge disasm -");
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, row.listing);
    }
}

TEST_F(CliStdinTest, AStreamNamedTwiceIsWrongUsage)
{
    char const* const commands[] = {
        "cat input.s | ecforge diff - -",         "ecforge diff - - < input.s",
        "cat input.s | ecforge diff -q - -",      "cat input.s | ecforge diff - /dev/stdin",
        "cat input.s | ecforge size - other.s -", "mkfifo fifo && ecforge diff fifo fifo",
    };
    for (std::string const command : commands) {
        SCOPED_TRACE(command);
        ToolOutcome const outcome = shell.Run(command);
        EXPECT_EQ(outcome.exit_code, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, HasSubstr("twice, which can be read only once"));
    }
    ToolOutcome const redirected = shell.Run("ecforge diff - /dev/stdin < input.s");
    EXPECT_EQ(redirected.exit_code, 0) << redirected.err;
    ToolOutcome const same_file = shell.Run("ecforge diff input.s input.s");
    EXPECT_EQ(same_file.exit_code, 0) << same_file.err;
}

}  // namespace
