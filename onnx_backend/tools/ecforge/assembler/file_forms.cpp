// The file forms of EC programs by extension.
#include "file_forms.h"

#include "strkit.h"

namespace EpochController {

FileForm FileFormOf(std::string const& file_name)
{
    for (FileFormName const& form : kFileFormNames) {
        // Matching the dot with the name keeps "prog.cs" from taking the "s" form; the first entry
        // of the table whose extension ends the name wins.
        if (StringUtils::EndsWith(file_name, std::string(".") + form.name)) {
            return form.format;
        }
    }
    return FileForm::kUnknown;
}

std::string FileFormNameOf(FileForm form)
{
    for (FileFormName const& named : kFileFormNames) {
        if (named.format == form) {
            return named.name;
        }
    }
    return "";
}

std::string WithoutExtension(std::string const& file_name, FileForm form)
{
    // For kUnknown this is "." alone, so the kUnknown test below keeps a trailing dot from being
    // cut; "prog.bin" with kRaw gives "prog".
    std::string const extension = "." + FileFormNameOf(form);
    return form != FileForm::kUnknown && StringUtils::EndsWith(file_name, extension)
               ? file_name.substr(0, file_name.size() - extension.size())
               : file_name;
}

}  // namespace EpochController
