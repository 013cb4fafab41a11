// Output forms of the ecforge tool: chosen by -O or by the output's extension, and written through
// OutputFile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "file_forms.h"

namespace EcforgeCli {

// The forms and their extensions are the library's.
using FileFormat = EpochController::FileForm;

// Returns the format that the extension of `file_name` names (case-sensitive, as the binary
// writer decides between ".bin" and ".c").
FileFormat FormatOf(std::string const& file_name);

// The output options of a subcommand: -o/--output, -O/--output-format and, when C arrays are
// offered, --array-name.
class OutputOptions {
  public:
    // Declares the options on `sub`, offering `forms`. Without `required`, the output defaults to
    // the standard output ("-").
    void Register(CLI::App* sub, std::vector<FileFormat> const& forms, bool required,
                  std::string const& what);

    std::string const& GetPath() const { return path; }
    // Returns the chosen form: -O, else the output's extension, else the only form offered.
    FileFormat GetForm() const { return form; }

    // Writes `image` as a raw file or a C array, as the form says; the C array is named by
    // --array-name, else after the output file as Binary::ToFile names it, else after
    // `input_name`. Throws a BaseError, leaving no output, for a name that is no C identifier.
    void WriteImage(std::vector<uint8_t> const& image, std::string const& input_name) const;

  private:
    // Chooses the form once the command line is parsed; throws a CLI::ValidationError.
    void Resolve();

    std::vector<FileFormat> forms;
    std::string path = "-";
    std::string form_text;
    std::string array_name;
    FileFormat form = FileFormat::kUnknown;
};

// Writes `text` to `path` ("-": the standard output) through OutputFile.
void WriteTextOutput(std::string const& path, std::string const& text);

}  // namespace EcforgeCli
