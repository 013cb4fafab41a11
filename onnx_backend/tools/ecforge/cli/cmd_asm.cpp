// `ecforge asm`: assembles an EC program (assembly, or any form the tool reads) into a raw or C-array EC
// binary file.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assembly_stream.h"
#include "binary.h"
#include "binary_file.h"
#include "command.h"
#include "file_formats.h"
#include "headerless_image.h"
#include "input.h"
#include "input_options.h"
#include "program.h"

namespace EcforgeCli {

namespace {

class AsmCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("asm", "Assemble an EC assembly file into an EC binary file");
        input.Register(sub, "input", "EC program to read (\"-\": the standard input)");
        output.Register(sub, {FileFormat::kRaw, FileFormat::kCSource}, true,
                        "EC binary file to write: raw (.bin) or C array (.c)");
        sub->add_flag("--no-header", no_header,
                      "Write the program section alone (an error when there are relocations; comments keep "
                      "the header)");
        sub->add_flag("--optimize", optimize, "Fold runs of register writes into burst writes first");
        input.RegisterBlob(sub);
        return sub;
    }

    void Run() override
    {
        // Assembly is encoded as it is read; a regular file is not even held whole.
        if (!optimize && OpensAsAssembly(RegularFileHead(input.GetPath()))) {
            Assemble([this](EpochController::Binary& binary) {
                AssembleFile(input.GetPath(), DisplayName(input.GetPath()), binary);
            });
            return;
        }
        std::string content = ReadWholeFile(input.GetPath());
        if (!optimize && DetectForm(content, input.GetPath()) == InputForm::kAssembly) {
            Assemble([&content, this](EpochController::Binary& binary) {
                AssemblyEncoder(DisplayName(input.GetPath()), binary).Encode(content, true);
                content = std::string();
            });
            return;
        }
        Input in(input.GetPath(), input.GetBlob(), std::move(content));
        CheckBlobOptionUsed(input.GetBlob(), {&in});
        EpochController::Program program = in.TakeProgram();
        if (optimize) {
            program.Optimize();
        }
        std::unique_ptr<EpochController::Binary> const binary = program.ToBinary();
        output.WriteImage(no_header ? HeaderlessImage(*binary, in.GetName())
                                    : binary->GetBinaryFile(false).GetBytes(),
                          in.GetName());
    }

  private:
    // Writes the binary that `encode` fills, line by line from the text: the program is never held as
    // objects, and the text is gone before the image is laid out.
    template <class Encode>
    void Assemble(Encode const& encode) const
    {
        std::string const name = DisplayName(input.GetPath());
        auto binary = std::make_unique<EpochController::Binary>();
        encode(*binary);
        CheckBlobOptionUsedBy(input.GetBlob(), {InputForm::kAssembly});
        std::vector<uint8_t> const image =
            no_header ? HeaderlessImage(*binary, name) : binary->GetBinaryFile(false).GetBytes();
        binary.reset();
        output.WriteImage(image, name);
    }

    InputOptions input;
    OutputOptions output;
    bool no_header = false;
    bool optimize = false;
};

}  // namespace

std::unique_ptr<Command> MakeAsmCommand()
{
    return std::make_unique<AsmCommand>();
}

}  // namespace EcforgeCli
