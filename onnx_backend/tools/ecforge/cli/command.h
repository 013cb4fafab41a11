// The subcommands of the ecforge tool: one Command per subcommand, listed by MakeCommands.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "exit_status.h"

namespace EcforgeCli {

// One subcommand: declares its options on the parser, then runs with the values parsed.
class Command {
  public:
    virtual ~Command() = default;

    // Adds the subcommand with its options and flags to `app` and returns it.
    virtual CLI::App* Register(CLI::App& app) = 0;
    // Does the work. Bad input or a file that cannot be read or written throws a BaseError; usage
    // that only the input shows wrong throws a CLI::ParseError.
    virtual void Run() = 0;
    // Returns the exit status after Run returned normally; a command whose result is a verdict
    // (diff) reports it here.
    virtual int ExitStatus() const { return kExitSuccess; }
    // Returns the exit status when Run throws: bad input, or trouble for a command whose verdict
    // takes the status of bad input (diff).
    virtual int TroubleStatus() const { return kExitBadInput; }
};

// Returns every subcommand of the tool, in the order the help lists them.
std::vector<std::unique_ptr<Command>> MakeCommands();

// The subcommands, each defined in its own file.
std::unique_ptr<Command> MakeAsmCommand();
std::unique_ptr<Command> MakeDisasmCommand();
std::unique_ptr<Command> MakeDumpCommand();
std::unique_ptr<Command> MakeConvertCommand();
std::unique_ptr<Command> MakeRunCommand();
std::unique_ptr<Command> MakeDiffCommand();
std::unique_ptr<Command> MakeBlobsCommand();
std::unique_ptr<Command> MakeSizeCommand();
std::unique_ptr<Command> MakeAnnotateCommand();
std::unique_ptr<Command> MakeCheckCommand();

// The hidden subcommand that writes the man page, the completion and the README's command table;
// `trouble_statuses` gives each listed subcommand's exit status for bad input.
std::unique_ptr<Command> MakeDescribeCommand(std::map<std::string, int> trouble_statuses);

}  // namespace EcforgeCli
