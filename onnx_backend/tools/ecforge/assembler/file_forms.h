// The file forms of EC programs and the extensions that name them: one table for Binary::ToFile and
// the ecforge tool.
#pragma once

#include <string>

namespace EpochController {

enum class FileForm {
    kAssembly,  // ".s": EC assembly text
    kRaw,       // ".bin": raw EC binary file
    kCSource,   // ".c": EC binary file as a C array
    kUnknown,
};

// A form and its name: the extension without its dot.
struct FileFormName {
    FileForm format;
    char const* name;
};

inline constexpr FileFormName kFileFormNames[] = {
    {FileForm::kAssembly, "s"},
    {FileForm::kRaw, "bin"},
    {FileForm::kCSource, "c"},
};

// Returns the form that the extension of `file_name` names (case-sensitive; a name that is only the
// extension names none).
FileForm FileFormOf(std::string const& file_name);

// Returns the name of `form`, "" for kUnknown.
std::string FileFormNameOf(FileForm form);

// Returns `file_name` without the extension of `form` when it ends with it, else `file_name`.
std::string WithoutExtension(std::string const& file_name, FileForm form);

}  // namespace EpochController
