// Declares the input options of a subcommand on the parser.
#include "input_options.h"

namespace EcforgeCli {

void InputOptions::Register(CLI::App* sub, std::string const& name, std::string const& help)
{
    paths.emplace_back();
    sub->add_option(name, paths.back(), help)->required();
}

void InputOptions::RegisterSeveral(CLI::App* sub, std::string const& name, std::string const& help)
{
    sub->add_option(name, several, help)->required();
}

void InputOptions::RegisterBlob(CLI::App* sub)
{
    sub->add_option(
        "--blob", blob,
        "Blob to read from a C source holding several, such as a blob header: its name or array name");
}

}  // namespace EcforgeCli
