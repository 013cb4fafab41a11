// The README's table of ecforge subcommands, written from the description of the command line.
#include <fmt/format.h>

#include "cli_documents.h"

namespace EcforgeCli {

namespace {

// Escapes the characters that would end a Markdown table cell.
std::string Cell(std::string const& text)
{
    std::string out;
    for (char const c : text) {
        // Only '|' is escaped, as "\|": "a|b" becomes "a\|b", which Markdown keeps inside one
        // cell.
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    }
    return out;
}

std::string OptionsCell(CommandDescription const& command)
{
    std::string text;
    for (OptionDescription const& option : command.options) {
        // An option whose last name is --help is left out of the cell.
        if (option.names.back() == "--help") {
            continue;
        }
        std::string names;
        for (std::string const& name : option.names) {
            names += (names.empty() ? "" : "/") + name;
        }
        // Each option's names are joined by "/" and wrapped in backticks, and options are joined
        // by ", ", giving for example "`-o/--output`, `--array-name`".
        text += (text.empty() ? "" : ", ") + ("`" + names + "`");
    }
    return text;
}

std::string ExitStatusCell(CommandDescription const& command)
{
    std::string text;
    for (ExitStatusDoc const& status : command.exit_statuses) {
        // Statuses are written as code then meaning and joined by "; ", in the order the
        // description holds them.
        text += (text.empty() ? "" : "; ") + fmt::format("{} {}", status.code, status.meaning);
    }
    return text;
}

}  // namespace

std::string CommandTable(CliDescription const& cli)
{
    // A header and delimiter row come first, then one row per subcommand in the order of
    // cli.commands. Each cell goes through Cell after it is built, so a pipe in a usage, summary
    // or meaning cannot split the row.
    std::string text = "| Subcommand | What it does | Options | Exit status |\n|---|---|---|---|\n";
    for (CommandDescription const& command : cli.commands) {
        text += fmt::format("| `{}` | {} | {} | {} |\n", Cell(command.Usage()), Cell(command.summary),
                            Cell(OptionsCell(command)), Cell(ExitStatusCell(command)));
    }
    return text;
}

}  // namespace EcforgeCli
