// Tests of the named field values in the register notes of annotate, disasm --regs and run --regs:
// a value the register map names prints as its name, any other value as a number.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::ToolOutcome;
using ::testing::HasSubstr;

struct NotedLine {
    char const* instruction;
    char const* note;
};

// One row per way a field value reaches a note: a full write's field list, a field write, a ranged
// write and a poll of one field; per-instance bits, runs of fields and unnamed values stay numbers.
NotedLine const kNotedLines[] = {
    {"write 5 0 0x80818", "STRENG0.CTRL = 0x80818: DIR=STR2BUS NOINC=1 NOBLK=1 SIZE0=8"},
    {"writefield 5 0 [3] 0x0", "STRENG0.CTRL.DIR = BUS2STR"},
    {"writefield 5 0 [3] 0x1", "STRENG0.CTRL.DIR = STR2BUS"},
    {"poll 5 0 [3] 0x1 10", "STRENG0.CTRL.DIR == STR2BUS"},
    {"write 21 0 [2:3] 0x3", "ACTIV0.CTRL.TYPE = FUNCTION"},
    {"write 23 0 0x6e00", "ARITH0.CTRL = 0x6e00: OP=CLIP"},
    {"write 23 0 0x7000", "ARITH0.CTRL = 0x7000: OP=0x38"},
    {"write 27 0 [2:5] 0xa", "POOL0.CTRL.TYPE = GAVG_POOLING"},
    {"write 27 0 [2:5] 0x3", "POOL0.CTRL.TYPE = 3"},
    {"write 4 2 0x2d", "STRSWITCH.DSTSTRENG0 = 0x2d: EN0=1 LINK0=POOL0"},
    {"writefield 19 3 [0] 0x1", "DECUN0.DFORMAT.CV8 = DATA8"},
    {"write 5 0 [0:3] 0xf", "STRENG0.CTRL[0:3] EN..DIR = 0xf"},
    {"writefield 0 4 [14] 0x1", "CLKCTRL.BGATES[14] DECUN0 = 1"},
};

TEST(CliRegsValues, NamedValuesPrintAsNamesElseAsNumbers)
{
    EpochController::test::ToolShell const shell;
    for (NotedLine const& row : kNotedLines) {
        SCOPED_TRACE(row.instruction);
        EpochController::test::WriteText(shell.File("one.s"), std::string(row.instruction) + "\n");
        for (std::string const command : {"ecforge annotate one.s", "ecforge disasm --regs one.s"}) {
            ToolOutcome const outcome = shell.Run(command);
            EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
            EXPECT_THAT(outcome.out, HasSubstr("; " + std::string(row.note) + "\n")) << command;
        }
    }
}

TEST(CliRegsValues, RunTraceNamesPolledValues)
{
    EpochController::test::ToolShell const shell;
    EpochController::test::WriteText(shell.File("run.s"), "writefield 5 0 [3] 0x1\npoll 5 0 [3] 0x1 10\n");
    ToolOutcome const outcome = shell.Run("ecforge run --regs --trace run.s");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr("; STRENG0.CTRL.DIR == STR2BUS\n"));
    EXPECT_THAT(outcome.out, HasSubstr("  register 0: 0x8  ; STRENG0.CTRL\n"));
}

}  // namespace
