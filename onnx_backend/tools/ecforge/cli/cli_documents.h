// The documents written from the description of the ecforge command line.
#pragma once

#include <string>

#include "cli_description.h"

namespace EcforgeCli {

// The man page ecforge(1), in roff: every subcommand with its options, exit statuses and example.
std::string ManPage(CliDescription const& cli);

// The bash completion script. It lists blob names with the tool at `tool_path` when that is an
// executable file, else with the `ecforge` on the PATH (`tool_path` empty: the PATH alone).
std::string BashCompletion(CliDescription const& cli, std::string const& tool_path);

// The README's table of subcommands (Markdown).
std::string CommandTable(CliDescription const& cli);

}  // namespace EcforgeCli
