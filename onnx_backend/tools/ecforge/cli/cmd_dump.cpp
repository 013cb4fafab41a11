// `ecforge dump`: prints an EC binary file as objdump prints an object: its headers, or its program with
// offsets, words and instructions.
#include <memory>
#include <string>

#include "binary.h"
#include "block_output.h"
#include "command.h"
#include "file_formats.h"
#include "input.h"
#include "input_options.h"
#include "output_file.h"
#include "program_dump.h"

namespace EcforgeCli {

namespace {

class DumpCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand(
            "dump",
            "Print an EC binary file: its program with offsets and words, or its headers and sections");
        input.Register(sub, "input",
                       "EC program to read, in any form the tool reads (\"-\": the standard input)");
        CLI::Option* headers_flag =
            sub->add_flag("--headers", headers, "Print the file header fields and the sections instead");
        sub->add_flag(
               "--nibbles", nibbles,
               "Print the older dump instead: first words in binary, relocation table, debug information")
            ->excludes(headers_flag);
        input.RegisterBlob(sub);
        return sub;
    }

    void Run() override
    {
        Input in(input.GetPath(), input.GetBlob());
        CheckBlobOptionUsed(input.GetBlob(), {&in});
        EpochController::Binary const& binary = in.GetBinary();
        std::string text;
        if (headers) {
            text = HeadersListing(in.GetImage());
        } else if (nibbles) {
            text = binary.ToString("");
        } else {
            // The listing goes out as it is made: it takes many times the bytes of the program.
            OutputFile file("-", false);
            BlockOutput listing(file);
            AppendProgramListing(binary, listing.Buffer(), [&listing] { listing.Flow(); });
            listing.Flush();
            file.Commit();
            return;
        }
        WriteTextOutput("-", text);
    }

  private:
    InputOptions input;
    bool headers = false;
    bool nibbles = false;
};

}  // namespace

std::unique_ptr<Command> MakeDumpCommand()
{
    return std::make_unique<DumpCommand>();
}

}  // namespace EcforgeCli
