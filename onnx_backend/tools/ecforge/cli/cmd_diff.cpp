// `ecforge diff`: tells whether two EC programs are equivalent on the host register model, and if not, where
// they differ. Exit status as diff and cmp have it: 0 equivalent, 1 different, 2 trouble.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "command.h"
#include "diff_naming.h"
#include "error_core.h"
#include "file_formats.h"
#include "input.h"
#include "input_options.h"
#include "interpreter.h"
#include "json_forms.h"
#include "read_once.h"
#include "semantic_diff.h"
#include "text_escapes.h"

namespace EcforgeCli {

namespace {

using EpochController::SemanticDifference;

// Only the different verdict needs its own constant here. Equivalence is the base class's success
// status, and every thrown error exits with kExitTrouble through TroubleStatus, so trouble never
// reads as "different".
constexpr int kExitDifferent = 1;
constexpr int kExitTrouble = 2;
// Differences listed without --all.
constexpr std::size_t kShownDifferences = 5;

// Checks that the input holds a program before anything runs, then runs it through the streaming
// visitor form of the interpreter, so that the whole program need not be held at once.
EpochController::RunResult RunInput(Input& input)
{
    input.CheckProgram();
    try {
        // Each instruction is needed only while it executes; its events are what is compared.
        return EpochController::Interpreter().Run(
            [&input](EpochController::Interpreter::InstrVisitor const& visit) { input.ForEachEntry(visit); });
    } catch (BaseError& error) {
        // The context is added to the caught error by reference, and the bare `throw;` rethrows
        // that same object, so its dynamic type and earlier messages reach the caller unchanged.
        error.AddMsg("Cannot run '" + input.GetName() + "'");
        throw;
    }
}

// Names a side of a difference as "file:line" when the event comes from an assembly input.
std::string SideName(Input const& input, SemanticDifference const& difference,
                     SemanticDifference::Side const& side)
{
    // A final-state difference has no event, and a side whose event is absent has no word offset
    // to point at; both name the whole input instead. Otherwise Locate maps the event's word
    // offset to a place in the input.
    if (difference.kind == SemanticDifference::Kind::kFinalState || !side.present) {
        return input.GetName();
    }
    return input.Locate(side.event.word_offset);
}

// Register declares the two inputs and the output flags. Run runs both programs, walks their
// differences and sets `different`, which ExitStatus reads afterwards.
class DiffCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand(
            "diff",
            "Compare two EC programs by their effect: register values between events, events, final state");
        input.Register(sub, "a", "First program, in any form the tool reads (\"-\": the standard input)");
        input.Register(sub, "b",
                       "Second program, in any form the tool reads (\"-\": the standard input, "
                       "when the first is not)");
        CLI::Option* all_flag = sub->add_flag(
            "--all", all, fmt::format("List every difference (default: the first {})", kShownDifferences));
        CLI::Option* json_flag =
            sub->add_flag("--json", json, "Print the verdict and the differences as one JSON document");
        sub->add_flag("--regs", regs,
                      "Name registers and fields from the register map, and the registers each differing "
                      "event touches")
            ->excludes(json_flag);
        // --regs is excluded by its name because the pointer to that option was not kept.
        sub->add_flag("-q,--quiet", quiet,
                      "Print nothing: the exit status alone tells (0 equivalent, 1 different, 2 trouble)")
            ->excludes(all_flag)
            ->excludes(json_flag)
            ->excludes("--regs");
        input.RegisterBlob(sub);
        return sub;
    }

    void Run() override
    {
        // Checked before either input is opened, so that "-" given for both is refused rather than
        // reading the standard input twice.
        CheckStreamsReadOnce({input.GetPath(0), input.GetPath(1)});
        Input a(input.GetPath(0), input.GetBlob());
        Input b(input.GetPath(1), input.GetBlob());
        CheckBlobOptionUsed(input.GetBlob(), {&a, &b});
        EpochController::RunResult const a_run = RunInput(a);
        EpochController::RunResult const b_run = RunInput(b);
        std::vector<SemanticDifference> shown;
        std::size_t count = 0;
        // The callback's return value decides whether the walk goes on. With --quiet it returns
        // false after the first difference, so count stops at 1, which is enough for the verdict.
        // Otherwise every difference is counted, but only the first kShownDifferences are kept
        // without --all. Example: 12 differences and no --all give shown = 5 and count = 12.
        EpochController::ForEachDifference(a_run, b_run, [&](SemanticDifference const& difference) {
            if (all || shown.size() < kShownDifferences) {
                shown.push_back(difference);
            }
            ++count;
            return !quiet;  // the first difference decides
        });
        // Set before the --quiet return, so that the exit status carries the verdict even when
        // nothing is printed.
        different = count != 0;
        if (quiet) {
            return;
        }
        if (json) {
            // The JSON form gets the full count along with the kept differences, so a capped list
            // still reports how many there were.
            WriteTextOutput("-", JsonText(DiffJson(a, b, shown, count)) + "\n");
            return;
        }
        EpochController::DiffNaming const naming =
            regs ? RegisterDiffNaming(a.GetProgram(), b.GetProgram()) : EpochController::DiffNaming();
        std::string text;
        // In the equivalent case, one report is made from a default-constructed difference with
        // the two input names, since there is no difference to list.
        if (!different) {
            text = EpochController::SemanticDiffReport(SemanticDifference(), a_run, a.GetName(), b.GetName());
        }
        for (SemanticDifference const& difference : shown) {
            text +=
                EpochController::SemanticDiffReport(difference, a_run, SideName(a, difference, difference.a),
                                                    SideName(b, difference, difference.b), naming);
        }
        // Reached only without --all. Example: count 12 with 5 shown gives "... and 7 more
        // differences"; count 6 gives "1 more difference".
        if (count > shown.size()) {
            text += fmt::format("... and {} more difference{} (--all lists every one)\n",
                                count - shown.size(), count - shown.size() == 1 ? "" : "s");
        }
        WriteTextOutput("-", text);
    }

    // Consulted only after Run returned normally: 0 when equivalent, kExitDifferent otherwise.
    int ExitStatus() const override { return different ? kExitDifferent : 0; }
    int TroubleStatus() const override { return kExitTrouble; }

  private:
    InputOptions input;
    bool all = false;
    bool json = false;
    bool regs = false;
    bool quiet = false;
    bool different = false;
};

}  // namespace

std::unique_ptr<Command> MakeDiffCommand()
{
    return std::make_unique<DiffCommand>();
}

}  // namespace EcforgeCli
