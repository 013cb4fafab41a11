// `ecforge size`: flash and RAM of the EC programs of blob headers or binaries, per blob and in total,
// as a table, a JSON document or a self-contained HTML page.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "byte_counts.h"
#include "command.h"
#include "diagnostics.h"
#include "file_formats.h"
#include "input.h"
#include "input_options.h"
#include "json_forms.h"
#include "program_sizes.h"
#include "read_once.h"
#include "size_budget.h"
#include "size_columns.h"
#include "size_page.h"
#include "text_escapes.h"

namespace EcforgeCli {

namespace {

// Builds one left-aligned name column and right-aligned cells of width 8, each two spaces apart,
// from every size column that has a text title. Columns without one are left to the other forms. A
// Total row follows when there is more than one program, and per-program epoch tables follow with
// --epochs.
std::string SizeText(std::vector<ProgramSize> const& sizes, bool with_epochs)
{
    std::vector<std::string> const names = ProgramNames(sizes);
    // 5 is the length of "Total", the longest fixed row name ("Blob" is 4), so a longer program
    // name such as "_ec_blob_3" widens the column to 10.
    std::size_t name_width = 5;
    for (std::string const& name : names) {
        name_width = std::max(name_width, name.size());
    }
    auto const row = [name_width](std::string const& name, std::vector<std::string> const& cells) {
        std::string line = fmt::format("{:<{}}", name, name_width);
        for (std::string const& cell : cells) {
            line += fmt::format("  {:>8}", cell);
        }
        return line + "\n";
    };
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows(sizes.size());
    std::vector<std::string> total;
    SizeTotals const totals = TotalOf(sizes);
    for (SizeColumn const& column : SizeColumns()) {
        if (column.text_title == nullptr) {
            continue;
        }
        titles.push_back(column.text_title);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            rows[i].push_back(SizeCell(column, sizes[i]));
        }
        total.push_back(SizeCell(column, totals));
    }
    std::string text = row("Blob", titles);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        text += row(names[i], rows[i]);
    }
    // With a single program, a total would repeat its own row.
    if (sizes.size() > 1) {
        text += row("Total", total);
    }
    if (!with_epochs) {
        return text;
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        text += fmt::format("\nEpochs of {} ({}):\n  {:>10}  {:>10}  {:>7}\n", names[i],
                            sizes[i].epochs.size(), "Epoch", "First word", "Words");
        for (EpochSize const& epoch : sizes[i].epochs) {
            text += fmt::format("  {:>10}  {:>10}  {:>7}\n", epoch.epoch, epoch.first_word, epoch.words);
        }
    }
    return text;
}

// A budget whose memory is "Flash" becomes "flash" and any other becomes "ram", followed by its
// limit, its use and whether it was exceeded.
Json BudgetsJson(std::vector<SizeBudget> const& budgets)
{
    Json json = Json::array();
    for (SizeBudget const& budget : budgets) {
        json.push_back(Json{{"memory", budget.memory == "Flash" ? "flash" : "ram"},
                            {"budget_bytes", budget.limit},
                            {"used_bytes", budget.used},
                            {"exceeded", budget.Exceeded()}});
    }
    return json;
}

// Declares a budget option that takes bytes, with K/KiB or M/MiB for binary multiples.
void AddBudgetOption(CLI::App* sub, char const* name, std::optional<uint64_t>& budget, char const* memory)
{
    // CLI11 runs the check below before this function, so ParseByteCount succeeds here and its
    // result can be stored. `budget` is captured by reference and must outlive parsing, which
    // holds for the members of SizeCommand. Example: "64K" gives 65536, "2MiB" gives 2097152.
    sub->add_option_function<std::string>(
           name,
           [&budget](std::string const& text) {
               uint64_t bytes = 0;
               ParseByteCount(text, bytes);
               budget = bytes;
           },
           fmt::format("Fail (exit 1) when the programs take more {} than BYTES in total, and mark it; "
                       "K or KiB and M or MiB multiply by 1024 and 1024*1024",
                       memory))
        ->type_name("BYTES")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Following the CLI11 convention, an empty text means valid and any other text is
                // the message shown.
                uint64_t bytes = 0;
                return ParseByteCount(text, bytes)
                           ? std::string()
                           : "'" + text + "' is no byte count such as 4096, 64K or 2MiB";
            },
            ""));
}

// Measures every input in order, refuses a --blob that fits no input, checks the totals against
// the budgets, writes the optional HTML page, then the table or JSON, and keeps whether a budget
// was exceeded for ExitStatus.
class SizeCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand(
            "size", "Show the flash and RAM that the EC programs of blob headers or binaries take");
        input.RegisterSeveral(
            sub, "inputs",
            "Blob headers, EC binaries or assembly files to measure (\"-\": the standard input)");
        input.RegisterBlob(sub);
        sub->add_flag("--epochs", epochs, "List the words of every epoch of every program");
        sub->add_flag("--json", json, "Print the sizes as one JSON document");
        sub->add_option("--html", html,
                        "Also write the sizes as a self-contained HTML page with charts to FILE")
            ->type_name("FILE");
        AddBudgetOption(sub, "--flash-budget", flash_budget, "flash");
        AddBudgetOption(sub, "--ram-budget", ram_budget, "RAM");
        return sub;
    }

    void Run() override
    {
        std::vector<std::string> const& inputs = input.GetPaths();
        std::string const& blob = input.GetBlob();
        // Refuses "-" given more than once before any input is read.
        CheckStreamsReadOnce(inputs);
        std::vector<ProgramSize> sizes;
        bool any_c_source = false;
        for (std::string const& input : inputs) {
            std::vector<ProgramSize> measured = SizesOf(input, blob);
            // An input counts as a C source when its first measurement names a blob; this feeds
            // the --blob check below.
            any_c_source = any_c_source || !measured.front().blob.empty();
            sizes.insert(sizes.end(), measured.begin(), measured.end());
        }
        if (!blob.empty() && !any_c_source) {
            throw UsageError("--blob " + blob + " chooses a blob of a C source, but no input is one");
        }
        // Budgets are checked against the total over all inputs, not per blob. An empty list
        // leaves the budget lines and the JSON "budgets" member out.
        std::vector<SizeBudget> const budgets = CheckBudgets(TotalOf(sizes), flash_budget, ram_budget);
        if (!html.empty()) {
            // The HTML page is written before the standard output and whether or not --json is
            // given.
            WriteTextOutput(html, SizePage(sizes, budgets));
        }
        std::string text;
        if (json) {
            Json document = SizeJson(sizes);
            if (!budgets.empty()) {
                document["budgets"] = BudgetsJson(budgets);
            }
            text = JsonText(document) + "\n";
        } else {
            text = SizeText(sizes, epochs);
            if (!budgets.empty()) {
                text += "\n" + BudgetLines(budgets);
            }
        }
        WriteTextOutput("-", text);
        // Set only after the report is written, so an exceeded budget still prints its sizes
        // before the exit status fails.
        over_budget = std::any_of(budgets.begin(), budgets.end(),
                                  [](SizeBudget const& budget) { return budget.Exceeded(); });
    }

    // A budget exceeded fails the command, so that a build can stop on it.
    int ExitStatus() const override { return over_budget ? 1 : 0; }

  private:
    InputOptions input;
    bool epochs = false;
    bool json = false;
    std::string html;
    // Empty when the option is not given.
    std::optional<uint64_t> flash_budget;
    std::optional<uint64_t> ram_budget;
    bool over_budget = false;
};

}  // namespace

std::unique_ptr<Command> MakeSizeCommand()
{
    return std::make_unique<SizeCommand>();
}

}  // namespace EcforgeCli
