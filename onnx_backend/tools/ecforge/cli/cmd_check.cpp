// `ecforge check`: validates an EC program against the register map, one diagnostic per finding.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "command.h"
#include "input.h"
#include "input_options.h"
#include "register_check.h"

namespace EcforgeCli {

namespace {

// Run sets 0 or 1 as the exit status. 2 is the status that TroubleStatus gives for bad input.
constexpr int kExitClean = 0;
constexpr int kExitFindings = 1;
constexpr int kExitTrouble = 2;
// The report goes to the standard error in blocks of about this size.
constexpr std::size_t kReportBlockBytes = std::size_t{1} << 16;

std::string CountText(std::size_t count, char const* what)
{
    return fmt::format("{} {}{}", count, what, count == 1 ? "" : "s");
}

class CheckCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("check", "Check an EC program against the register map");
        input.Register(sub, "input",
                       "EC program to check, in any form the tool reads (\"-\": the standard input); "
                       "every blob of a header without --blob");
        // allow_extra_args(false) makes each occurrence take one value, so repeating the option
        // gathers several windows. The validator returns ParseWindow's result at parse time.
        sub->add_option("--allow-window", window_texts,
                        "Memory an absolute address may point into, BASE:SIZE (repeatable); without "
                        "any, absolute addresses are warnings")
            ->allow_extra_args(false)
            ->check(CLI::Validator(
                [](std::string& text) {
                    AddressWindow window;
                    return ParseWindow(text, window);
                },
                "BASE:SIZE"));
        sub->add_flag("--werror", werror, "Count warnings as errors");
        input.RegisterBlob(sub);
        return sub;
    }

    void Run() override
    {
        std::vector<AddressWindow> windows;
        for (std::string const& text : window_texts) {
            AddressWindow window;
            // The result is ignored here, since the validator already accepted each text during
            // parsing.
            ParseWindow(text, window);
            windows.push_back(window);
        }
        // A header read without --blob gives one Input per blob; only the first is passed to
        // CheckBlobOptionUsed.
        std::vector<Input> inputs = Input::EveryBlob(input.GetPath(), input.GetBlob());
        CheckBlobOptionUsed(input.GetBlob(), {&inputs.front()});
        // Every input decodes before the report starts, which then goes out as it is made.
        for (Input& in : inputs) {
            in.CheckProgram();
        }
        std::string report;
        // The report goes to the standard error in blocks, so its memory stays near
        // kReportBlockBytes whatever the number of findings; flow(true) writes whatever is left.
        auto const flow = [&report](bool all) {
            if (all || report.size() >= kReportBlockBytes) {
                std::fwrite(report.data(), 1, report.size(), stderr);
                report.clear();
            }
        };
        std::size_t errors = 0;
        std::size_t warnings = 0;
        for (Input& in : inputs) {
            bool const assembly = in.GetForm() == InputForm::kAssembly;
            // Each input gets a new checker, so nothing it keeps carries from one blob to the
            // next.
            ProgramChecker checker(windows);
            in.ForEachRecord([&](RecordEntry const& entry, uint32_t offset) {
                for (Finding const& finding : checker.Check(entry, offset)) {
                    // With --werror a warning is both counted and labelled as an error, so it
                    // alone makes the exit status 1.
                    bool const error = finding.severity == Finding::Severity::kError || werror;
                    (error ? errors : warnings) += 1;
                    // Assembly findings are placed through Locate from their word offset; other
                    // forms print "name: word N".
                    std::string const where =
                        assembly ? in.Locate(finding.word_offset)
                                 : fmt::format("{}: word {}", in.GetName(), finding.word_offset);
                    report +=
                        fmt::format("{}: {}: {}\n", where, error ? "error" : "warning", finding.message);
                }
                flow(false);
                return true;
            });
        }
        // The count closes every run, a clean one too, so that a log shows the check ran.
        report += CountText(errors, "error") + ", " + CountText(warnings, "warning") + "\n";
        flow(true);
        // Only errors decide the status: warnings alone, without --werror, still exit 0.
        status = errors != 0 ? kExitFindings : kExitClean;
    }

    int ExitStatus() const override { return status; }
    int TroubleStatus() const override { return kExitTrouble; }

  private:
    InputOptions input;
    std::vector<std::string> window_texts;
    bool werror = false;
    int status = kExitClean;
};

}  // namespace

std::unique_ptr<Command> MakeCheckCommand()
{
    return std::make_unique<CheckCommand>();
}

}  // namespace EcforgeCli
