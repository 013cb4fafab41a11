// Tests of `ecforge diff -q`: nothing on the standard output, the verdict in the exit status alone,
// trouble still reported on the standard error.
#include <string>

#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;

// One diff run: its expected exit status and whether the standard error must hold anything.
struct QuietRow {
    char const* command;
    int exit_code;
    bool reports;  // something on the standard error
};

TEST(CliDiffQuiet, OnlyTheExitStatusTells)
{
    EpochController::test::ToolShell const shell;
    for (std::string const name : {"interp_blob.s", "interp_swapped.s"}) {
        EpochController::test::WriteText(shell.File(name), ReadText(DataFile(name)));
    }
    EpochController::test::WriteText(shell.File("broken.s"), "write 5\n");
    // Exit 0 for equivalent programs (also an optimized binary against its source), 1 when they
    // differ (also through standard input), and 2 for a missing or broken input or for -q together
    // with --all, --json or --regs.
    QuietRow const rows[] = {
        {"ecforge diff -q interp_blob.s interp_blob.s", 0, false},
        {"ecforge asm --optimize interp_blob.s -o o.bin && ecforge diff --quiet interp_blob.s o.bin", 0,
         false},
        {"ecforge diff -q interp_blob.s interp_swapped.s", 1, false},
        {"ecforge diff interp_blob.s interp_swapped.s --quiet", 1, false},
        {"cat interp_swapped.s | ecforge diff -q interp_blob.s -", 1, false},
        {"ecforge diff -q interp_blob.s missing.s", 2, true},
        {"ecforge diff -q broken.s interp_blob.s", 2, true},
        {"ecforge diff -q --all interp_blob.s interp_swapped.s", 2, true},
        {"ecforge diff -q --json interp_blob.s interp_swapped.s", 2, true},
        {"ecforge diff -q --regs interp_blob.s interp_swapped.s", 2, true},
    };
    for (QuietRow const& row : rows) {
        SCOPED_TRACE(row.command);
        ToolOutcome const outcome = shell.Run(row.command);
        EXPECT_EQ(outcome.exit_code, row.exit_code) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        // Only whether the standard error is empty is compared, so the text of the messages is not
        // pinned here.
        EXPECT_EQ(!outcome.err.empty(), row.reports) << outcome.err;
    }
}

}  // namespace
