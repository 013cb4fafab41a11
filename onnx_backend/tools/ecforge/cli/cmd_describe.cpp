// `ecforge describe` (hidden): writes the documents made from the tool's own declarations, the man page,
// the bash completion and the README's command table, so that none of them is written by hand, and the
// naming contract of blob headers for the scripts that read them.
#include <map>
#include <memory>
#include <string>

#include "cli_documents.h"
#include "command.h"
#include "ecforge_version.h"
#include "file_formats.h"
#include "json_forms.h"

namespace EcforgeCli {

namespace {

class DescribeCommand : public Command {
  public:
    explicit DescribeCommand(std::map<std::string, int> trouble_statuses)
        : trouble_statuses(std::move(trouble_statuses))
    {
    }

    CLI::App* Register(CLI::App& app) override
    {
        root = &app;
        CLI::App* sub = app.add_subcommand("describe", "Write a document made from the tool's declarations");
        sub->group("");  // for the build, not listed in the help
        sub->footer("");
        sub->add_option("--format", format, "Document to write")
            ->required()
            ->check(CLI::IsMember({"man", "bash-completion", "readme-table", "blob-header-names"}));
        sub->add_option("--tool", tool,
                        "Path of the tool for the completion to run, such as its installed path "
                        "(default: the ecforge on the PATH)");
        sub->add_option("-o,--output", output, "File to write (\"-\": the standard output)")
            ->capture_default_str();
        return sub;
    }

    void Run() override
    {
        CliDescription const cli = DescribeCli(*root, trouble_statuses, EpochController::Version());
        std::string text;
        if (format == "man") {
            text = ManPage(cli);
        } else if (format == "bash-completion") {
            text = BashCompletion(cli, tool);
        } else if (format == "blob-header-names") {
            text = BlobHeaderNamesJson();
        } else {
            text = CommandTable(cli);
        }
        WriteTextOutput(output, text);
    }

  private:
    std::map<std::string, int> trouble_statuses;
    CLI::App const* root = nullptr;
    std::string format;
    std::string tool;
    std::string output = "-";
};

}  // namespace

std::unique_ptr<Command> MakeDescribeCommand(std::map<std::string, int> trouble_statuses)
{
    return std::make_unique<DescribeCommand>(std::move(trouble_statuses));
}

}  // namespace EcforgeCli
