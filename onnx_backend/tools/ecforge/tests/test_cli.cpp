// Tests of the ecforge command-line tool: runs the built executable on small files and compares with golden
// output.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "ecforge_version.h"

namespace {

using EpochController::test::FieldBytes;
using EpochController::test::ReadBytes;
using EpochController::test::ReadText;
using EpochController::test::TempDir;
using EpochController::test::WriteBytes;
using ::testing::HasSubstr;

// Fixture and golden files live under the cli subdirectory of ECFORGE_IO_TEST_DATA_DIR.
std::string CliData(std::string const& name)
{
    return std::string(ECFORGE_IO_TEST_DATA_DIR) + "/cli/" + name;
}

using RunResult = EpochController::test::ToolOutcome;

// Runs the tool inside its own directory, so that the reports name files relative to it.
class CliTest : public ::testing::Test {
  protected:
    // Copies the four assembly fixtures into the test's own directory, so that runs can write next
    // to them and reports name them relatively.
    void SetUp() override
    {
        for (std::string const name : {"program.s", "plain.s", "bad_operand.s", "bad_mnemonic.s"}) {
            EpochController::test::WriteText(dir.File(name), ReadText(CliData(name)));
        }
    }

    // Runs `ecforge args`, its standard output going to `stdout_target` when one is given.
    RunResult Run(std::string const& args, std::string const& stdout_target = "")
    {
        // The target is wrapped in single quotes inside the shell command. With no target, the
        // standard output is captured in the result.
        return dir.Run("ecforge " + args + (stdout_target.empty() ? "" : " > '" + stdout_target + "'"));
    }

    bool Exists(std::string const& name) const { return dir.Exists(name); }

    // Owns the working directory; every Run and Exists goes through it.
    EpochController::test::ToolShell dir;
};

// asm is silent on success, and disassembly gives back the source text exactly, both to a file and
// to the standard output.
TEST_F(CliTest, AssemblyRoundTripsThroughABinaryFile)
{
    RunResult const assembled = Run("asm program.s -o program.bin");
    EXPECT_EQ(assembled.exit_code, 0) << assembled.err;
    EXPECT_EQ(assembled.out, "");
    EXPECT_EQ(assembled.err, "");

    RunResult const listed = Run("disasm program.bin -o back.s");
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(ReadText(dir.File("back.s")), ReadText(CliData("program.s")));

    RunResult const to_stdout = Run("disasm program.bin");
    EXPECT_EQ(to_stdout.exit_code, 0);
    EXPECT_EQ(to_stdout.out, ReadText(CliData("program.s")));
}

TEST_F(CliTest, ListingsDumpsAndCArraysMatchTheGoldenFiles)
{
    ASSERT_EQ(Run("asm program.s -o program.bin").exit_code, 0);
    struct Row {
        std::string args;
        std::string golden;
    };
    std::vector<Row> const rows{
        {"disasm program.bin --offsets", "program_offsets.s.golden"},
        {"dump program.bin --nibbles", "program.dump.golden"},
        {"dump program.bin", "program.listing.golden"},
        {"dump program.bin --headers", "program.headers.golden"},
        {"dump plain.s --headers", "plain.headers.golden"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.args);
        RunResult const result = Run(row.args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out, ReadText(CliData(row.golden)));
        EXPECT_EQ(result.err, "");
    }

    // The .c extension alone selects C output.
    EXPECT_EQ(Run("asm program.s -o program.c").exit_code, 0);
    EXPECT_EQ(ReadText(dir.File("program.c")), ReadText(CliData("program.c.golden")));

    // Optimized assembly has its own golden disassembly.
    ASSERT_EQ(Run("asm program.s --optimize -o optimized.bin").exit_code, 0);
    EXPECT_EQ(Run("disasm optimized.bin").out, ReadText(CliData("program_optimized.s.golden")));
}

// Chains conversions between .s, .bin and .c, choosing each format by the file extension alone.
TEST_F(CliTest, ConvertChoosesFormatsByExtension)
{
    EXPECT_EQ(Run("convert program.s -o a.bin").exit_code, 0);
    EXPECT_EQ(Run("convert a.bin -o b.c").exit_code, 0);
    // The array takes its name from the output file.
    std::string expected_c = ReadText(CliData("program.c.golden"));
    // Every "program" (7 characters) in the golden text is replaced, not only the array name. The
    // loop ends because "b" cannot recreate "program".
    for (std::size_t at = expected_c.find("program"); at != std::string::npos;
         at = expected_c.find("program")) {
        expected_c.replace(at, 7, "b");
    }
    EXPECT_EQ(ReadText(dir.File("b.c")), expected_c);
    EXPECT_EQ(Run("convert a.bin -o c.s").exit_code, 0);
    EXPECT_EQ(ReadText(dir.File("c.s")), ReadText(CliData("program.s")));
    // Assembly text and a binary copy both give bytes identical to a.bin.
    EXPECT_EQ(Run("convert c.s -o d.bin").exit_code, 0);
    EXPECT_EQ(ReadBytes(dir.File("d.bin")), ReadBytes(dir.File("a.bin")));
    EXPECT_EQ(Run("convert d.bin -o e.bin").exit_code, 0);
    EXPECT_EQ(ReadBytes(dir.File("e.bin")), ReadBytes(dir.File("a.bin")));
}

TEST_F(CliTest, HeaderlessImageWhenNothingNeedsTheHeader)
{
    RunResult const result = Run("asm plain.s --optimize --no-header -o plain.bin");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "");
    // The header-less image is eight 32-bit fields, 32 bytes.
    EXPECT_EQ(ReadBytes(dir.File("plain.bin")), FieldBytes({0xCA057A7A, 6, 0x1D, 0x04040063, 1, 2, 3, 0x0C}));

    EXPECT_EQ(Run("dump plain.bin --headers").out, ReadText(CliData("plain_headerless.headers.golden")));

    // The header-less image reads back like a complete file.
    RunResult const listed = Run("disasm plain.bin");
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, "label 0x0\nburstwriteinc 1 4 0x1 0x2 0x3\nirq 0x0\n");
    // asm lays the image out again, with its header; convert copies it as it is.
    EXPECT_EQ(Run("asm plain.bin -o plain_with_header.bin").exit_code, 0);
    // asm on a header-less binary puts the four-field header back in front; dump shows both images
    // alike.
    EXPECT_EQ(ReadBytes(dir.File("plain_with_header.bin")),
              FieldBytes({0xECBF0020, 0, 0, 16, 0xCA057A7A, 6, 0x1D, 0x04040063, 1, 2, 3, 0x0C}));
    EXPECT_EQ(Run("dump plain.bin").out, Run("dump plain_with_header.bin").out);
    EXPECT_EQ(Run("convert plain.bin -o plain_copy.bin").exit_code, 0);
    EXPECT_EQ(ReadBytes(dir.File("plain_copy.bin")), ReadBytes(dir.File("plain.bin")));

    // Dropping the last 8 bytes (two fields) breaks the program read; a one-field file fails
    // earlier, on the program size.
    std::vector<uint8_t> cut = ReadBytes(dir.File("plain.bin"));
    cut.resize(cut.size() - 8);
    WriteBytes(dir.File("cut.bin"), cut);
    RunResult const truncated = Run("disasm cut.bin");
    EXPECT_EQ(truncated.exit_code, 1);
    EXPECT_EQ(truncated.err, "ecforge: error: Cannot read program word 4 from 'cut.bin' binary file\n");
    WriteBytes(dir.File("short.bin"), FieldBytes({0xCA057A7A}));
    EXPECT_EQ(Run("dump short.bin").err,
              "ecforge: error: Cannot read program size from 'short.bin' binary file\n");

    // Relocations need the header: refused (test_cli_hostile_outputs.cpp).
    RunResult const kept = Run("asm program.s --no-header -o program.bin");
    EXPECT_EQ(kept.exit_code, 1);
    // A refused run writes nothing to the standard output.
    EXPECT_EQ(kept.out, "");
}

// Each bad input must give exit code 1, one message on stderr, nothing on stdout, and no output
// file.
TEST_F(CliTest, BadInputIsReportedOnceWithExitCodeOne)
{
    ASSERT_EQ(Run("asm program.s -o program.bin").exit_code, 0);
    std::vector<uint8_t> bytes = ReadBytes(dir.File("program.bin"));
    // Cutting 6 bytes leaves a partial field at the end, so disasm stops on a program word.
    bytes.resize(bytes.size() - 6);
    WriteBytes(dir.File("cut.bin"), bytes);
    // ASSERT ensures the directory rows below run against a real directory.
    ASSERT_EQ(::mkdir(dir.File("a_directory").c_str(), 0700), 0);

    struct Row {
        std::string args;
        std::string err;
    };
    // Assembly errors give one-based file:line:col, the source line and a caret under the column.
    // File errors give only the file name and the system's reason.
    std::vector<Row> const rows{
        {"asm bad_operand.s -o out.bin", "ecforge: bad_operand.s:3:7: error: Invalid IP id '70': Allowed "
                                         "values are between 0 and 63 included\n"
                                         "write 70 5 0x1\n"
                                         "      ^\n"},
        {"asm bad_mnemonic.s -o out.c", "ecforge: bad_mnemonic.s:4:1: error: Cannot decode instruction\n"
                                        "foo 1 2\n"
                                        "^\n"},
        {"disasm cut.bin -o out.s",
         "ecforge: error: Cannot read program word 28 from 'cut.bin' binary file\n"},
        {"dump missing.bin", "ecforge: error: Cannot open file 'missing.bin': No such file or directory\n"},
        {"asm a_directory -o out.bin", "ecforge: error: Cannot read file 'a_directory': Is a directory\n"},
        {"dump a_directory", "ecforge: error: Cannot read file 'a_directory': Is a directory\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.args);
        RunResult const result = Run(row.args);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, row.err);
        EXPECT_EQ(result.out, "");
        // Nothing is left behind by a failed run.
        EXPECT_FALSE(Exists("out.bin"));
        EXPECT_FALSE(Exists("out.c"));
        EXPECT_FALSE(Exists("out.s"));
    }
}

// The test requires that a failed assembly leaves an existing output file's content as it was.
TEST_F(CliTest, FailedRunKeepsAnEarlierOutputUntouched)
{
    EpochController::test::WriteText(dir.File("out.bin"), "earlier");
    EXPECT_EQ(Run("asm bad_mnemonic.s -o out.bin").exit_code, 1);
    EXPECT_EQ(ReadText(dir.File("out.bin")), "earlier");
}

TEST_F(CliTest, WriteFailuresAreReported)
{
    ASSERT_EQ(Run("asm program.s -o program.bin").exit_code, 0);
    // /dev/full opens but fails every write with "No space left on device".
    RunResult const to_device = Run("disasm program.bin -o /dev/full");
    EXPECT_EQ(to_device.exit_code, 1);
    EXPECT_EQ(to_device.err, "ecforge: error: Cannot write to file '/dev/full': No space left on device\n");
    // The device must still exist after the failed write.
    EXPECT_EQ(::access("/dev/full", F_OK), 0);

    RunResult const to_stdout = Run("dump program.bin", "/dev/full");
    EXPECT_EQ(to_stdout.exit_code, 1);
    EXPECT_EQ(to_stdout.err,
              "ecforge: error: Cannot write to the standard output: No space left on device\n");

    // A missing parent directory is reported when the file is opened.
    RunResult const missing_dir = Run("asm program.s -o no/such/dir.bin");
    EXPECT_EQ(missing_dir.exit_code, 1);
    EXPECT_EQ(missing_dir.err,
              "ecforge: error: Cannot open file 'no/such/dir.bin': No such file or directory\n");
}

TEST_F(CliTest, WrongUsageExitsWithTwo)
{
    // These cover: no arguments, an unknown subcommand, a missing -o, a refused extension, a
    // missing input, an extension-less or .txt output, unknown options, and dump without a file.
    for (std::string const args : {"", "frobnicate", "asm program.s", "asm program.s -o out.h",
                                   "asm -o out.bin", "convert program.s -o out", "disasm program.s -O bin",
                                   "convert program.s -o out.txt", "disasm program.bin --bogus", "dump"}) {
        SCOPED_TRACE(args);
        RunResult const result = Run(args);
        EXPECT_EQ(result.exit_code, 2);
        // Each usage error gives exit code 2 and points to --help, and no output file is created.
        EXPECT_THAT(result.err, HasSubstr("Run with --help for more information."));
        EXPECT_FALSE(Exists("out.h"));
        EXPECT_FALSE(Exists("out.s"));
        EXPECT_FALSE(Exists("out.txt"));
    }
}

TEST_F(CliTest, HelpAndVersion)
{
    RunResult const version = Run("--version");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string("ecforge ") + EpochController::Version() + "\n");

    RunResult const help = Run("--help");
    EXPECT_EQ(help.exit_code, 0);
    // Every subcommand is listed on one line with what it does.
    for (std::string const sub :
         {"asm", "disasm", "dump", "convert", "run", "diff", "blobs", "size", "annotate", "check"}) {
        // Each subcommand must have its own line: two spaces, the name, blanks, then a description
        // starting with a capital letter.
        EXPECT_THAT(help.out, ::testing::ContainsRegex("\n  " + sub + " +[A-Z][^\n]+\n"));
    }
    struct Row {
        std::string sub;
        std::string option;
    };
    // Each subcommand's help must show its usage line and the given option.
    for (Row const& row :
         {Row{"asm", "--no-header"}, Row{"asm", "--optimize"}, Row{"disasm", "--offsets"},
          Row{"dump", "--headers"}, Row{"dump", "--nibbles"}, Row{"convert", "--output-format"},
          Row{"convert", "--array-name"}, Row{"run", "--json"}, Row{"diff", "--all"}, Row{"blobs", "--json"},
          Row{"disasm", "--blob"}, Row{"size", "--html"}, Row{"size", "--epochs"}}) {
        SCOPED_TRACE(row.sub);
        RunResult const result = Run(row.sub + " --help");
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_THAT(result.out, HasSubstr("Usage: ecforge " + row.sub));
        EXPECT_THAT(result.out, HasSubstr(row.option));
    }
}

// The bash completion, which the tool writes, offers every option that the help of each subcommand lists.
TEST_F(CliTest, BashCompletionKnowsEveryOption)
{
    std::string const completion = Run("describe --format bash-completion").out;
    // The script must register the _ecforge function, falling back to file names.
    ASSERT_THAT(completion, HasSubstr("complete -o filenames -F _ecforge ecforge"));
    for (std::string const sub :
         {"asm", "disasm", "dump", "convert", "run", "diff", "blobs", "size", "annotate", "check"}) {
        SCOPED_TRACE(sub);
        // Each subcommand needs a case branch whose options list starts with --help.
        EXPECT_THAT(completion, HasSubstr("\n    " + sub + ") options=\"--help"));
        std::string const help = Run(sub + " --help").out;
        // Reads each option name as "--" followed by letters, digits and dashes; "--no-header,"
        // gives "--no-header". A bare "--" and --help are skipped.
        for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
            std::size_t end = at + 2;
            while (end < help.size() &&
                   (std::isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-')) {
                ++end;
            }
            std::string const option = help.substr(at, end - at);
            if (option.size() > 2 && option != "--help") {
                // The option must end at a space or closing quote, so "--json" is not taken as
                // offered by a longer option such as "--jsonl".
                bool const offered = completion.find(option + " ") != std::string::npos ||
                                     completion.find(option + "\"") != std::string::npos;
                EXPECT_TRUE(offered) << option;
            }
        }
    }
}

}  // namespace
