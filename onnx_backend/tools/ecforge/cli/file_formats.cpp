// Output forms of the ecforge tool: the choice between assembly, raw and C array, the C array's name, and the
// writing of each form through OutputFile.
#include "file_formats.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>

#include "binary_file.h"
#include "block_output.h"
#include "error_core.h"
#include "output_file.h"
#include "strkit.h"

namespace EcforgeCli {

namespace {

using FormName = EpochController::FileFormName;
constexpr auto& kFormNames = EpochController::kFileFormNames;

std::string NameOf(FileFormat format)
{
    return EpochController::FileFormNameOf(format);
}

bool IsCKeyword(std::string const& word)
{
    // Besides the C keywords, the set holds uint64_t, which is refused as an array name in the
    // same way.
    static std::set<std::string> const kKeywords{
        "auto",       "break",      "case",           "char",
        "const",      "continue",   "default",        "do",
        "double",     "else",       "enum",           "extern",
        "float",      "for",        "goto",           "if",
        "inline",     "int",        "long",           "register",
        "restrict",   "return",     "short",          "signed",
        "sizeof",     "static",     "struct",         "switch",
        "typedef",    "union",      "unsigned",       "void",
        "volatile",   "while",      "_Alignas",       "_Alignof",
        "_Atomic",    "_Bool",      "_Complex",       "_Generic",
        "_Imaginary", "_Noreturn",  "_Static_assert", "_Thread_local",
        "alignas",    "alignof",    "bool",           "constexpr",
        "false",      "nullptr",    "static_assert",  "thread_local",
        "true",       "typeof",     "typeof_unqual",  "_BitInt",
        "_Decimal32", "_Decimal64", "_Decimal128",    "uint64_t"};
    return kKeywords.count(word) != 0;
}

bool IsCIdentifier(std::string const& word)
{
    // A name must be letters, digits and underscores and must not start with a digit: "_prog2"
    // passes, while "2prog" and "my-prog" do not.
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) {
        return false;
    }
    for (char const c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
            return false;
        }
    }
    return true;
}

// The stem of an input name: no directory, no extension; a header's blob is its own name.
std::string StemOf(std::string const& input_name)
{
    // A blob input named "file.h(main)" yields "main", the text between the last '(' and the final
    // ')'.
    if (!input_name.empty() && input_name.back() == ')') {
        std::size_t const open = input_name.rfind('(');
        if (open != std::string::npos) {
            return input_name.substr(open + 1, input_name.size() - open - 2);
        }
    }
    // The standard input has no file name to take a stem from.
    if (input_name == "<stdin>") {
        return "ec_program";
    }
    std::size_t const slash = input_name.rfind('/');
    std::string stem = slash == std::string::npos ? input_name : input_name.substr(slash + 1);
    std::size_t const dot = stem.rfind('.');
    // The directory and the last extension are dropped, so "out/prog.ec.c" gives "prog.ec". A
    // leading dot is not treated as an extension, so ".hidden" stays whole.
    return dot == std::string::npos || dot == 0 ? stem : stem.substr(0, dot);
}

}  // namespace

FileFormat FormatOf(std::string const& file_name)
{
    return EpochController::FileFormOf(file_name);
}

void OutputOptions::Register(CLI::App* sub, std::vector<FileFormat> const& offered, bool required,
                             std::string const& what)
{
    // The offered forms are kept for Resolve, which runs after parsing.
    forms = offered;
    std::vector<std::string> names;
    for (FileFormat const format : forms) {
        names.push_back(NameOf(format));
    }
    std::string const list = StringUtils::Print(names, ", ", " or ");
    CLI::Option* output = sub->add_option("-o,--output", path, what + " (\"-\": the standard output)");
    // With `required`, a missing -o is a parse error. Otherwise the help shows the default "-".
    if (required) {
        output->required();
    } else {
        output->capture_default_str();
    }
    // -O exists only when there is a choice to make, and it accepts only the names of the offered
    // forms.
    if (forms.size() > 1) {
        sub->add_option("-O,--output-format", form_text,
                        "Form of the output when its name does not tell: " + list)
            ->check(CLI::IsMember(names));
    }
    if (std::find(forms.begin(), forms.end(), FileFormat::kCSource) != forms.end()) {
        sub->add_option("--array-name", array_name,
                        "Name of the C array (default: after the output file, or the input for \"-\")");
    }
    // The callback holds `this`, so these options must outlive the parse of `sub`. GetForm is
    // meaningful only after that parse completes.
    sub->parse_complete_callback([this] { Resolve(); });
}

void OutputOptions::Resolve()
{
    // -O wins over the extension: "-o x.c -O raw" writes raw bytes.
    for (FormName const& named : kFormNames) {
        if (form_text == named.name) {
            form = named.format;
            return;
        }
    }
    // An extension that names a form not offered is passed over, just like an unknown one.
    FileFormat const by_name = FormatOf(path);
    if (std::find(forms.begin(), forms.end(), by_name) != forms.end()) {
        form = by_name;
        return;
    }
    // With one form offered, the output's name does not matter.
    if (forms.size() == 1) {
        form = forms.front();
        return;
    }
    std::vector<std::string> names;
    for (FileFormat const format : forms) {
        names.push_back(NameOf(format));
    }
    // Reached only with several forms offered, no -O, and a name whose extension names none of
    // them. The message lists every offered form as a -O choice.
    throw CLI::ValidationError("--output", "the name '" + path +
                                               "' does not tell the form of the output: give -O " +
                                               StringUtils::Print(names, ", -O ", " or -O "));
}

void OutputOptions::WriteImage(std::vector<uint8_t> const& image, std::string const& input_name) const
{
    // A raw image is written byte for byte and committed only after the whole write.
    if (form == FileFormat::kRaw) {
        OutputFile output(path, true);
        output.Write(reinterpret_cast<char const*>(image.data()), image.size());
        output.Commit();
        return;
    }
    std::string name = array_name;
    // Without --array-name, a named output gives the stem the library derives for a ".c" file, and
    // "-" gives the input's stem. Either stem then goes through ConvertToId.
    if (name.empty()) {
        std::string const stem =
            path == "-" ? StemOf(input_name) : EpochController::WithoutExtension(path, FileFormat::kCSource);
        // The name Binary::ToFile gives a ".c" file, so the tool and the library agree.
        name = StringUtils::ConvertToId(stem);
    }
    // The name and size checks all run before OutputFile is made, so a refused name or image
    // leaves no output behind.
    if (!IsCIdentifier(name)) {
        throw BaseError(
            "Cannot name the C array " +
            (array_name.empty() ? "after '" + path + "': '" + name + "' is" : "'" + name + "': it is") +
            " not a C identifier; choose a name with --array-name");
    }
    if (IsCKeyword(name)) {
        throw BaseError("Cannot name the C array '" + name +
                        "': it is a C keyword; choose a name with --array-name");
    }
    // A C array needs a nonempty image made of whole 32-bit fields: 10 bytes is refused, while 12
    // bytes is three fields.
    if (image.empty() || image.size() % 4 != 0) {
        throw BaseError("Cannot write '" + input_name + "' as a C array: its image of " +
                        std::to_string(image.size()) + " bytes is not a whole number of 32-bit fields");
    }
    EpochController::BinaryFile file(image.size());
    file.Write(image);
    // The text goes out as it is made: a C array takes more than twice the bytes of its image.
    OutputFile output(path, false);
    OutputStreamBuffer buffer(output);
    std::ostream text(&buffer);
    // A failed write throws the output's own error through the stream.
    text.exceptions(std::ios::badbit);
    file.SaveC(name, "const", true, true, false, text);
    text.flush();
    // Commit comes after the flush, so a write that fails part way throws before the output is
    // committed.
    output.Commit();
}

void WriteTextOutput(std::string const& path, std::string const& text)
{
    OutputFile output(path, false);
    // The text is committed only after it is written in full.
    output.Write(text);
    output.Commit();
}

}  // namespace EcforgeCli
