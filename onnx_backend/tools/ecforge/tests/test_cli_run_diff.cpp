// Tests of the run and diff subcommands of the ecforge tool: golden outputs, exit codes and reports.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadText;
using EpochController::test::TempDir;
using ::testing::HasSubstr;

using ToolResult = EpochController::test::ToolOutcome;

// Runs the tool inside a temporary directory holding copies of the test programs, so that the
// reports name files relative to it.
class RunDiffTest : public ::testing::Test {
  protected:
    // Copies the three test programs from the data directory into the shell's directory, so that
    // error messages and diff reports name them by their bare file names, as the golden files and
    // expected strings do.
    void SetUp() override
    {
        for (std::string const name : {"interp_blob.s", "interp_swapped.s", "interp_bad_register.s"}) {
            EpochController::test::WriteText(dir.File(name), ReadText(DataFile(name)));
        }
    }

    // Prefixes the tool's name, so each row states only the subcommand and its options.
    ToolResult Tool(std::string const& args) { return dir.Run("ecforge " + args); }

    EpochController::test::ToolShell dir;
};

TEST_F(RunDiffTest, RunPrintsTheFinalRegistersAndTheTrace)
{
    struct Row {
        std::string args;
        std::string golden;
    };
    // The last two rows must print the same golden trace: the option may come before or after the
    // input, may be written as --base X or --base=X, and 536870912 is 0x20000000 written in
    // decimal.
    std::vector<Row> const rows{
        {"run interp_blob.s", "interp_blob_run.golden"},
        {"run interp_blob.s --trace --base AXISRAM1=0x20000000", "interp_blob_trace.golden"},
        {"run --base=AXISRAM1=536870912 --trace interp_blob.s", "interp_blob_trace.golden"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.args);
        ToolResult const result = Tool(row.args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out, ReadText(DataFile(row.golden)));
        // A successful run writes nothing to the standard error.
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(RunDiffTest, RunOfAProgramThatWritesNothing)
{
    // A program of a full-line note, a label and an interrupt only: the trace lists each
    // instruction word by its offset, and no register is ever written, so the final state prints
    // as one line.
    EpochController::test::WriteText(dir.File("quiet.s"), ";; nothing\nlabel 0x1\nirq 0x0\n");
    ToolResult const result = Tool("run quiet.s --trace");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Trace:\n  word 0: label 0x1\n  word 1: irq 0x0\nFinal registers: all zero\n");
}

TEST_F(RunDiffTest, ABlobAndItsOptimisedBinaryAreEquivalent)
{
    // ASSERT rather than EXPECT, since without the binary the diff below could only report a
    // missing file.
    ASSERT_EQ(Tool("asm interp_blob.s --optimize -o optimised.bin").exit_code, 0);
    // diff takes an assembly file and a binary alike; optimising must leave the register writes,
    // the other events and the final registers unchanged, which the one-line summary counts.
    ToolResult const result = Tool("diff interp_blob.s optimised.bin");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(
        result.out,
        "The programs are equivalent: 8 register writes, 5 other events, 6 registers not zero at the end\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(RunDiffTest, DiffListsTheDifferencesWithTheirLinesAndExitsWithOne)
{
    ToolResult const result = Tool("diff interp_blob.s interp_swapped.s");
    // Exit code 1 means the programs differ; the report with the source lines goes to the standard
    // output.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, ReadText(DataFile("interp_diff_swapped_lines.golden")));
    EXPECT_EQ(result.err, "");
}

TEST_F(RunDiffTest, BadInputIsReportedWithExitCodeOne)
{
    struct Row {
        std::string args;
        int exit_code;
        std::string err;
    };
    // Register 1024 comes from the burst of two values that starts at register 1023. run reports
    // this with 1, while diff uses 2 so that 1 keeps meaning that the programs differ. None of
    // these errors prints anything on the standard output.
    std::vector<Row> const rows{
        {"run interp_bad_register.s", 1,
         "ecforge: error: Cannot run 'interp_bad_register.s': "
         "Cannot execute the instruction at word offset 1: burstwriteinc 2 1023 0x1 0x2: "
         "Register 1024 of unit 2 is outside the register space (registers 0 to 1023)\n"},
        // diff tells trouble from a difference as diff and cmp do.
        {"diff interp_blob.s interp_bad_register.s", 2,
         "ecforge: error: Cannot run 'interp_bad_register.s': "
         "Cannot execute the instruction at word offset 1: burstwriteinc 2 1023 0x1 0x2: "
         "Register 1024 of unit 2 is outside the register space (registers 0 to 1023)\n"},
        {"diff missing.bin interp_blob.s", 2,
         "ecforge: error: Cannot open file 'missing.bin': No such file or directory\n"},
        {"run missing.s", 1, "ecforge: error: Cannot open file 'missing.s': No such file or directory\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.args);
        ToolResult const result = Tool(row.args);
        EXPECT_EQ(result.exit_code, row.exit_code);
        EXPECT_EQ(result.err, row.err);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(RunDiffTest, WrongUsageExitsWithTwo)
{
    struct Row {
        std::string args;
        std::string err;
    };
    // 0x100000000 and 4294967296 are both 2^32, one past the largest 32-bit address. The expected
    // texts are substrings, so each row checks only the words that name the bad argument, and
    // every row must also carry the --help hint.
    std::vector<Row> const rows{
        {"run", "input is required"},
        {"run interp_blob.s --base AXISRAM1", "'AXISRAM1' is not SYMBOL=ADDRESS"},
        {"run interp_blob.s --base =0x10", "'=0x10' is not SYMBOL=ADDRESS"},
        {"run interp_blob.s --base AXISRAM1=0x100000000",
         "'0x100000000' is not an address from 0 to 0xffffffff (decimal or 0x hexadecimal)"},
        {"run interp_blob.s --base AXISRAM1=4294967296",
         "'4294967296' is not an address from 0 to 0xffffffff (decimal or 0x hexadecimal)"},
        {"run interp_blob.s --base AXISRAM1=0x1g", "'0x1g' is not an address"},
        {"run interp_blob.s --base A=1 --base A=2", "relocation symbol 'A' is given more than once"},
        {"run interp_blob.s --bogus", "--bogus"},
        {"diff interp_blob.s", "b is required"},
        {"run interp_blob.s --trace --json", "excludes"},
        {"diff interp_blob.s interp_swapped.s interp_blob.s", "interp_blob.s"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.args);
        ToolResult const result = Tool(row.args);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_THAT(result.err, HasSubstr(row.err));
        EXPECT_THAT(result.err, HasSubstr("Run with --help for more information."));
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
