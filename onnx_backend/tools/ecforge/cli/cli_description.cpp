// Walks the option parser's declarations into a CliDescription.
#include "cli_description.h"

namespace EcforgeCli {

namespace {

// CLI11 puts a validator's description after the type name: a fixed set of values as "{a,b,c}"
// ("TEXT:{s,bin,c}"), else the form of the value ("TEXT:BASE:SIZE"), which then names the value.
void SplitTypeName(std::string const& type_name, OptionDescription& option)
{
    // For "TEXT:{s,bin,c}", colon and brace are both 4, so value stays "TEXT". For
    // "TEXT:BASE:SIZE" there is no brace, so value becomes "BASE:SIZE" and the function returns
    // before collecting choices.
    std::size_t const colon = type_name.find(':');
    std::size_t const brace = type_name.find(":{");
    option.value = type_name.substr(0, colon);
    if (colon != std::string::npos && colon != brace) {
        option.value = type_name.substr(colon + 1);
    }
    if (brace == std::string::npos || type_name.back() != '}') {
        return;
    }
    // The brace, the colon and the closing '}' are cut off: from "TEXT:{s,bin,c}" (14 chars) this
    // takes 7 chars from offset 6, "s,bin,c".
    std::string const set = type_name.substr(brace + 2, type_name.size() - brace - 3);
    // The loop runs while start <= size, so the last item, which has no comma after it, is still
    // taken. In "s,bin,c" the cuts are at 1, 5 and then 7, the end, giving s, bin and c. An empty
    // set yields one empty choice.
    for (std::size_t start = 0; start <= set.size();) {
        std::size_t const comma = std::min(set.find(',', start), set.size());
        option.choices.push_back(set.substr(start, comma - start));
        start = comma + 1;
    }
}

OptionDescription DescribeOption(CLI::Option const& cli_option)
{
    OptionDescription option;
    option.positional = cli_option.get_positional();
    option.required = cli_option.get_required();
    option.description = cli_option.get_description();
    // A positional always gets its own name first, so Usage can take names.front().
    if (option.positional) {
        option.names.push_back(cli_option.get_name(true, false));
    }
    for (std::string const& name : cli_option.get_snames()) {
        option.names.push_back("-" + name);
    }
    for (std::string const& name : cli_option.get_lnames()) {
        option.names.push_back("--" + name);
    }
    // A flag expects no value, so value and choices stay empty for it.
    if (cli_option.get_type_size() != 0) {
        SplitTypeName(cli_option.get_type_name(), option);
    }
    option.repeatable = cli_option.get_items_expected_max() > 1;
    return option;
}

void DescribeOptions(CLI::App const& app, std::vector<OptionDescription>& positionals,
                     std::vector<OptionDescription>& options)
{
    for (CLI::Option const* cli_option : app.get_options()) {
        // The group is checked for each option, and the same empty-group test is used for
        // subcommands in DescribeCli.
        if (cli_option->get_group().empty()) {
            continue;  // hidden
        }
        OptionDescription option = DescribeOption(*cli_option);
        (option.positional ? positionals : options).push_back(std::move(option));
    }
}

}  // namespace

std::string CommandDescription::Usage() const
{
    // A repeatable positional gets "..." after its name, as in "ecforge check [OPTIONS] input...".
    std::string usage = "ecforge " + name + " [OPTIONS]";
    for (OptionDescription const& positional : positionals) {
        usage += " " + positional.names.front() + (positional.repeatable ? "..." : "");
    }
    return usage;
}

CliDescription DescribeCli(CLI::App const& app, std::map<std::string, int> const& trouble_statuses,
                           std::string const& version)
{
    CliDescription cli;
    cli.summary = app.get_description();
    cli.version = version;
    std::vector<OptionDescription> no_positionals;
    // The top-level app's positionals go into a vector that is thrown away; only its options are
    // described.
    DescribeOptions(app, no_positionals, cli.options);
    for (CLI::App const* sub :
         app.get_subcommands([](CLI::App const* sub) { return !sub->get_group().empty(); })) {
        CommandDescription command;
        command.name = sub->get_name();
        command.summary = sub->get_description();
        DescribeOptions(*sub, command.positionals, command.options);
        // at() throws std::out_of_range for a visible subcommand that trouble_statuses lacks, so
        // the map must name each one.
        command.exit_statuses = ExitStatusesOf(command.name, trouble_statuses.at(command.name));
        CommandDoc const& doc = CommandDocOf(command.name);
        command.example = doc.example;
        command.example_note = doc.example_note;
        cli.commands.push_back(std::move(command));
    }
    return cli;
}

}  // namespace EcforgeCli
