// `ecforge run`: runs an EC program on the host register model and prints its final registers and, on
// request, its event trace.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "address_text.h"
#include "binary.h"
#include "command.h"
#include "error_core.h"
#include "file_formats.h"
#include "input.h"
#include "input_options.h"
#include "interpreter.h"
#include "json_forms.h"
#include "output_file.h"
#include "program.h"
#include "register_notes.h"
#include "zuno_regmap.h"

namespace EcforgeCli {

namespace {

// Splits SYMBOL=ADDRESS; returns an empty text on success, else what is wrong.
std::string ParseBase(std::string const& text, std::string& symbol, uint32_t& address)
{
    // Splits at the first '='. A missing '=' or one at position 0 (an empty symbol) is refused. An
    // empty return means success, which is what the CLI11 validator below expects. Example:
    // "pool_a=0x34000000" gives symbol "pool_a", and ParseAddress reads "0x34000000".
    std::size_t const equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        return "'" + text + "' is not SYMBOL=ADDRESS";
    }
    symbol = text.substr(0, equals);
    if (!ParseAddress(text.substr(equals + 1), address)) {
        return "'" + text.substr(equals + 1) +
               "' is not an address from 0 to 0xffffffff (decimal or 0x hexadecimal)";
    }
    return "";
}

// The name of a register for --regs: "  ; STRENG0.LIMITADDR".
std::string RegisterNote(bool regs, unsigned unit, unsigned reg)
{
    // Without --regs the register lines carry no note.
    if (!regs) {
        return "";
    }
    return "  ; " + RegisterWordName(unit, reg);
}

// Lists only the non-zero registers. A unit heading is printed each time an entry's unit differs
// from the one before; unit starts at -1, so the first entry always gets a heading. Example:
// entries (unit 0, reg 3), (0, 5), (2, 1) give "unit 0", two register lines, "unit 2", one line.
std::string FinalRegistersText(EpochController::RegisterSpace const& registers, bool regs)
{
    std::vector<EpochController::RegisterSpace::Entry> const entries = registers.NonZero();
    if (entries.empty()) {
        return "Final registers: all zero\n";
    }
    std::string text = "Final registers:\n";
    int unit = -1;
    for (auto const& entry : entries) {
        if (entry.unit != unit) {
            unit = entry.unit;
            text += fmt::format("unit {}\n", unit);
        }
        text += fmt::format("  register {}: {}{}\n", entry.reg, entry.value.ToString(),
                            RegisterNote(regs, entry.unit, entry.reg));
    }
    return text;
}

// With --regs, a write names its register and another event carries the notes of its instruction.
std::string TraceText(std::vector<EpochController::Event> const& events,
                      EpochController::Program const& program, bool regs)
{
    // Built only with --regs. It maps the word offset at which each instruction starts to that
    // instruction, by summing sizes: sizes 2, 1, 3 give offsets 0, 2, 3. The pointers are borrowed
    // from `program`, which outlives this call.
    std::map<unsigned, EpochController::InstrBase const*> at_offset;
    if (regs) {
        unsigned offset = 0;
        for (auto const& instr : program.GetInstructions()) {
            at_offset.emplace(offset, instr.get());
            offset += instr->GetSize();
        }
    }
    std::string text = "Trace:\n";
    for (auto const& event : events) {
        std::string line = fmt::format("  word {}: {}", event.word_offset, event.ToString());
        // A write is named by its own unit and register. Any other event looks up the instruction
        // that starts at its word offset; an offset that starts no instruction leaves the line
        // without notes.
        if (regs && event.IsWrite()) {
            line += RegisterNote(regs, event.unit, event.reg);
        } else if (regs) {
            auto const found = at_offset.find(event.word_offset);
            if (found != at_offset.end()) {
                line = AppendNotes(line, RegisterNotes(*found->second));
            }
        }
        text += line + "\n";
    }
    return text;
}

// The parse callback turns the --base texts into `bases` and refuses a symbol given twice. Run
// then checks those symbols against the program, runs the interpreter with them, and prints JSON
// or text.
class RunCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand(
            "run", "Run an EC program on the host register model and print the registers that end non-zero");
        input.Register(sub, "input",
                       "EC program to run, in any form the tool reads (\"-\": the standard input)");
        // allow_extra_args(false) makes each --base take one value, so a following input path is
        // left for the positional. The validator only checks the form; CollectBases parses each
        // text again to fill the map.
        sub->add_option(
               "--base", base_texts,
               "Base address of a relocation symbol, SYMBOL=ADDRESS (repeatable); values relative to a "
               "symbol without a base stay symbolic")
            ->allow_extra_args(false)
            ->check(CLI::Validator(
                [](std::string& text) {
                    std::string symbol;
                    uint32_t address = 0;
                    return ParseBase(text, symbol, address);
                },
                "SYMBOL=ADDRESS"));
        CLI::Option* trace_flag =
            sub->add_flag("--trace", trace, "Print every event of the run before the final registers");
        sub->add_flag("--regs", regs, "Name the registers of the final registers and of the trace");
        sub->add_flag("--json", json, "Print the events and the final registers as one JSON document")
            ->excludes(trace_flag);
        input.RegisterBlob(sub);
        // Runs once the subcommand is parsed and before Run, so a repeated symbol fails as wrong
        // usage before any input is read.
        sub->callback([this] { CollectBases(); });
        return sub;
    }

    void Run() override
    {
        Input in(input.GetPath(), input.GetBlob());
        CheckBlobOptionUsed(input.GetBlob(), {&in});
        in.CheckProgram();
        CheckBaseSymbols(in);
        EpochController::Interpreter interpreter(bases);
        // Events are kept only when the trace or the JSON form will print them.
        interpreter.KeepEvents(trace || json);
        EpochController::RunResult result;
        try {
            // The trace notes and the JSON form look back at the program; a plain run needs each
            // instruction only while it executes.
            result = trace || json
                         ? interpreter.Run(in.GetProgram())
                         : interpreter.Run([&in](EpochController::Interpreter::InstrVisitor const& visit) {
                               in.ForEachEntry(visit);
                           });
        } catch (BaseError& error) {
            error.AddMsg("Cannot run '" + in.GetName() + "'");
            throw;
        }
        if (json) {
            // The JSON goes out piece by piece through Write and is committed only once
            // WriteRunJson has returned.
            OutputFile output("-", false);
            WriteRunJson(result, in, [&output](std::string const& text) { output.Write(text); });
            output.Commit();
            return;
        }
        WriteTextOutput("-", (trace ? TraceText(result.events, in.GetProgram(), regs) : std::string()) +
                                 FinalRegistersText(result.registers, regs));
    }

  private:
    // Each symbol may be given one base only.
    void CollectBases()
    {
        // ParseBase's result is ignored because the validator already accepted every text. emplace
        // reports false for a symbol already present, as with "--base a=1 --base a=2".
        for (std::string const& text : base_texts) {
            std::string symbol;
            uint32_t address = 0;
            ParseBase(text, symbol, address);
            if (!bases.emplace(symbol, address).second) {
                throw CLI::ValidationError("--base",
                                           "relocation symbol '" + symbol + "' is given more than once");
            }
        }
    }

    // A base for a symbol the program does not have is a mistake (a misspelt or miscased name), not
    // a base to ignore: wrong usage, with the symbols there are.
    void CheckBaseSymbols(Input& in) const
    {
        // Without bases there is nothing to check, and the program need not be encoded.
        if (bases.empty()) {
            return;
        }
        // The symbols of the program as it encodes: those its values are relative to.
        std::set<std::string> table;
        // Each instruction is encoded on its own into a fresh Binary, and its relocation table's
        // symbols are gathered. The set keeps them sorted and unique for the message below.
        in.ForEachEntry([&table](EpochController::InstrBase const& entry, uint32_t) {
            EpochController::Binary encoded;
            entry.ToBinary(encoded);
            for (auto const& [symbol, offsets] : encoded.GetRelocTable()) {
                table.insert(symbol);
            }
            return true;
        });
        std::string const& name = in.GetName();
        // The first base whose symbol the program lacks throws, listing the known symbols joined
        // by ", ". Example: symbols {pool_a, pool_b} and --base pool_c=0 end the message "(its
        // symbols: pool_a, pool_b)".
        for (auto const& [symbol, address] : bases) {
            if (table.count(symbol) != 0) {
                continue;
            }
            std::string known;
            for (std::string const& known_symbol : table) {
                known += (known.empty() ? "" : ", ") + known_symbol;
            }
            throw CLI::ValidationError("--base",
                                       "'" + symbol + "' is no relocation symbol of '" + name + "' (" +
                                           (known.empty() ? "it has none" : "its symbols: " + known) + ")");
        }
    }

    InputOptions input;
    // The raw SYMBOL=ADDRESS texts as CLI11 stores them. `bases` holds them parsed, and is filled
    // by CollectBases.
    std::vector<std::string> base_texts;
    EpochController::Interpreter::RelocBases bases;
    bool trace = false;
    bool json = false;
    bool regs = false;
};

}  // namespace

std::unique_ptr<Command> MakeRunCommand()
{
    return std::make_unique<RunCommand>();
}

}  // namespace EcforgeCli
