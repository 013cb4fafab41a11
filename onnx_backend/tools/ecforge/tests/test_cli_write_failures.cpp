// Writes that fail in the ecforge tool: every subcommand that writes to a full device, to a path that
// cannot be created or to a full standard output reports it and exits with the bad-input code.
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::ReadText;
using EpochController::test::TempDir;
using EpochController::test::WriteText;

using Outcome = EpochController::test::ToolOutcome;

class CliWriteFailureTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        WriteText(dir.File("program.s"), ReadText(std::string(ECFORGE_IO_TEST_DATA_DIR) + "/cli/program.s"));
        for (std::string const name : {"full.bin", "full.c", "full.s"}) {
            ASSERT_EQ(::symlink("/dev/full", dir.File(name).c_str()), 0);
        }
        WriteText(dir.File("plain"), "x");
        ASSERT_EQ(Run("asm program.s -o program.bin", dir.File("out.txt")).exit_code, 0);
    }

    // Runs the tool inside the test directory with its standard output sent to `out`.
    Outcome Run(std::string const& args, std::string const& out)
    {
        return dir.Run("ecforge " + args + " > '" + out + "'");
    }

    EpochController::test::ToolShell dir;
};

TEST_F(CliWriteFailureTest, FailedWritesExitWithTheBadInputCode)
{
    struct Row {
        std::string args;
        std::string out;  // where the standard output goes: "" for a scratch file
        std::string err;
    };
    std::vector<Row> const rows{
        {"asm program.s -o full.bin", "",
         "ecforge: error: Cannot write to file 'full.bin': No space left on device\n"},
        {"asm program.s -o full.c", "",
         "ecforge: error: Cannot write to file 'full.c': No space left on device\n"},
        {"asm program.s -o plain/x.bin", "",
         "ecforge: error: Cannot open file 'plain/x.bin': Not a directory\n"},
        {"asm program.s -o plain/x.c", "", "ecforge: error: Cannot open file 'plain/x.c': Not a directory\n"},
        {"convert program.s -o full.s", "",
         "ecforge: error: Cannot write to file 'full.s': No space left on device\n"},
        {"convert program.bin -o full.bin", "",
         "ecforge: error: Cannot write to file 'full.bin': No space left on device\n"},
        {"convert program.bin -o full.c", "",
         "ecforge: error: Cannot write to file 'full.c': No space left on device\n"},
        {"convert program.bin -o plain/x.s", "",
         "ecforge: error: Cannot open file 'plain/x.s': Not a directory\n"},
        {"disasm program.bin -o full.s", "",
         "ecforge: error: Cannot write to file 'full.s': No space left on device\n"},
        {"disasm program.bin -o plain/x.s", "",
         "ecforge: error: Cannot open file 'plain/x.s': Not a directory\n"},
        {"disasm program.bin", "/dev/full",
         "ecforge: error: Cannot write to the standard output: No space left on device\n"},
        {"dump program.bin", "/dev/full",
         "ecforge: error: Cannot write to the standard output: No space left on device\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.args);
        Outcome const outcome = Run(row.args, row.out.empty() ? dir.File("out.txt") : row.out);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.err, row.err);
    }
    // The full device is still a device: a failed write removes only regular files.
    EXPECT_EQ(::access("/dev/full", W_OK), 0);
}

}  // namespace
