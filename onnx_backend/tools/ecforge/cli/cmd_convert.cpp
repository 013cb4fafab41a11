// `ecforge convert`: converts an EC program between assembly, raw binary and C array; a binary image is
// copied as it was read, after it decoded, or without its file header (--no-header).
#include <memory>
#include <string>

#include "binary.h"
#include "command.h"
#include "file_formats.h"
#include "headerless_image.h"
#include "input.h"
#include "program.h"

namespace EcforgeCli {

namespace {

class ConvertCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand(
            "convert", "Convert an EC program between assembly (.s), raw (.bin) and C array (.c)");
        sub->add_option(
               "input", input,
               "EC program to read: assembly, raw or C-array binary, blob header (\"-\": the standard input)")
            ->required();
        output.Register(sub, {FileFormat::kAssembly, FileFormat::kRaw, FileFormat::kCSource}, true,
                        "File to write: assembly (.s), raw (.bin) or C array (.c)");
        sub->add_flag("--no-header", no_header,
                      "Write the program section alone to a binary output (an error when there are "
                      "relocations; comments keep the header)");
        AddBlobOption(sub, blob);
        return sub;
    }

    void Run() override
    {
        Input in(input, blob);
        CheckBlobOptionUsed(blob, {&in});
        // Decoding checks every instruction, also when the image is copied unchanged.
        EpochController::Program const& program = in.GetProgram();
        if (output.GetForm() == FileFormat::kAssembly) {
            if (no_header) {
                throw CLI::ValidationError("--no-header", "an assembly output has no file header to drop");
            }
            WriteTextOutput(output.GetPath(), program.ToAsm("", false));
            return;
        }
        if (no_header) {
            output.WriteImage(HeaderlessImage(in.GetBinary(), in.GetName()), in.GetName());
            return;
        }
        // An image is written as read, so that its layout and debug offsets stay exactly as they were.
        output.WriteImage(in.GetImage(), in.GetName());
    }

  private:
    std::string input;
    std::string blob;
    OutputOptions output;
    bool no_header = false;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand()
{
    return std::make_unique<ConvertCommand>();
}

}  // namespace EcforgeCli
