// Hostile outputs and options of the ecforge tool: output names of every legal length, symbolic links
// (to a file, dangling, chained, looping), a base for a symbol the program lacks, and --no-header on a
// program with relocations. Each ends in its clear error or the right file, and never leaves a
// temporary file or a half-written output behind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using EpochController::test::WriteText;

constexpr char kUsageHint[] = "Run with --help for more information.\n";

struct Row {
    std::string setup;  // shell commands run first
    std::string args;   // of ecforge
    int exit_code;
    std::string err;
    std::string check;  // a shell command whose output shows the result
    std::string shown;  // what it prints
};

// A name of `length` bytes ending in ".bin".
std::string BinName(std::size_t length)
{
    return std::string(length - 4, 'n') + ".bin";
}

class CliHostileOutputsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        WriteText(shell.File("plain.s"), ReadText(DataFile("cli/plain.s")));
        WriteText(shell.File("reloc.s"),
                  "label 0x1\nwrite 3 14 act(0x40)\nwrite 3 15 pool_b(0x8)\nwrite 3 16 act(0x4)\nirq 0x0\n");
        WriteText(shell.File("commented.s"), ";; set up\nlabel 0x1\nwrite 3 14 0x40\nirq 0x0\n");
        ASSERT_EQ(shell.Run("ecforge asm plain.s -o plain.bin").exit_code, 0);
    }

    EpochController::test::ToolShell shell;
};

TEST_F(CliHostileOutputsTest, EachEndsInItsErrorOrTheRightFile)
{
    std::string const same_as_plain = "cmp -s plain.bin ";
    std::vector<Row> const rows{
        // Names up to NAME_MAX work, however long their temporary name would be.
        {"", "asm plain.s -o " + BinName(254), 0, "", same_as_plain + BinName(254) + " && echo same",
         "same\n"},
        {"", "asm plain.s -o " + BinName(255), 0, "", same_as_plain + BinName(255) + " && echo same",
         "same\n"},
        {"echo earlier > " + BinName(255), "asm plain.s -o " + BinName(255), 0, "",
         same_as_plain + BinName(255) + " && echo same", "same\n"},
        {"", "asm plain.s -o " + BinName(256), 1,
         "ecforge: error: Cannot open file '" + BinName(256) + "': File name too long\n", "ls | grep -c nnn",
         "0\n"},
        // Through a link, as compilers write: the file it names, created when the link dangles.
        {"echo earlier > target.bin && ln -s target.bin link.bin", "asm plain.s -o link.bin", 0, "",
         "readlink link.bin && cmp -s plain.bin target.bin && echo same", "target.bin\nsame\n"},
        {"ln -s made.bin link.bin", "asm plain.s -o link.bin", 0, "",
         "readlink link.bin && cmp -s plain.bin made.bin && echo same", "made.bin\nsame\n"},
        {"mkdir sub && ln -s ../up.bin sub/link.bin", "asm plain.s -o sub/link.bin", 0, "",
         "readlink sub/link.bin && cmp -s plain.bin up.bin && echo same", "../up.bin\nsame\n"},
        {"ln -s second.bin first.bin && ln -s \"$PWD/third.bin\" second.bin", "asm plain.s -o first.bin", 0,
         "", "test -L first.bin && test -L second.bin && cmp -s plain.bin third.bin && echo same", "same\n"},
        {"ln -s nowhere/x.bin link.bin", "asm plain.s -o link.bin", 1,
         "ecforge: error: Cannot open file 'link.bin': No such file or directory\n", "readlink link.bin",
         "nowhere/x.bin\n"},
        {"ln -s loop.bin loop.bin", "asm plain.s -o loop.bin", 1,
         "ecforge: error: Cannot open file 'loop.bin': Too many levels of symbolic links\n",
         "readlink loop.bin", "loop.bin\n"},
        // Bases are given to the program's symbols exactly as it spells them.
        {"", "run reloc.s --base act=0x100 --base pool_b=0x200", 0, "", "", ""},
        {"", "run reloc.s --base ACT=0x100", 2,
         "--base: 'ACT' is no relocation symbol of 'reloc.s' (its symbols: act, pool_b)\n" +
             std::string(kUsageHint),
         "", ""},
        {"", "run reloc.s --base act=0x100 --base pool=0x200", 2,
         "--base: 'pool' is no relocation symbol of 'reloc.s' (its symbols: act, pool_b)\n" +
             std::string(kUsageHint),
         "", ""},
        {"", "run plain.s --base act=0x100", 2,
         "--base: 'act' is no relocation symbol of 'plain.s' (it has none)\n" + std::string(kUsageHint), "",
         ""},
        // A header-less image cannot carry relocations: nothing is written, an earlier file stays.
        {"echo earlier > out.bin", "asm reloc.s --no-header -o out.bin", 1,
         "ecforge: error: --no-header would drop the relocation table of 'reloc.s', which only the file "
         "header carries: the values relative to act, pool_b would not be relocated\n",
         "cat out.bin", "earlier\n"},
        {"", "asm reloc.s --no-header -o new.c", 1,
         "ecforge: error: --no-header would drop the relocation table of 'reloc.s', which only the file "
         "header carries: the values relative to act, pool_b would not be relocated\n",
         "ls new.c 2>&1 | grep -c 'No such file'", "1\n"},
        {"", "asm plain.s --no-header -o out.bin", 0, "", "od -An -tx4 -N4 out.bin", " ca057a7a\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.setup + " ; " + row.args);
        ToolOutcome const outcome =
            shell.Run("mkdir case && cd case && cp ../*.s ../plain.bin . && " +
                      (row.setup.empty() ? std::string() : row.setup + " && ") + "ecforge " + row.args);
        EXPECT_EQ(outcome.exit_code, row.exit_code);
        EXPECT_EQ(outcome.err, row.err);
        if (!row.check.empty()) {
            EXPECT_EQ(shell.Run("cd case && " + row.check).out, row.shown);
        }
        EXPECT_EQ(shell.Run("cd case && find . -name '.*' -type f | wc -l").out, "0\n");
        ASSERT_EQ(shell.Run("rm -rf case").exit_code, 0);
    }
}

TEST_F(CliHostileOutputsTest, CommentsAloneKeepTheHeaderWithTheLibrarysWarning)
{
    ToolOutcome const outcome = shell.Run("ecforge asm commented.s --no-header -o out.bin");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "\nWarning: Could not remove header because there is debug information\n\n");
    EXPECT_EQ(shell.Run("od -An -tx4 -N4 out.bin").out, " ecbf0020\n");
}

}  // namespace
