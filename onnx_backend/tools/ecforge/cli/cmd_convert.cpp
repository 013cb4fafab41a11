// `ecforge convert`: converts an EC program between assembly, raw binary and C array; a binary image is
// copied as it was read, after it decoded, or without its file header (--no-header).
#include <cstdint>
#include <memory>
#include <string>

#include "binary.h"
#include "block_output.h"
#include "command.h"
#include "file_formats.h"
#include "headerless_image.h"
#include "input.h"
#include "input_options.h"
#include "listing_text.h"
#include "output_file.h"

namespace EcforgeCli {

namespace {

class ConvertCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand(
            "convert", "Convert an EC program between assembly (.s), raw (.bin) and C array (.c)");
        input.Register(
            sub, "input",
            "EC program to read: assembly, raw or C-array binary, blob header (\"-\": the standard input)");
        output.Register(sub, {FileFormat::kAssembly, FileFormat::kRaw, FileFormat::kCSource}, true,
                        "File to write: assembly (.s), raw (.bin) or C array (.c)");
        sub->add_flag("--no-header", no_header,
                      "Write the program section alone to a binary output (an error when there are "
                      "relocations; comments keep the header)");
        input.RegisterBlob(sub);
        return sub;
    }

    void Run() override
    {
        Input in(input.GetPath(), input.GetBlob());
        CheckBlobOptionUsed(input.GetBlob(), {&in});
        // Decoding checks every instruction, also when the image is copied unchanged.
        in.CheckProgram();
        if (output.GetForm() == FileFormat::kAssembly) {
            if (no_header) {
                throw CLI::ValidationError("--no-header", "an assembly output has no file header to drop");
            }
            OutputFile file(output.GetPath(), false);
            BlockOutput text(file);
            in.ForEachRecord([&text](RecordEntry const& entry, uint32_t offset) {
                AppendListingRecord(text.Buffer(), entry, offset, false);
                text.Flow();
                return true;
            });
            text.Flush();
            file.Commit();
            return;
        }
        if (no_header) {
            output.WriteImage(HeaderlessImage(in.GetBinary(), in.GetName()), in.GetName());
            return;
        }
        // An image is written as read, so that its layout and debug offsets stay exactly as they were;
        // the decoded words are no longer needed beside it.
        in.ReleaseBinary();
        output.WriteImage(in.GetImage(), in.GetName());
    }

  private:
    InputOptions input;
    OutputOptions output;
    bool no_header = false;
};

}  // namespace

std::unique_ptr<Command> MakeConvertCommand()
{
    return std::make_unique<ConvertCommand>();
}

}  // namespace EcforgeCli
