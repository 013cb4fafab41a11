// Tests of the commands that walk a program as records: a program with more symbols and list values
// than the walk keeps before it empties its store lists as the whole decoded program does, and an
// assembly input, whose instructions become records one by one, lists as its encoded image does.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "asm_source_reader.h"
#include "binary.h"
#include "cli_test_support.h"
#include "program.h"

namespace {

using EpochController::Program;
using EpochController::test::ToolOutcome;
using EpochController::test::WriteText;

// Writes with a hundred symbols, and bursts of five thousand values between debug texts.
std::string ManySymbolsAndValues()
{
    std::string text = ";; head\nlabel 1\n";
    for (unsigned i = 0; i < 100; ++i) {
        text += fmt::format("write 3 {} sym{}(0x{:x})\n", i, i, i * 4);
    }
    for (unsigned burst = 0; burst < 10; ++burst) {
        text += fmt::format(";; burst {}\nlabel {}\nburstwriteinc 5 {}", burst, burst + 2, burst);
        for (unsigned i = 0; i < 500; ++i) {
            text += i % 3 == 0 ? fmt::format(" 0x{:x}", i) : fmt::format(" pool{}(0x{:x})", i % 90, i);
        }
        text += '\n';
    }
    return text + ";; tail\n";
}

class CliRecordWalkTest : public ::testing::Test {
  protected:
    ToolOutcome Sh(std::string const& command) const { return shell.Run(command); }

    EpochController::test::ToolShell shell;
};

TEST_F(CliRecordWalkTest, AStoreEmptiedOnTheWayListsAsTheWholeProgram)
{
    std::string const text = ManySymbolsAndValues();
    WriteText(shell.File("p.s"), text);
    EpochController::ReadAsmSource(text, "p.s").program.ToBinary()->ToFile(shell.File("p.bin"), false);
    Program program;
    program.FromBinaryFile(shell.File("p.bin"));
    EpochController::test::ExpectOutputs(
        shell, {
                   {"ecforge disasm p.bin", program.ToAsm("", false)},
                   {"ecforge disasm p.bin --offsets", program.ToAsm("", true)},
                   {"ecforge disasm p.s --offsets", program.ToAsm("", true)},
                   {"ecforge convert p.bin -o out.s && cat out.s", program.ToAsm("", false)},
               });
}

TEST_F(CliRecordWalkTest, AnAssemblyInputGivesTheOutputsOfItsImage)
{
    std::string const text = ManySymbolsAndValues();
    WriteText(shell.File("p.s"), text);
    EpochController::ReadAsmSource(text, "p.s").program.ToBinary()->ToFile(shell.File("p.bin"), false);
    // The first column of `size` names the input, and its width follows the name: only the figures
    // after it must agree.
    for (std::string const command : {"disasm --regs --offsets", "annotate", "size"}) {
        SCOPED_TRACE(command);
        std::string const figures = command == "size" ? " | sed 's/^[^ ]* *//'" : "";
        ToolOutcome const from_image = Sh("ecforge " + command + " p.bin" + figures);
        ToolOutcome const from_text = Sh("ecforge " + command + " p.s" + figures);
        ASSERT_EQ(from_image.exit_code, 0) << from_image.err;
        ASSERT_EQ(from_text.exit_code, 0) << from_text.err;
        EXPECT_EQ(from_image.out, from_text.out);
    }
}

}  // namespace
