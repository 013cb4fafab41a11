// ecforge(1) in roff, written from the description of the command line.
#include <fmt/format.h>

#include "cli_documents.h"

namespace EcforgeCli {

namespace {

// Escapes text for roff: backslashes and minus signs, and a control character at the start of a line.
std::string Roff(std::string const& text)
{
    // Roff reads a backslash as an escape and "-" as a hyphen: "--json" becomes "\-\-json", and a
    // backslash becomes "\e".
    std::string out;
    for (char const c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            // A line starting with "." or "'" is read as a request; "\&" in front keeps ".TH" at a
            // line start as text. The check looks at `out`, so it also applies after a newline
            // inside the text.
            if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n')) {
                out += "\\&";
            }
            out += c;
        }
    }
    return out;
}

// Ends a text with a full stop unless it has one.
std::string Sentence(std::string const& text)
{
    // Empty text stays empty rather than becoming a lone full stop; "Runs" becomes "Runs.".
    return text.empty() || text.back() == '.' ? text : text + ".";
}

std::string OptionEntry(OptionDescription const& option)
{
    std::string names;
    for (std::string const& name : option.names) {
        // Positional names are set in italics and option names in bold, joined by ", ".
        names += (names.empty() ? "" : ", ") +
                 (option.positional ? "\\fI" + Roff(name) + "\\fR" : "\\fB" + Roff(name) + "\\fR");
    }
    if (!option.positional && !option.value.empty()) {
        // Choices replace the value name: {auto, always, never} gives "auto|always|never", escaped
        // as a whole below.
        std::string value = option.choices.empty() ? option.value : "";
        for (std::string const& choice : option.choices) {
            value += (value.empty() ? "" : "|") + choice;
        }
        names += " \\fI" + Roff(value) + "\\fR";
    }
    std::string notes;
    // Positionals are always required, so only options are marked.
    if (option.required && !option.positional) {
        notes += " Required.";
    }
    // A .TP tagged paragraph: the names form the tag, the escaped description the indented body.
    return ".TP\n" + names + "\n" + Roff(Sentence(option.description) + notes) + "\n";
}

std::string ExitStatusEntries(std::vector<ExitStatusDoc> const& statuses)
{
    std::string text;
    for (ExitStatusDoc const& status : statuses) {
        // The code is the bold tag and its meaning the body.
        text += fmt::format(".TP\n.B {}\n{}\n", status.code, Roff(status.meaning));
    }
    return text;
}

std::string CommandSection(CommandDescription const& command)
{
    std::string text = ".SS \"" + Roff(command.Usage()) + "\"\n" + Roff(Sentence(command.summary)) + "\n";
    // Positionals are listed before options, inside one indented .RS block.
    text += ".PP\nArguments and options:\n.RS\n";
    for (OptionDescription const& option : command.positionals) {
        text += OptionEntry(option);
    }
    for (OptionDescription const& option : command.options) {
        text += OptionEntry(option);
    }
    text += ".RE\n.PP\nExit status:\n.RS\n" + ExitStatusEntries(command.exit_statuses) + ".RE\n";
    // .EX/.EE keep the example's spacing; it is still escaped so that its backslashes and minus
    // signs print as typed.
    text += ".PP\nExample: " + Roff(Sentence(command.example_note)) + "\n.PP\n.RS\n.EX\n" +
            Roff(command.example) + "\n.EE\n.RE\n";
    return text;
}

}  // namespace

std::string ManPage(CliDescription const& cli)
{
    // The date field of .TH is left empty.
    std::string text =
        fmt::format(".TH ECFORGE 1 \"\" \"ecforge {}\" \"User Commands\"\n", Roff(cli.version));
    text += ".SH NAME\necforge \\- Epoch Controller assembler\n";
    text += ".SH SYNOPSIS\n.B ecforge\n[\\fIOPTIONS\\fR] \\fISUBCOMMAND\\fR [\\fISUBCOMMAND OPTIONS\\fR] "
            "\\fIINPUT\\fR...\n";
    text += ".SH DESCRIPTION\n" + Roff(Sentence(cli.summary)) + "\n.PP\n";
    // \(lq and \(rq are roff's typographic quotes, and \- a minus sign.
    text += "Every subcommand reads every form of EC program the tool chain writes (assembly, raw or C-array "
            "binary, blob header) and tells the form by the content; \\(lq\\-\\(rq names the standard input "
            "or output.\n";
    text += ".SH OPTIONS\nThese come before or after the subcommand.\n";
    for (OptionDescription const& option : cli.options) {
        text += OptionEntry(option);
    }
    text += ".SH SUBCOMMANDS\n";
    for (CommandDescription const& command : cli.commands) {
        text += CommandSection(command);
    }
    text += ".SH EXIT STATUS\nEach subcommand above lists its exit statuses. Asked for help or the version, "
            "ecforge exits with 0.\n";
    return text;
}

}  // namespace EcforgeCli
