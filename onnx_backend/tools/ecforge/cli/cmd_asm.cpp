// `ecforge asm`: assembles an EC program (assembly, or any form the tool reads) into a raw or C-array EC
// binary file.
#include <memory>
#include <string>

#include "binary.h"
#include "binary_file.h"
#include "command.h"
#include "file_formats.h"
#include "headerless_image.h"
#include "input.h"
#include "program.h"

namespace EcforgeCli {

namespace {

class AsmCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("asm", "Assemble an EC assembly file into an EC binary file");
        sub->add_option("input", input, "EC program to read (\"-\": the standard input)")->required();
        output.Register(sub, {FileFormat::kRaw, FileFormat::kCSource}, true,
                        "EC binary file to write: raw (.bin) or C array (.c)");
        sub->add_flag("--no-header", no_header,
                      "Write the program section alone (an error when there are relocations; comments keep "
                      "the header)");
        sub->add_flag("--optimize", optimize, "Fold runs of register writes into burst writes first");
        AddBlobOption(sub, blob);
        return sub;
    }

    void Run() override
    {
        Input in(input, blob);
        CheckBlobOptionUsed(blob, {&in});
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
    std::string input;
    std::string blob;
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
