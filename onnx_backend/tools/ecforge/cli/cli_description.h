// The ecforge command line as data: the subcommands and options the parser declares, with the exit
// statuses and examples of command_docs.h. The man page, the bash completion and the README's command
// table are written from it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "command_docs.h"

namespace EcforgeCli {

struct OptionDescription {
    std::vector<std::string> names;    // "-o", "--output"; a positional's own name
    std::string value;                 // the value's type name, such as "TEXT" or "FILE"; empty for a flag
    std::vector<std::string> choices;  // the values the option takes, when they are a fixed set
    std::string description;
    bool positional = false;
    bool required = false;
    bool repeatable = false;  // takes several values
};

struct CommandDescription {
    std::string name;
    std::string summary;
    std::vector<OptionDescription> positionals;
    std::vector<OptionDescription> options;  // --help first, as the help lists them
    std::vector<ExitStatusDoc> exit_statuses;
    std::string example;
    std::string example_note;

    // "ecforge asm [OPTIONS] input"
    std::string Usage() const;
};

struct CliDescription {
    std::string summary;
    std::string version;
    std::vector<OptionDescription> options;  // those before the subcommand
    std::vector<CommandDescription> commands;
};

// Describes `app` and its visible subcommands; `trouble_statuses` gives each subcommand's exit status
// for bad input.
CliDescription DescribeCli(CLI::App const& app, std::map<std::string, int> const& trouble_statuses,
                           std::string const& version);

}  // namespace EcforgeCli
