// Entry point of the ecforge tool: assembles, disassembles, dumps, converts, runs and compares Epoch
// Controller programs.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "command.h"
#include "command_docs.h"
#include "diagnostics.h"
#include "ecforge_version.h"
#include "error_core.h"
#include "exit_status.h"
#include "output_file.h"

namespace {

using EcforgeCli::kExitSuccess;
using EcforgeCli::kExitUsage;

void Report(std::string const& report)
{
    std::fputs(report.c_str(), stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Epoch Controller assembler: builds, lists, converts, runs and compares EC programs",
                 "ecforge"};
    app.set_version_flag("--version", std::string("ecforge ") + EpochController::Version());
    app.require_subcommand(1);
    app.fallthrough();
    std::string color_name = "auto";
    std::map<std::string, EcforgeCli::ColorMode> const color_modes{{"auto", EcforgeCli::ColorMode::kAuto},
                                                                   {"always", EcforgeCli::ColorMode::kAlways},
                                                                   {"never", EcforgeCli::ColorMode::kNever}};
    app.add_option("--color", color_name, "Colour the error reports: auto (on a terminal), always or never")
        ->check(CLI::IsMember({"auto", "always", "never"}))
        ->type_name("WHEN");

    app.footer("Run 'ecforge SUBCOMMAND --help' for its options, exit status and an example.");

    // Declare every subcommand with its options, exit statuses and example.
    std::vector<std::unique_ptr<EcforgeCli::Command>> commands = EcforgeCli::MakeCommands();
    std::vector<std::pair<CLI::App*, EcforgeCli::Command*>> registered;
    std::map<std::string, int> trouble_statuses;
    for (auto const& command : commands) {
        CLI::App* const sub = command->Register(app);
        sub->footer(EcforgeCli::HelpFooter(sub->get_name(), command->TroubleStatus()));
        trouble_statuses.emplace(sub->get_name(), command->TroubleStatus());
        registered.emplace_back(sub, command.get());
    }
    commands.push_back(EcforgeCli::MakeDescribeCommand(trouble_statuses));
    registered.emplace_back(commands.back()->Register(app), commands.back().get());

    // Parse the command line: help and version end here with success, wrong usage with its own code.
    try {
        app.parse(argc, argv);
    } catch (CLI::ParseError const& error) {
        return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
    }

    // Run the chosen subcommand; bad input, and running out of memory on a huge one, are reported
    // here and only here.
    bool const color = EcforgeCli::UseColor(color_modes.at(color_name));
    EcforgeCli::InstallOutputCleanup();
    for (auto const& [sub, command] : registered) {
        if (sub->parsed()) {
            try {
                command->Run();
            } catch (CLI::ParseError const& error) {
                // Usage that only the input shows wrong, such as a base for a symbol it does not have.
                return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
            } catch (EcforgeCli::UsageError const& error) {
                // Usage wrong for the input, such as a header of several blobs without --blob.
                Report(EcforgeCli::RenderError(error, color));
                return kExitUsage;
            } catch (BaseError const& error) {
                Report(EcforgeCli::RenderError(error, color));
                return command->TroubleStatus();
            } catch (std::bad_alloc const&) {
                Report(EcforgeCli::RenderError(std::strerror(ENOMEM), color));
                return command->TroubleStatus();
            }
            return command->ExitStatus();
        }
    }
    return kExitUsage;
}
