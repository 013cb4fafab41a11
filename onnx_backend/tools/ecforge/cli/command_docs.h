// What the option parser cannot tell about each ecforge subcommand: its exit statuses and an example.
// The help, the man page, the bash completion and the README's command table are all made from these
// and from the options the subcommands declare.
#pragma once

#include <string>
#include <vector>

namespace EcforgeCli {

struct ExitStatusDoc {
    int code = 0;
    std::string meaning;
};

struct CommandDoc {
    std::string name;
    // Statuses of a normal run when the result is a verdict; empty: success alone.
    std::vector<ExitStatusDoc> verdicts;
    std::string example;       // a command line, beginning with "ecforge <name>"
    std::string example_note;  // what the example does
};

// The documentation of every subcommand, in the order the help lists them.
std::vector<CommandDoc> const& CommandDocs();

// Returns the documentation of `name`; throws std::out_of_range for a subcommand without one.
CommandDoc const& CommandDocOf(std::string const& name);

// Every exit status of subcommand `name` whose failed runs exit with `trouble_status`, in ascending
// order; statuses with the same code are told in one entry.
std::vector<ExitStatusDoc> ExitStatusesOf(std::string const& name, int trouble_status);

// The help's closing text for subcommand `name`: its exit statuses and its example.
std::string HelpFooter(std::string const& name, int trouble_status);

}  // namespace EcforgeCli
