// `ecforge annotate`: a filter that lists an EC program with a note after each instruction naming the
// registers and fields it touches.
#include <cstdint>
#include <memory>
#include <string>

#include "block_output.h"
#include "command.h"
#include "file_formats.h"
#include "input.h"
#include "input_options.h"
#include "output_file.h"
#include "register_notes.h"

namespace EcforgeCli {

namespace {

// Register declares the subcommand and binds its options to these members; Run uses them once
// parsing has filled them in.
class AnnotateCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand(
            "annotate", "List an EC program with the registers and fields each instruction touches");
        input.Register(sub, "input",
                       "EC program to read, in any form the tool reads (\"-\": the standard input)");
        output.Register(sub, {FileFormat::kAssembly}, false, "Assembly file to write");
        sub->add_flag("--offsets", offsets, "Put the word offset of each instruction in front of it");
        input.RegisterBlob(sub);
        return sub;
    }

    void Run() override
    {
        Input in(input.GetPath(), input.GetBlob());
        CheckBlobOptionUsed(input.GetBlob(), {&in});
        // The program is decoded here, before the OutputFile is constructed.
        in.CheckProgram();
        OutputFile file(output.GetPath(), false);
        BlockOutput text(file);
        // Each record is appended and then Flow checks the size, so memory holds about one block
        // whatever the program length. Returning true goes on to the next record.
        in.ForEachRecord([&](RecordEntry const& entry, uint32_t offset) {
            AppendAnnotatedRecord(text.Buffer(), entry, offset, offsets);
            text.Flow();
            return true;
        });
        // Flush writes the last, partly filled block; Commit comes after it, so every written
        // block is part of the committed file.
        text.Flush();
        file.Commit();
    }

  private:
    InputOptions input;
    OutputOptions output;
    bool offsets = false;
};

}  // namespace

std::unique_ptr<Command> MakeAnnotateCommand()
{
    return std::make_unique<AnnotateCommand>();
}

}  // namespace EcforgeCli
