// Rules of `ecforge check` on how a register map is read and what the host cannot check: a register
// without fields is one value over its whole size; load, loadclr, mod, modclr and store of an address
// register are addresses the device computes (warnings, errors with --werror); a field write that
// runs past bit 31 is an error.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::ToolOutcome;
using ::testing::HasSubstr;

class CliCheckRulesTest : public ::testing::Test {
  protected:
    ToolOutcome Check(std::string const& program, std::string const& options = "") const
    {
        EpochController::test::WriteText(shell.File("prog.s"), program);
        return shell.Run("ecforge check " + options + " prog.s");
    }

    EpochController::test::ToolShell shell;
};

TEST_F(CliCheckRulesTest, ARegisterWithoutFieldsIsOneValueOverItsSize)
{
    // INTCTRL.INTORMSK[n] has no fields: LL_TriggerHigh masks every interrupt but the trigger.
    for (std::string const program :
         {"write 1 5 0xdfffffff\n", "burstwriteinc 1 5 0xdfffffff 0xdfffffff 0xdfffffff 0xdfffffff\n",
          "write 1 8 [0:31] 0xffffffff\n", "poll 1 6 0x0 1\n"}) {
        SCOPED_TRACE(program);
        ToolOutcome const outcome = Check(program, "--werror");
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "0 errors, 0 warnings\n");
    }
    ToolOutcome const cut = Check("write 1 5 [0:15] 0x1\n");
    EXPECT_EQ(cut.exit_code, 1);
    EXPECT_EQ(cut.err,
              "prog.s:1: error: write of INTCTRL.INTORMSK[0][0:15]: the bits are not one field or a run of "
              "whole fields\n1 error, 0 warnings\n");
}

struct DeviceAddressCase {
    char const* program;
    char const* warning;  // the finding on the last line, or "" for none
};

TEST_F(CliCheckRulesTest, DeviceComputedAddressesAreWarnings)
{
    DeviceAddressCase const cases[] = {
        {"load 5 2\n", "load of STRENG0.ADDR"},
        {"loadclr 6 14\n", "loadclr of STRENG1.LIMITADDR"},
        {"store 30 2\n", "store of EPOCHCTRL.ADDR"},
        {"store 5 2 [0:31]\n", "store of STRENG0.ADDR"},
        {"load 1 3\nstop 0x0\nmod [0:3] 0x1\n", ""},
        {"load 1 3\nstore 5 14\n", "store of STRENG0.LIMITADDR"},
        {"load 1 3\nmodclr [0:3] 0x1\nstore 1 3\n", ""},
    };
    for (DeviceAddressCase const& c : cases) {
        SCOPED_TRACE(c.program);
        ToolOutcome const warned = Check(c.program);
        EXPECT_EQ(warned.exit_code, 0) << warned.err;
        ToolOutcome const werror = Check(c.program, "--werror");
        if (*c.warning == '\0') {
            EXPECT_EQ(warned.err, "0 errors, 0 warnings\n");
            EXPECT_EQ(werror.exit_code, 0);
            continue;
        }
        std::string const line =
            std::to_string(std::count(c.program, c.program + std::strlen(c.program), '\n'));
        std::string const finding =
            std::string(c.warning) + ": an address the device computes, which the host cannot check\n";
        EXPECT_EQ(warned.err, "prog.s:" + line + ": warning: " + finding + "0 errors, 1 warning\n");
        EXPECT_EQ(werror.exit_code, 1);
        EXPECT_EQ(werror.err, "prog.s:" + line + ": error: " + finding + "1 error, 0 warnings\n");
    }
}

TEST_F(CliCheckRulesTest, ModAndModclrCountAsAccessesOfTheLoadedAddressRegister)
{
    ToolOutcome const outcome =
        Check("load 5 2\nmod [0:3] 0x1\nmodclr [4:7] 0x0\nstore 5 2\nload 1 3\nmod [0:3] 0x1\n");
    EXPECT_EQ(outcome.exit_code, 0);
    std::string const tail = ": an address the device computes, which the host cannot check\n";
    EXPECT_EQ(outcome.err, "prog.s:1: warning: load of STRENG0.ADDR" + tail +
                               "prog.s:2: warning: mod of STRENG0.ADDR (loaded at word 0)" + tail +
                               "prog.s:3: warning: modclr of STRENG0.ADDR (loaded at word 0)" + tail +
                               "prog.s:4: warning: store of STRENG0.ADDR" + tail + "0 errors, 4 warnings\n");
}

struct PastBit31Case {
    char const* assembly;  // the same field write with width 1, which the assembler writes
    uint32_t word;         // the word with the width the case needs
    char const* diagnostic;
};

// The encoder writes a field write whose range ends past bit 31 (InstrWriteField(0, 31, 31, 8, 255)
// is 0x03FFFFE1), and check reports it on the decoded instruction. The assembler caps the range at
// bit 31, so the words are patched into an assembled file.
TEST_F(CliCheckRulesTest, AFieldWriteRunningPastBit31IsAnError)
{
    PastBit31Case const cases[] = {
        {"writefield 0 31 [31] 0xff", 0x03FFFFE1u,
         "field write of unit 0 register 31[31:38]: the range runs past bit 31"},
        {"writefield 0 4 [28] 0x1", 0x00803F81u,
         "field write of CLKCTRL.BGATES[28:35]: the range runs past bit 31"},
    };
    for (PastBit31Case const& c : cases) {
        SCOPED_TRACE(c.assembly);
        EpochController::test::WriteText(shell.File("one.s"), std::string(c.assembly) + "\n");
        ASSERT_EQ(shell.Run("ecforge asm one.s -o one.bin").exit_code, 0);
        std::string bytes = EpochController::test::ReadText(shell.File("one.bin"));
        uint32_t const narrow = c.word & ~(7u << 10);
        std::string const from{static_cast<char>(narrow), static_cast<char>(narrow >> 8),
                               static_cast<char>(narrow >> 16), static_cast<char>(narrow >> 24)};
        std::string const to{static_cast<char>(c.word), static_cast<char>(c.word >> 8),
                             static_cast<char>(c.word >> 16), static_cast<char>(c.word >> 24)};
        std::size_t const at = bytes.find(from);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, 4, to);
        EpochController::test::WriteText(shell.File("past31.bin"), bytes);
        ToolOutcome const checked = shell.Run("ecforge check past31.bin");
        EXPECT_EQ(checked.exit_code, 1);
        EXPECT_EQ(checked.err,
                  std::string("past31.bin: word 0: error: ") + c.diagnostic + "\n1 error, 0 warnings\n");
    }
}

}  // namespace
