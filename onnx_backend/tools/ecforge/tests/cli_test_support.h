// Shared helpers of the ecforge tool's tests: a shell in a private directory with the built tool on its path.
#pragma once

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io_test_support.h"

namespace EpochController::test {

// Returns the path of `name` in the tests' data folder.
inline std::string DataFile(std::string const& name)
{
    return std::string(ECFORGE_IO_TEST_DATA_DIR) + "/" + name;
}

struct ToolOutcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs shell commands inside a fresh directory, where `ecforge` names the built tool; the reports
// therefore name files relative to that directory.
class ToolShell {
  public:
    // Runs `command` (a shell command line) and collects its exit status, standard output and
    // standard error.
    ToolOutcome Run(std::string const& command) const
    {
        std::string const tool_dir =
            std::string(ECFORGE_CLI_PATH).substr(0, std::string(ECFORGE_CLI_PATH).rfind('/'));
        std::string const line = "cd '" + dir.Path() + "' && PATH='" + tool_dir + "':\"$PATH\" && (" +
                                 command + ") > '" + dir.File(".stdout") + "' 2> '" + dir.File(".stderr") +
                                 "'";
        int const status = std::system(line.c_str());
        ToolOutcome outcome;
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = ReadText(dir.File(".stdout"));
        outcome.err = ReadText(dir.File(".stderr"));
        return outcome;
    }

    // Runs the tool with `args` on a terminal; returns its exit status and what the terminal showed.
    ToolOutcome RunOnTerminal(char const* const* args) const
    {
        int terminal = -1;
        pid_t const child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        if (child == 0) {
            if (::chdir(dir.Path().c_str()) == 0) {
                ::execv(ECFORGE_CLI_PATH, const_cast<char* const*>(args));
            }
            std::_Exit(127);
        }
        ToolOutcome outcome;
        char buffer[4096];
        for (ssize_t got = 0; (got = ::read(terminal, buffer, sizeof(buffer))) > 0;) {
            outcome.out.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(terminal);
        int status = 0;
        ::waitpid(child, &status, 0);
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }

    std::string File(std::string const& name) const { return dir.File(name); }
    bool Exists(std::string const& name) const { return ::access(dir.File(name).c_str(), F_OK) == 0; }

  private:
    TempDir dir;
};

// A command line and the standard output it prints, with exit status 0.
struct ExpectedOutput {
    std::string command;
    std::string out;
};

// Runs every command in `shell` and expects it to succeed with exactly its output.
inline void ExpectOutputs(ToolShell const& shell, std::vector<ExpectedOutput> const& cases)
{
    for (ExpectedOutput const& each : cases) {
        SCOPED_TRACE(each.command);
        ToolOutcome const outcome = shell.Run(each.command);
        ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, each.out);
    }
}

}  // namespace EpochController::test
