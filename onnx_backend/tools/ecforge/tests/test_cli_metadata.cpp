// Tests of what the ecforge tool writes from its own declarations: the exit statuses and example of each
// subcommand's help, the man page, the bash completion and the README's command table.
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using EpochController::test::ToolShell;
using ::testing::HasSubstr;

// The subcommands the top-level help lists.
std::vector<std::string> Subcommands(ToolShell const& shell)
{
    std::string const help = shell.Run("ecforge --help").out;
    std::vector<std::string> names;
    std::regex const line("\n  ([a-z]+) +[A-Z]");
    for (std::sregex_iterator it(help.begin(), help.end(), line), end; it != end; ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

// Returns the code of the help's exit status line that contains `meaning`, or -1.
int StatusTold(std::string const& help, std::string const& meaning)
{
    std::smatch match;
    std::regex const line("\n  ([0-9]+)  [^\n]*" + meaning);
    return std::regex_search(help, match, line) ? std::stoi(match[1]) : -1;
}

// Every subcommand's help tells its exit statuses and an example; the statuses are those its runs give.
TEST(CliMetadata, HelpTellsTheExitStatusesRunsGive)
{
    ToolShell const shell;
    struct Row {
        std::string sub;
        std::string bad_input;  // arguments of a run on an input that is not there
    };
    std::vector<Row> const rows{
        {"asm", "missing.s -o out.bin"},
        {"disasm", "missing.s"},
        {"dump", "missing.s"},
        {"convert", "missing.s -o out.c"},
        {"run", "missing.s"},
        {"diff", "missing.s missing.s"},
        {"blobs", "missing.h"},
        {"size", "missing.s"},
        {"annotate", "missing.s"},
        {"check", "missing.s"},
    };
    std::vector<std::string> covered;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.sub);
        covered.push_back(row.sub);
        ToolOutcome const help = shell.Run("ecforge " + row.sub + " --help");
        EXPECT_EQ(help.exit_code, 0);
        EXPECT_THAT(help.out, HasSubstr("\nExit status:\n"));
        // The example is a command line the tool takes: run without its input files, it fails on
        // them and not on its usage.
        std::smatch example;
        ASSERT_TRUE(std::regex_search(
            help.out, example, std::regex("\nExample \\([^\n]+\\):\n  (ecforge " + row.sub + " [^\n]+)")));
        ToolOutcome const tried = shell.Run(example[1]);
        EXPECT_NE(tried.exit_code, 0);
        EXPECT_THAT(tried.err, HasSubstr("error: Cannot open file")) << example[1];
        EXPECT_EQ(StatusTold(help.out, "wrong usage"),
                  shell.Run("ecforge " + row.sub + " --no-such-option").exit_code);
        EXPECT_EQ(StatusTold(help.out, "bad input"),
                  shell.Run("ecforge " + row.sub + " " + row.bad_input).exit_code);
    }
    EXPECT_EQ(covered, Subcommands(shell));

    // The verdicts of diff, check and size.
    for (std::string const name : {"interp_blob.s", "interp_swapped.s"}) {
        EpochController::test::WriteText(shell.File(name), ReadText(EpochController::test::DataFile(name)));
    }
    EpochController::test::WriteText(shell.File("clean.s"), "label 0x1\n");
    EpochController::test::WriteText(shell.File("cut.s"), "write 1 5 [0:15] 0x1\n");
    struct Verdict {
        std::string sub;
        std::string meaning;
        std::string args;
    };
    for (Verdict const& verdict :
         {Verdict{"diff", "equivalent", "interp_blob.s interp_blob.s"},
          Verdict{"diff", "differ", "interp_blob.s interp_swapped.s"},
          Verdict{"check", "no errors", "clean.s"}, Verdict{"check", "errors were found", "cut.s"},
          Verdict{"size", "within the budgets", "clean.s --flash-budget 1M"},
          Verdict{"size", "budget .* is exceeded", "clean.s --flash-budget 1"}}) {
        SCOPED_TRACE(verdict.sub + " " + verdict.args);
        EXPECT_EQ(StatusTold(shell.Run("ecforge " + verdict.sub + " --help").out, verdict.meaning),
                  shell.Run("ecforge " + verdict.sub + " " + verdict.args).exit_code);
    }
}

// The man page holds every subcommand with every option its help lists, its exit statuses and its
// example, and it is clean roff.
TEST(CliMetadata, ManPageTellsEverySubcommand)
{
    ToolShell const shell;
    ASSERT_EQ(shell.Run("ecforge describe --format man -o ecforge.1").exit_code, 0);
    std::string const page = ReadText(shell.File("ecforge.1"));
    EXPECT_THAT(page, HasSubstr(".TH ECFORGE 1 "));
    for (std::string const& sub : Subcommands(shell)) {
        SCOPED_TRACE(sub);
        std::size_t const at = page.find(".SS \"ecforge " + sub + " ");
        ASSERT_NE(at, std::string::npos);
        std::string const section = page.substr(at, page.find(".SS", at + 1) - at);
        EXPECT_THAT(section, HasSubstr("Exit status:"));
        EXPECT_THAT(section, HasSubstr(".EX\necforge " + sub + " "));
        std::string const help = shell.Run("ecforge " + sub + " --help").out;
        std::regex const option(" (--[a-z][a-z-]*)");
        for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
            std::string const name = std::regex_replace((*it)[1].str(), std::regex("-"), "\\-");
            EXPECT_THAT(section, HasSubstr("\\fB" + name + "\\fR")) << (*it)[1];
        }
    }
    ToolOutcome const groff = shell.Run("! command -v groff >/dev/null || groff -man -ww -z ecforge.1");
    EXPECT_EQ(groff.exit_code, 0);
    EXPECT_EQ(groff.err, "");
}

// Blob names are listed by the tool the completion was written for, else by the ecforge on the PATH.
TEST(CliMetadata, CompletionRunsTheToolItWasWrittenFor)
{
    ToolShell const shell;
    EpochController::test::WriteText(shell.File("net.h"), ReadText(ECFORGE_TESTNET_HEADER));
    std::string const tool_dir =
        std::string(ECFORGE_CLI_PATH).substr(0, std::string(ECFORGE_CLI_PATH).rfind('/'));
    struct Row {
        std::string tool;  // --tool
        std::string path;  // PATH while completing
        std::string words;
        int word;
        std::string reply;
    };
    std::vector<Row> const rows{
        {ECFORGE_CLI_PATH, "/usr/bin:/bin", "ecforge disasm net.h --blob ''", 4,
         "_ec_blob_1 _ec_blob_12 _ec_blob_3 _ec_blob_6 _ec_blob_9 "},
        {"/nowhere/bin/ecforge", tool_dir + ":/usr/bin:/bin", "ecforge check --blob _ec_blob_1 net.h", 3,
         "_ec_blob_1 _ec_blob_12 "},
        {"/nowhere/bin/ecforge", "/usr/bin:/bin", "ecforge disasm net.h --blob ''", 4, ""},
        {"", "/usr/bin:/bin", "ecforge convert net.h -O ''", 4, "bin c s "},
        {"", "/usr/bin:/bin", "ecforge size --e", 2, "--epochs "},
        {"", "/usr/bin:/bin", "ecforge ch", 1, "check "},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.words);
        ASSERT_EQ(
            shell.Run("ecforge describe --format bash-completion -o completion --tool '" + row.tool + "'")
                .exit_code,
            0);
        ToolOutcome const completed =
            shell.Run("PATH='" + row.path + "' bash -c 'source ./completion && COMP_WORDS=(" +
                      std::regex_replace(row.words, std::regex("'"), "\"") +
                      ") && COMP_CWORD=" + std::to_string(row.word) +
                      " && { _ecforge; true; } && for w in $(printf \"%s\\n\" \"${COMPREPLY[@]}\" | LC_ALL=C "
                      "sort); do printf \"%s \" \"$w\"; "
                      "done'");
        EXPECT_EQ(completed.exit_code, 0) << completed.err;
        EXPECT_EQ(completed.out, row.reply);
    }
}

// The README's command table is the one the tool declares; when it fails, paste the expected table.
TEST(CliMetadata, ReadmeCommandTableIsTheTools)
{
    std::string const begin_mark =
        "<!-- ecforge command table: `ecforge describe --format readme-table` -->\n";
    std::string const end_mark = "<!-- end of the ecforge command table -->\n";
    std::string const readme = ReadText(ECFORGE_README);
    std::size_t const begin = readme.find(begin_mark);
    std::size_t const end = readme.find(end_mark);
    ASSERT_NE(begin, std::string::npos) << "README.md lacks " << begin_mark;
    ASSERT_NE(end, std::string::npos) << "README.md lacks " << end_mark;
    std::string const table = readme.substr(begin + begin_mark.size(), end - begin - begin_mark.size());
    std::string const expected = ToolShell().Run("ecforge describe --format readme-table").out;
    EXPECT_EQ(table, expected) << "README.md's command table differs from what ecforge declares; put this "
                                  "between the marks:\n"
                               << expected;
}

}  // namespace
