// `ecforge blobs`: lists the EC programs of a blob header or C-array file, with their sizes and relocations.
#include <algorithm>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "blob_header_reader.h"
#include "blob_relocations.h"
#include "command.h"
#include "error_core.h"
#include "file_formats.h"
#include "input.h"
#include "input_options.h"
#include "json_forms.h"
#include "text_escapes.h"

namespace EcforgeCli {

namespace {

std::string BlobsText(EpochController::BlobHeader const& header, std::string const& file)
{
    // The starting widths are the lengths of the headings "Blob" and "Array", so the heading row
    // lines up even when every name is shorter.
    std::size_t name_width = 4;
    std::size_t array_width = 5;
    for (EpochController::Blob const& blob : header.GetBlobs()) {
        name_width = std::max(name_width, blob.name.size());
        array_width = std::max(array_width, blob.array.size());
    }
    auto const row = [&](std::string const& name, std::string const& array, std::string const& line,
                         std::string const& bytes, std::string const& words, std::string const& runtime,
                         std::string const& relocations) {
        // Names and arrays are left-aligned to the widest entry. The numeric columns are
        // right-aligned to fixed widths that fit their headings: "Image bytes" is 11 and "Program
        // words" is 13.
        return fmt::format("{:<{}}  {:<{}}  {:>6}  {:>11}  {:>13}  {:>13}  {}\n", name, name_width, array,
                           array_width, line, bytes, words, runtime, relocations);
    };
    std::string text =
        row("Blob", "Array", "Line", "Image bytes", "Program words", "Runtime words", "Relocation symbols");
    for (EpochController::Blob const& blob : header.GetBlobs()) {
        std::string symbols;
        // Symbols come in index order, joined by ", ". For a blob without defines,
        // ListedRelocations reads its image's table and may throw for a damaged image.
        for (ListedRelocation const& relocation : ListedRelocations(blob, file)) {
            symbols += (symbols.empty() ? "" : ", ") + relocation.symbol;
        }
        // blob.line + 1 is printed, so lines count from one. A runtime size of 0 and an empty
        // symbol list both show "-".
        text += row(blob.name, blob.array, std::to_string(blob.line + 1), std::to_string(blob.image.size()),
                    std::to_string(blob.ProgramWords()),
                    blob.runtime_words == 0 ? "-" : std::to_string(blob.runtime_words),
                    symbols.empty() ? "-" : symbols);
    }
    return text;
}

class BlobsCommand : public Command {
  public:
    CLI::App* Register(CLI::App& app) override
    {
        CLI::App* sub = app.add_subcommand("blobs", "List the EC programs of a blob header or C-array file");
        input.Register(sub, "input", "Blob header or C-array file to read (\"-\": the standard input)");
        sub->add_flag("--json", json, "Print the list as one JSON document");
        return sub;
    }

    void Run() override
    {
        std::string const content = ReadWholeFile(input.GetPath());
        std::string const name = DisplayName(input.GetPath());
        // The form is taken from the content and the path together. Anything but C source is
        // refused before the header is parsed.
        if (DetectForm(content, input.GetPath()) != InputForm::kCSource) {
            throw BaseError("'" + name +
                            "' is no C source: blobs lists the arrays of a blob header or C-array file");
        }
        EpochController::BlobHeader const header(content, name);
        // The JSON gets a trailing newline added here; the table already ends in one because each
        // row does.
        WriteTextOutput("-", json ? JsonText(BlobsJson(header, name)) + "\n" : BlobsText(header, name));
    }

  private:
    InputOptions input;
    bool json = false;
};

}  // namespace

std::unique_ptr<Command> MakeBlobsCommand()
{
    return std::make_unique<BlobsCommand>();
}

}  // namespace EcforgeCli
