// Tests of the count that closes every `ecforge check` run, a clean one too: "N errors, M warnings" on the
// standard error after the diagnostics, once for all blobs of a header.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::ToolOutcome;

struct SummaryCase {
    std::string program;
    std::string options;
    int exit_code;
    std::string last_line;
};

TEST(CliCheckSummaryTest, EveryRunEndsWithItsCounts)
{
    EpochController::test::ToolShell shell;
    std::vector<SummaryCase> const cases{
        {"stop 0x0\n", "", 0, "0 errors, 0 warnings\n"},
        {"write 5 2 0x34001000\n", "", 0, "0 errors, 1 warning\n"},
        {"write 5 2 0x34001000\nwrite 5 14 0x34001000\n", "", 0, "0 errors, 2 warnings\n"},
        {"write 5 2 0x34001000\n", "--werror", 1, "1 error, 0 warnings\n"},
        {"write 5 100 0x1\nwrite 5 101 0x1\nwrite 5 2 0x34001000\n", "", 1, "2 errors, 1 warning\n"},
        {"write 5 2 0x34001000\n", "--allow-window 0x34000000:0x2000", 0, "0 errors, 0 warnings\n"},
    };
    for (SummaryCase const& c : cases) {
        SCOPED_TRACE(c.program + c.options);
        EpochController::test::WriteText(shell.File("prog.s"), c.program);
        ToolOutcome const outcome = shell.Run("ecforge check " + c.options + " prog.s");
        EXPECT_EQ(outcome.exit_code, c.exit_code);
        EXPECT_EQ(outcome.out, "");
        EXPECT_THAT(outcome.err, ::testing::EndsWith(c.last_line));
        EXPECT_EQ(outcome.err.find(c.last_line), outcome.err.size() - c.last_line.size()) << "counted once";
    }
    // A header is counted once for all its blobs.
    ASSERT_EQ(shell
                  .Run("printf 'stop 0x0\\n' > a.s && printf 'irq 0x0\\n' > b.s && "
                       "ecforge convert a.s --array-name blob_a -O c -o a.c && "
                       "ecforge convert b.s --array-name blob_b -O c -o b.c && cat a.c b.c > two.h")
                  .exit_code,
              0);
    ToolOutcome const header = shell.Run("ecforge check two.h");
    EXPECT_EQ(header.exit_code, 0);
    EXPECT_EQ(header.err, "0 errors, 0 warnings\n");
}

}  // namespace
