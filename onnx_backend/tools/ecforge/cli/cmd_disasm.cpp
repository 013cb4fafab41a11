// `ecforge disasm`: lists an EC program as EC assembly text.
#include <cstdint>
#include <memory>
#include <string>

#include "block_output.h"
#include "command.h"
#include "file_formats.h"
#include "input.h"
#include "input_options.h"
#include "listing_text.h"
#include "output_file.h"
#include "register_notes.h"

namespace EcforgeCli {

namespace {

// Reads one input, checks that it is a program, and turns each record into listing text that is
// written to the output file as it is made.
class DisasmCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("disasm", "List the program of an EC binary file as EC assembly");
        input.Register(
            sub, "input",
            "EC program to read: raw or C-array binary, blob header, assembly (\"-\": the standard input)");
        output.Register(sub, {FileFormat::kAssembly}, false, "Assembly file to write");
        sub->add_flag("--offsets", offsets, "Put the word offset of each instruction in front of it");
        sub->add_flag("--regs", regs, "Note after each instruction the registers and fields it touches");
        input.RegisterBlob(sub);
        return sub;
    }

    void Run() override
    {
        Input in(input.GetPath(), input.GetBlob());
        CheckBlobOptionUsed(input.GetBlob(), {&in});
        in.CheckProgram();
        // Commit is reached only after every record and the final Flush, so the file is committed
        // only once the whole listing was produced.
        OutputFile file(output.GetPath(), false);
        BlockOutput text(file);
        // The callback returns true to go on through every record. Flow after each record lets the
        // buffer be passed out as it grows instead of holding the whole listing. --regs chooses
        // the annotated form, and --offsets applies to both forms.
        in.ForEachRecord([&](RecordEntry const& entry, uint32_t offset) {
            if (regs) {
                AppendAnnotatedRecord(text.Buffer(), entry, offset, offsets);
            } else {
                AppendListingRecord(text.Buffer(), entry, offset, offsets);
            }
            text.Flow();
            return true;
        });
        // Writes what Flow left in the buffer; without it the last records would miss the commit.
        text.Flush();
        file.Commit();
    }

  private:
    InputOptions input;
    OutputOptions output;
    bool offsets = false;
    bool regs = false;
};

}  // namespace

std::unique_ptr<Command> MakeDisasmCommand()
{
    return std::make_unique<DisasmCommand>();
}

}  // namespace EcforgeCli
