// The bash completion script of ecforge, written from the description of the command line: the
// subcommands, their options, the values of options with a fixed set, file names where an option
// names a file, and the blob names of the header on the line for --blob.
#include <algorithm>

#include <fmt/format.h>

#include "cli_documents.h"

namespace EcforgeCli {

namespace {

// What completes the value of an option.
enum class ValueKind { kNone, kChoices, kFile, kBlob };

ValueKind ValueKindOf(OptionDescription const& option)
{
    // Matches an exact name, short or long, among all of the option's names.
    auto const named = [&option](char const* name) {
        return std::find(option.names.begin(), option.names.end(), name) != option.names.end();
    };
    // An option that takes no value is a flag, so nothing follows it to complete.
    if (option.value.empty()) {
        return ValueKind::kNone;
    }
    // The order decides when several kinds fit: a fixed set of choices wins over --blob, and
    // --blob wins over a file.
    if (!option.choices.empty()) {
        return ValueKind::kChoices;
    }
    if (named("--blob")) {
        return ValueKind::kBlob;
    }
    // A value named FILE, or any --output, completes file names. Every other option that takes a
    // value is free text.
    return option.value == "FILE" || named("--output") ? ValueKind::kFile : ValueKind::kNone;
}

std::string Join(std::vector<std::string> const& words, std::string const& separator)
{
    std::string text;
    for (std::string const& word : words) {
        // The separator goes only between words: {"a", "b"} with " | " gives "a | b".
        text += (text.empty() ? "" : separator) + word;
    }
    return text;
}

// Quotes `text` for the shell, in single quotes.
std::string ShellQuoted(std::string const& text)
{
    std::string out = "'";
    for (char const c : text) {
        // Each single quote closes the quoted run, adds an escaped quote and reopens it, so it's
        // becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// The "case $prev" branches: what follows each option that takes a value. An option that several
// subcommands declare offers every value any of them takes.
std::string ValueCases(CliDescription const& cli)
{
    // Options with the same list of names become one entry, whose choices are the union in
    // first-seen order. Global options are added before those of the subcommands, so the first
    // declaration fixes the entry's place and its value name.
    std::vector<OptionDescription> valued;
    auto const add = [&valued](OptionDescription const& option) {
        if (option.value.empty()) {
            return;
        }
        for (OptionDescription& known : valued) {
            if (known.names == option.names) {
                for (std::string const& choice : option.choices) {
                    if (std::find(known.choices.begin(), known.choices.end(), choice) ==
                        known.choices.end()) {
                        known.choices.push_back(choice);
                    }
                }
                return;
            }
        }
        valued.push_back(option);
    };
    for (OptionDescription const& option : cli.options) {
        add(option);
    }
    for (CommandDescription const& command : cli.commands) {
        for (OptionDescription const& option : command.options) {
            add(option);
        }
    }
    std::string text;
    std::vector<std::string> files;
    std::vector<std::string> free_text;
    for (OptionDescription const& option : valued) {
        // All names of an option share one branch, as in "-O | --output-format)".
        std::string const names = Join(option.names, " | ");
        switch (ValueKindOf(option)) {
        case ValueKind::kChoices:
            text +=
                fmt::format("    {})\n        COMPREPLY=($(compgen -W \"{}\" -- \"$cur\"))\n        return\n"
                            "        ;;\n",
                            names, Join(option.choices, " "));
            break;
        case ValueKind::kBlob:
            text +=
                fmt::format("    {})\n        COMPREPLY=($(compgen -W \"$(_ecforge_blobs)\" -- \"$cur\"))\n"
                            "        return\n        ;;\n",
                            names);
            break;
        case ValueKind::kFile:
            // File and free-text options are gathered and each group is written as a single
            // branch, after the branches for choices and blobs.
            files.push_back(names);
            break;
        case ValueKind::kNone:
            free_text.push_back(names);
            break;
        }
    }
    if (!free_text.empty()) {
        // A free-text value gets a branch that returns with no candidates, so bash offers nothing
        // instead of file names.
        text += fmt::format("    {})\n        return\n        ;;\n", Join(free_text, " | "));
    }
    if (!files.empty()) {
        text += fmt::format(
            "    {})\n        COMPREPLY=($(compgen -f -- \"$cur\"))\n        return\n        ;;\n",
            Join(files, " | "));
    }
    return text;
}

std::vector<std::string> LongNames(std::vector<OptionDescription> const& options)
{
    std::vector<std::string> names;
    for (OptionDescription const& option : options) {
        for (std::string const& name : option.names) {
            // Only names starting with "--" are offered as words. Short names still match in the
            // case $prev branches.
            if (name.rfind("--", 0) == 0) {
                names.push_back(name);
            }
        }
    }
    return names;
}

}  // namespace

std::string BashCompletion(CliDescription const& cli, std::string const& tool_path)
{
    std::vector<std::string> subcommands;
    for (CommandDescription const& command : cli.commands) {
        subcommands.push_back(command.name);
    }
    std::string text = "# bash completion for ecforge, the Epoch Controller assembler tool.\n"
                       "# Written by `ecforge describe --format bash-completion` from the tool's own "
                       "declarations.\n"
                       "# Install as <prefix>/share/bash-completion/completions/ecforge, or source it.\n\n";
    // The tool path is quoted once, when the script is written. If the path is empty or not
    // executable at completion time, the script falls back to ecforge on the PATH.
    text += "_ecforge_tool()\n{\n"
            "    # The tool this script was written for, else the one on the PATH.\n"
            "    local tool=" +
            ShellQuoted(tool_path) +
            "\n"
            "    if [ -n \"$tool\" ] && [ -x \"$tool\" ]; then\n"
            "        printf '%s\\n' \"$tool\"\n"
            "    else\n"
            "        printf 'ecforge\\n'\n"
            "    fi\n}\n\n";
    // The search starts at word index 2, past the tool and the subcommand. The first .h or .c file
    // on the line is listed with `blobs` if it is readable; awk drops the first output line and
    // keeps the first column of each other line.
    text +=
        "_ecforge_blobs()\n{\n"
        "    # The blob names of the first C source on the line, as `ecforge blobs` lists them.\n"
        "    local word\n"
        "    for word in \"${COMP_WORDS[@]:2}\"; do\n"
        "        case \"$word\" in\n"
        "        *.h | *.c)\n"
        "            [ -r \"$word\" ] && \"$(_ecforge_tool)\" blobs \"$word\" 2>/dev/null | awk 'NR > 1 { "
        "print $1 }'\n"
        "            return\n"
        "            ;;\n"
        "        esac\n"
        "    done\n}\n\n";
    // The subcommand is the first word before the cursor that matches one. The $prev branches run
    // before the subcommand matters, so an option's value completes even when no subcommand has
    // been given yet.
    text += "_ecforge()\n{\n"
            "    local cur prev sub i\n"
            "    cur=${COMP_WORDS[COMP_CWORD]}\n"
            "    prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
            "    local subcommands=\"" +
            Join(subcommands, " ") +
            "\"\n\n"
            "    sub=\"\"\n"
            "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
            "        case \"${COMP_WORDS[i]}\" in\n"
            "        " +
            Join(subcommands, " | ") +
            ")\n"
            "            sub=${COMP_WORDS[i]}\n"
            "            break\n"
            "            ;;\n"
            "        esac\n"
            "    done\n\n"
            "    case \"$prev\" in\n" +
            ValueCases(cli) + "    esac\n\n";
    text += "    local options\n    case \"$sub\" in\n";
    // With no subcommand yet, the global long options and the subcommand names are offered. After
    // a subcommand, only that subcommand's long options are offered.
    text += "    \"\") options=\"" + Join(LongNames(cli.options), " ") + " $subcommands\" ;;\n";
    for (CommandDescription const& command : cli.commands) {
        text += "    " + command.name + ") options=\"" + Join(LongNames(command.options), " ") + "\" ;;\n";
    }
    // Option words are completed when there is no subcommand or the current word starts with '-'.
    // Otherwise file names are completed, and -o filenames makes bash treat them as paths.
    text += "    esac\n\n"
            "    if [[ -z \"$sub\" || \"$cur\" == -* ]]; then\n"
            "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
            "        return\n"
            "    fi\n"
            "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
            "}\n\n"
            "complete -o filenames -F _ecforge ecforge\n";
    return text;
}

}  // namespace EcforgeCli
