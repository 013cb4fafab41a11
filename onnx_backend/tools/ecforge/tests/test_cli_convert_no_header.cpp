// Tests of `ecforge convert --no-header`: a header-less image goes through assembly and back unchanged, a
// program with relocations is refused without writing anything, and an assembly output has no header
// to drop.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadBytes;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;

// Fixture whose SetUp fills the shell directory: the two data sources, a source that starts with a
// comment line, and their assemblies, plain.bin with no header and program.bin with one.
class CliConvertNoHeaderTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        for (std::string const name : {"plain.s", "program.s"}) {
            EpochController::test::WriteText(shell.File(name), ReadText(DataFile("cli/" + name)));
        }
        EpochController::test::WriteText(shell.File("commented.s"), ";; a note\nstop 0x0\n");
        // The tests compare against plain.bin and refuse to convert program.bin, so SetUp stops
        // the test if either assembly fails.
        ASSERT_EQ(Sh("ecforge asm plain.s --no-header -o plain.bin && ecforge asm program.s -o program.bin")
                      .exit_code,
                  0);
    }

    ToolOutcome Sh(std::string const& command) const { return shell.Run(command); }
    // Reads a file of the shell directory as raw bytes, for the byte-by-byte comparisons.
    std::vector<uint8_t> Bytes(std::string const& name) const { return ReadBytes(shell.File(name)); }

    EpochController::test::ToolShell shell;
};

// One conversion chain that must leave back.bin, and how many more bytes than plain.bin it may
// hold; the extra is taken to sit before the image.
struct RoundTrip {
    std::string commands;     // leave back.bin
    std::size_t extra_bytes;  // back.bin against plain.bin
};

TEST_F(CliConvertNoHeaderTest, AHeaderlessImageComesBackAsItWas)
{
    // Only the second chain drops --no-header, so its back.bin gains 16 bytes of header ahead of
    // the same image; every other chain, including the one through a C array, must give back
    // plain.bin exactly.
    std::vector<RoundTrip> const trips{
        {"ecforge convert plain.bin -o p.s && ecforge convert p.s --no-header -o back.bin", 0},
        {"ecforge convert plain.bin -o p.s && ecforge convert p.s -o back.bin", 16},
        {"ecforge convert plain.bin -o p.s && ecforge convert p.s --no-header -o p.c && "
         "ecforge convert p.c -o back.bin",
         0},
        {"ecforge convert plain.s --no-header -O bin -o - > back.bin", 0},
        {"ecforge asm plain.s -o p.bin && ecforge convert p.bin --no-header -o back.bin", 0},
        {"ecforge convert plain.bin --no-header -o back.bin", 0},
    };
    for (RoundTrip const& trip : trips) {
        SCOPED_TRACE(trip.commands);
        ToolOutcome const outcome = Sh(trip.commands);
        ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        std::vector<uint8_t> const plain = Bytes("plain.bin");
        std::vector<uint8_t> const back = Bytes("back.bin");
        // Check the size first, so that the comparison below never reads past the start of
        // back.bin.
        ASSERT_EQ(back.size(), plain.size() + trip.extra_bytes);
        // The image is compared with the last plain.size() bytes of back.bin: with extra_bytes 16
        // the first 16 bytes are skipped, with 0 the whole file must match.
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.end() - plain.size()));
    }
}

struct Refusal {
    std::string command;
    int exit_code;
    std::string err;
};

TEST_F(CliConvertNoHeaderTest, WhatTheHeaderCarriesIsNotDropped)
{
    // Dropping a relocation table fails the run (exit 1), whether the input is a binary or a
    // source; asking for it with an assembly output is wrong usage (exit 2), with the hint to run
    // --help.
    std::vector<Refusal> const refusals{
        {"ecforge convert program.bin --no-header -o out.bin", 1,
         "ecforge: error: --no-header would drop the relocation table of 'program.bin', which only the file "
         "header carries: the values relative to pool_a, pool_b would not be relocated\n"},
        {"ecforge convert program.s --no-header -o out.c", 1,
         "ecforge: error: --no-header would drop the relocation table of 'program.s', which only the file "
         "header carries: the values relative to pool_a, pool_b would not be relocated\n"},
        {"ecforge convert plain.bin --no-header -o out.s", 2,
         "--no-header: an assembly output has no file header to drop\nRun with --help for more "
         "information.\n"},
    };
    for (Refusal const& refusal : refusals) {
        SCOPED_TRACE(refusal.command);
        ToolOutcome const outcome = Sh(refusal.command);
        EXPECT_EQ(outcome.exit_code, refusal.exit_code);
        EXPECT_EQ(outcome.err, refusal.err);
        EXPECT_EQ(outcome.out, "");
        // A refused conversion must not leave a partial output file behind.
        EXPECT_FALSE(shell.Exists("out.bin") || shell.Exists("out.c") || shell.Exists("out.s"));
    }
    // Debug texts live in the header too: it stays, with the library's warning, as asm keeps it.
    ToolOutcome const commented = Sh("ecforge convert commented.s --no-header -o out.bin");
    EXPECT_EQ(commented.exit_code, 0) << commented.err;
    EXPECT_EQ(commented.out, "\nWarning: Could not remove header because there is debug information\n\n");
    // od prints the first 32-bit word of out.bin in hex, so this pins how the file starts once the
    // header has been kept.
    EXPECT_EQ(Sh("od -An -tx4 -N4 out.bin").out, " ecbf0020\n");
}

}  // namespace
