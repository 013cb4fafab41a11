// Tests of `ecforge diff --regs`: registers and fields named from the register map, notes on values
// and events, and the plain report without the option.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using ::testing::HasSubstr;
using ::testing::Not;

// Fixture that copies four data files into the shell directory; the tests name them without any
// directory part.
class CliDiffRegsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        for (std::string const name :
             {"interp_blob.s", "interp_swapped.s", "diff_regs/fields_a.s", "diff_regs/fields_b.s"}) {
            // A name with no '/' gives npos, and npos + 1 wraps to 0, so it is kept whole;
            // "diff_regs/fields_a.s" becomes "fields_a.s".
            EpochController::test::WriteText(shell.File(name.substr(name.find('/') + 1)),
                                             ReadText(DataFile(name)));
        }
    }

    EpochController::test::ToolShell shell;
};

struct GoldenDiff {
    char const* command;
    int exit_code;
    // A data file whose whole text the standard output must equal.
    char const* golden;  // the expected standard output
};

TEST_F(CliDiffRegsTest, ReportsNameRegistersFieldsAndEvents)
{
    // The first two rows give --regs before and after the inputs, and both must print the same
    // golden report.
    GoldenDiff const rows[] = {
        {"ecforge diff --regs interp_blob.s interp_swapped.s", 1, "interp_diff_swapped_regs.golden"},
        {"ecforge diff interp_blob.s interp_swapped.s --regs", 1, "interp_diff_swapped_regs.golden"},
        {"ecforge diff --regs --all fields_a.s fields_b.s", 1, "diff_regs/fields.regs.golden"},
    };
    for (GoldenDiff const& row : rows) {
        SCOPED_TRACE(row.command);
        ToolOutcome const outcome = shell.Run(row.command);
        EXPECT_EQ(outcome.exit_code, row.exit_code) << outcome.err;
        EXPECT_EQ(outcome.out, ReadText(DataFile(row.golden)));
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(CliDiffRegsTest, WithoutTheOptionRegistersKeepTheirNumbers)
{
    ToolOutcome const outcome = shell.Run("ecforge diff --all fields_a.s fields_b.s");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.out, HasSubstr("The programs differ at unit 5 register 0: write 1"));
    // The register notes follow a ';', as the binary test below shows, so no ';' at all means no
    // notes were added.
    EXPECT_THAT(outcome.out, Not(HasSubstr(";")));
}

TEST_F(CliDiffRegsTest, EquivalentProgramsReadAlike)
{
    // Reference text: the diff of a file against itself, which has no difference to name.
    std::string const plain = shell.Run("ecforge diff fields_a.s fields_a.s").out;
    ToolOutcome const named =
        shell.Run("ecforge asm fields_a.s -o a.bin && ecforge diff --regs fields_a.s a.bin");
    EXPECT_EQ(named.exit_code, 0) << named.err;
    // For equivalent programs --regs adds nothing, so the output matches the plain report.
    EXPECT_EQ(named.out, plain);
}

TEST_F(CliDiffRegsTest, BinaryInputsAreNamedToo)
{
    ToolOutcome const outcome = shell.Run("ecforge asm fields_a.s -o a.bin && ecforge asm fields_b.s -o "
                                          "b.bin && ecforge diff --regs a.bin b.bin");
    EXPECT_EQ(outcome.exit_code, 1);
    // Binary inputs have no source text, yet the values and polls are still decoded against the
    // register map.
    EXPECT_THAT(outcome.out,
                HasSubstr("  a.bin: 0x80818 from the write at word 0  ; DIR=STR2BUS NOINC=1 NOBLK=1 "
                          "SIZE0=8\n"));
    EXPECT_THAT(outcome.out, HasSubstr("  b.bin: word 2: poll 5 0 [3] 0x1 100 (taken as satisfied)  ; "
                                       "STRENG0.CTRL.DIR == STR2BUS\n"));
}

TEST_F(CliDiffRegsTest, RegsAndJsonAreWrongUsage)
{
    ToolOutcome const outcome = shell.Run("ecforge diff --regs --json fields_a.s fields_b.s");
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    // Only the mention of --regs is checked, not the full wording of the usage message.
    EXPECT_THAT(outcome.err, HasSubstr("--regs"));
}

}  // namespace
