// Inputs of the ecforge tool: one read of each file, the form by content, the blob of a C source, and
// decoding that names the input in its errors.
#include "input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "binary_file.h"
#include "blob_header_reader.h"
#include "ec.h"
#include "file_formats.h"
#include "instructions.h"
#include "register_notes.h"
#include "strkit.h"

namespace EcforgeCli {

namespace {

using EpochController::Binary;
using EpochController::Program;

uint32_t FieldAt(char const* bytes)
{
    return ec_read_field(reinterpret_cast<uint8_t const*>(bytes), 0);
}

// Reads a header-less image: the program section alone (magic, word count, words).
Binary DecodeProgramSection(std::vector<uint8_t> const& image, std::string const& name)
{
    Binary binary;
    // The words start after the magic and size fields. An image too short to reach that position
    // has no readable size.
    std::size_t const words_pos = EC_FIELD_POS(EC_PROGRAM_WORDS_IDX);
    if (image.size() < words_pos) {
        throw BaseError("Cannot read program size from '" + name + "' binary file");
    }
    char const* const bytes = reinterpret_cast<char const*>(image.data());
    uint32_t const num_words = FieldAt(bytes + EC_FIELD_POS(EC_PROGRAM_SIZE_IDX));
    // Only whole entries after the size field count as present words. Bytes past the last whole
    // entry, and words beyond the stated count, are never read.
    std::size_t const present = (image.size() - words_pos) / EC_FILE_ENTRY_SIZE;
    for (std::size_t w = 0; w < num_words; ++w) {
        // A stated count larger than the words present fails at the first missing word: a count of
        // 5 with 3 words present reports word 3.
        if (w == present) {
            throw BaseError("Cannot read program word " + std::to_string(w) + " from '" + name +
                            "' binary file");
        }
        binary.AddWord(FieldAt(bytes + words_pos + EC_FIELD_POS(w)));
    }
    return binary;
}

// Returns `error` with every quoted `from` in its messages replaced by the quoted `to`.
BaseError Renamed(BaseError const& error, std::string const& from, std::string const& to)
{
    BaseError renamed;
    std::list<std::string> const& msgs = error.GetMsgs();
    // Messages are taken from the last to the first, and each is added to the new error in that
    // order.
    for (auto msg = msgs.rbegin(); msg != msgs.rend(); ++msg) {
        std::string text = *msg;
        // The search resumes past the replacement, at + to.size() + 2 to account for the two
        // quotes, so a `to` that contains `from` is not replaced again. For example,
        // '/proc/self/fd/3' becomes '<stdin>'.
        for (std::size_t at = text.find("'" + from + "'"); at != std::string::npos;
             at = text.find("'" + from + "'", at + to.size() + 2)) {
            text.replace(at + 1, from.size(), to);
        }
        renamed.AddMsg(text);
    }
    return renamed;
}

// Binary::FromFile reads named files only: the image goes through an anonymous in-memory file, and
// the name of that file in the messages becomes the input's.
Binary DecodeFileImage(std::vector<uint8_t> const& image, std::string const& name)
{
    // An in-memory file needs no directory. If memfd_create fails, a temporary file is made under
    // TMPDIR, else under /tmp.
    int fd = ::memfd_create("ecforge-image", MFD_CLOEXEC);
    if (fd < 0) {
        char const* const dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/ecforge.XXXXXX";
        fd = ::mkstemp(pattern.data());
        // The temporary file is unlinked at once, so it lasts only as long as its descriptor.
        if (fd >= 0) {
            ::unlink(pattern.c_str());
        }
    }
    if (fd < 0) {
        throw BaseError("Cannot hold the image of '" + name + "': " + std::strerror(errno));
    }
    std::size_t done = 0;
    // A partial write continues from where it stopped, and a write interrupted by a signal is
    // retried.
    while (done < image.size()) {
        ssize_t const written = ::write(fd, image.data() + done, image.size() - done);
        if (written < 0 && errno != EINTR) {
            int const error = errno;
            ::close(fd);
            throw BaseError("Cannot hold the image of '" + name + "': " + std::strerror(error));
        }
        done += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
    // The descriptor's /proc path gives FromFile a name to open, with no named file left on disk.
    std::string const path = "/proc/self/fd/" + std::to_string(fd);
    Binary binary;
    // The descriptor is closed whether decoding succeeds or fails. On failure, the library's
    // messages are renamed from the /proc path to the input's display name.
    try {
        binary.FromFile(path);
    } catch (BaseError const& error) {
        ::close(fd);
        throw Renamed(error, path, name);
    }
    ::close(fd);
    return binary;
}

bool IsRegularFile(std::string const& path)
{
    struct stat info {};
    // "-" is never a regular file, even if a file of that name exists. stat follows symbolic
    // links, so a link to a regular file counts as one.
    return path != "-" && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Decodes the image of the input `path`; a regular file the library reads itself, which works
// under any file-size limit, as every image held in memory only does not.
Binary DecodeImage(std::vector<uint8_t> const& image, std::string const& path, std::string const& name)
{
    // An image that opens with the program-section magic has no header, so it is decoded here
    // whatever its path.
    if (image.size() >= EC_FILE_ENTRY_SIZE &&
        FieldAt(reinterpret_cast<char const*>(image.data()) + EC_FIELD_POS(EC_PROGRAM_MAGIC_IDX)) ==
            ECFORGE_PROGRAM_MAGIC) {
        return DecodeProgramSection(image, name);
    }
    // The path is empty for a blob taken out of a C source, whose image exists only in memory, so
    // such an image goes through DecodeFileImage.
    if (!path.empty() && IsRegularFile(path)) {
        Binary binary;
        binary.FromFile(path);
        return binary;
    }
    return DecodeFileImage(image, name);
}

// The words a C source may start with; no assembly mnemonic is one of them.
bool IsCWord(std::string const& word)
{
    static std::set<std::string> const kWords{"static",
                                              "const",
                                              "extern",
                                              "volatile",
                                              "unsigned",
                                              "uint64_t",
                                              "uint32_t",
                                              "typedef",
                                              "ECBLOB_CONST_SECTION",
                                              "ECBLOB_RUNTIME_SECTION"};
    return kWords.count(word) != 0;
}

}  // namespace

std::string DisplayName(std::string const& path)
{
    // "-" is shown as "<stdin>" in messages and locations.
    return path == "-" ? "<stdin>" : path;
}

namespace {

// Tells whether `content`, the start of a stream, holds all that a reader of it will take, so that
// an endless device or stream is cut where its reader finishes or stops: an EC binary ends with its
// program section, and what is no binary is refused by every reader at its first NUL byte.
// `searched` is where the search for a NUL byte goes on from; it moves to the end of `content`.
bool HoldsAllThatIsRead(std::string const& content, std::size_t& searched)
{
    // Fewer bytes than one entry cannot show a magic yet, so reading goes on.
    if (content.size() < EC_FILE_ENTRY_SIZE) {
        return false;
    }
    uint32_t const magic = FieldAt(content.data());
    if (magic == ECFORGE_BINARY_MAGIC || magic == ECFORGE_PROGRAM_MAGIC) {
        uint64_t const stated = EpochController::StatedImageSize(
            reinterpret_cast<uint8_t const*>(content.data()), content.size());
        // A stated size of 0 means the header tells no size. Otherwise reading stops as soon as
        // that many bytes are in, so a device is never waited on for bytes past the image.
        if (stated != 0) {
            return content.size() >= stated;
        }
        // A header without a program section is refused as soon as it is read; sections in another
        // order than the writer's are read to the end of the stream.
        return magic == ECFORGE_BINARY_MAGIC && content.size() >= EC_FILE_HEADER_SIZE &&
               FieldAt(content.data() + EC_FIELD_POS(EC_FILE_PROGRAM_OFFSET_IDX)) == 0;
    }
    // Each call searches only the bytes added since the last one, so every chunk is scanned once
    // instead of the whole content again.
    bool const nul = content.find('\0', searched) != std::string::npos;
    searched = content.size();
    return nul;
}

}  // namespace

std::string ReadWholeFile(std::string const& path)
{
    bool const standard_input = path == "-";
    // The standard input is used as it is and is never closed here.
    int const fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw BaseError("Cannot open file '" + path + "': " + std::strerror(errno));
    }
    std::string content;
    struct stat info {};
    bool const regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // A regular file's size is reserved up front, so the string does not grow chunk by chunk.
    if (regular && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::size_t searched = 0;
    static char buffer[1 << 16];
    for (;;) {
        ssize_t const got = ::read(fd, buffer, sizeof(buffer));
        if (got > 0) {
            content.append(buffer, static_cast<std::size_t>(got));
            // Regular files are read to their end. Pipes, terminals and devices stop as soon as
            // HoldsAllThatIsRead says their reader will take no more.
            if (!regular && HoldsAllThatIsRead(content, searched)) {
                break;
            }
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            int const error = errno;
            if (!standard_input) {
                ::close(fd);
            }
            throw BaseError((standard_input ? std::string("Cannot read the standard input")
                                            : "Cannot read file '" + path + "'") +
                            ": " + std::strerror(error));
        }
    }
    if (!standard_input) {
        ::close(fd);
    }
    return content;
}

InputForm DetectForm(std::string const& content, std::string const& path)
{
    if (content.size() >= 4) {
        // Four bytes are enough to compare the magic. Either magic means a binary, with or without
        // its header.
        uint32_t const magic = FieldAt(content.data());
        if (magic == ECFORGE_BINARY_MAGIC || magic == ECFORGE_PROGRAM_MAGIC) {
            return InputForm::kBinary;
        }
    }
    // Nothing at all is no text: an empty standard input is reported, not read as an empty program.
    // A text that opens like assembly or C and holds a NUL byte further on is that text, and its reader
    // reports the NUL byte where it is.
    bool const text = !content.empty() && content.find('\0') == std::string::npos;
    // Leading whitespace is skipped, so the signs below are looked for at the first visible
    // character.
    std::size_t const first = content.find_first_not_of(" \t\r\n\f\v");
    if (first != std::string::npos && content[first] != '\0') {
        // A ";;" opening is taken as assembly at once.
        if (content.compare(first, 2, ";;") == 0) {
            return InputForm::kAssembly;
        }
        // Beside a NUL byte, one character is too weak a sign: a preprocessor word or a comment it is.
        bool const directive = content[first] == '#' && first + 1 < content.size() &&
                               std::isalpha(static_cast<unsigned char>(content[first + 1]));
        bool const comment = content.compare(first, 2, "//") == 0 || content.compare(first, 2, "/*") == 0;
        if ((content[first] == '#' || content[first] == '/') && (text || directive || comment)) {
            return InputForm::kCSource;
        }
        std::size_t end = first;
        while (end < content.size() &&
               (std::isalnum(static_cast<unsigned char>(content[end])) || content[end] == '_')) {
            ++end;
        }
        // The first word is cut to at most 64 characters before the mnemonic lookup.
        std::string const word = content.substr(first, std::min<std::size_t>(end - first, 64));
        if (EpochController::InstrBase::MnemonicToOpcode(word) != EpochController::InstrBase::OP_NONE) {
            return InputForm::kAssembly;
        }
        if (IsCWord(word)) {
            return InputForm::kCSource;
        }
    }
    // When the content decides nothing, the output-form extension does.
    switch (FormatOf(path)) {
    case FileFormat::kAssembly:
        return InputForm::kAssembly;
    case FileFormat::kRaw:
        return InputForm::kBinary;
    case FileFormat::kCSource:
        return InputForm::kCSource;
    case FileFormat::kUnknown:
        break;
    }
    // A name ending in .h that FormatOf does not place is taken as C source.
    if (StringUtils::EndsWith(path, ".h")) {
        return InputForm::kCSource;
    }
    // As a last resort, NUL-free text is read as assembly and anything else as binary. This
    // includes an empty input, which the binary reader then reports.
    return text ? InputForm::kAssembly : InputForm::kBinary;
}

bool IsBinaryFileWithHeader(std::string const& path)
{
    // Only a regular file is probed, so a pipe or the standard input is never consumed by this
    // check.
    if (!IsRegularFile(path)) {
        return false;
    }
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened is not claimed here. ReadWholeFile later reports the open error
    // with its message.
    if (fd < 0) {
        return false;
    }
    char magic[EC_FILE_ENTRY_SIZE];
    ssize_t got = 0;
    do {
        got = ::read(fd, magic, sizeof(magic));
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    // Only the magic of a file with a header counts. A header-less program image is read into
    // memory like any other input.
    return got == static_cast<ssize_t>(sizeof(magic)) && FieldAt(magic) == ECFORGE_BINARY_MAGIC;
}

namespace {

// Returns the bytes of the regular file `path`, with the messages of ReadWholeFile.
std::vector<uint8_t> ReadRegularFile(std::string const& path)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw BaseError("Cannot open file '" + path + "': " + std::strerror(errno));
    }
    std::vector<uint8_t> bytes;
    struct stat info {};
    // The file's size is reserved up front, so the vector does not grow chunk by chunk.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t const got = ::read(fd, buffer, sizeof(buffer));
        if (got > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            int const error = errno;
            ::close(fd);
            throw BaseError("Cannot read file '" + path + "': " + std::strerror(error));
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace

// A binary with a header is not read here. Its path is kept, the library reads it on first use,
// and its bytes are read only if GetImage asks for them.
Input::Input(std::string const& path, std::string const& blob) : path(path), name(DisplayName(path))
{
    if (IsBinaryFileWithHeader(path)) {
        form = InputForm::kBinary;
        image_unread = true;
        return;
    }
    Take(blob, ReadWholeFile(path));
}

// The blob has already been taken out of a C source. Its path stays empty, so its image is decoded
// from memory.
Input::Input(std::string name, std::vector<uint8_t> blob_image)
    : name(std::move(name)), form(InputForm::kCSource), image(std::move(blob_image))
{
}

Input Input::OfBlob(std::string name, std::vector<uint8_t> image)
{
    return Input(std::move(name), std::move(image));
}

std::vector<Input> Input::EveryBlob(std::string const& path, std::string const& blob)
{
    std::vector<Input> inputs;
    if (IsBinaryFileWithHeader(path)) {
        inputs.push_back(Input(path, blob));
        return inputs;
    }
    std::string content = ReadWholeFile(path);
    // The input is split only without --blob, and only for a C source with more than one blob.
    // Each blob then becomes its own input, named like "file.h(blob)".
    if (blob.empty() && DetectForm(content, path) == InputForm::kCSource) {
        std::string const name = DisplayName(path);
        EpochController::BlobHeader const header(content, name);
        if (header.GetBlobs().size() > 1) {
            for (EpochController::Blob const& each : header.GetBlobs()) {
                inputs.push_back(Input(name + "(" + each.name + ")", each.image));
            }
            return inputs;
        }
    }
    // The content already read is handed on, so the standard input is read only once.
    inputs.push_back(Input(path, blob, std::move(content)));
    return inputs;
}

Input::Input(std::string const& path, std::string const& blob, std::string content)
    : path(path), name(DisplayName(path))
{
    Take(blob, std::move(content));
}

void Input::Take(std::string const& blob, std::string content)
{
    form = DetectForm(content, path);
    switch (form) {
    case InputForm::kAssembly:
        // Notes are dropped from the text before it is parsed as assembly.
        source = std::make_unique<EpochController::AsmSource>(
            EpochController::ReadAsmSource(DropNotes(content), name));
        break;
    case InputForm::kBinary:
        image.assign(content.begin(), content.end());
        // The text is released once its bytes are copied into the image.
        content = std::string();
        break;
    case InputForm::kCSource: {
        EpochController::BlobHeader const header(content, name);
        // A C source with several blobs needs --blob, while one with a single blob takes it
        // without.
        EpochController::Blob const& chosen = ChooseBlob(header, blob, name);
        image = chosen.image;
        if (header.GetBlobs().size() > 1) {
            // The blob's name is appended only when there was a choice, so a single-blob header
            // keeps its plain name.
            name += "(" + chosen.name + ")";
        }
        // The image is not the file: it is decoded from memory.
        this->path.clear();
        break;
    }
    }
}

template <class F>
void Input::Decoding(F const& decode) const
{
    try {
        decode();
    } catch (InputError const&) {
        throw;
    } catch (BaseError const& error) {
        throw InputError(error, name);
    }
}

EpochController::Binary const& Input::GetBinary()
{
    // The binary is built once and kept, from one of three sources: the parsed assembly, a header
    // binary read by its path, or the image in memory.
    if (!binary) {
        Decoding([this] {
            if (source) {
                binary = source->program.ToBinary();
            } else if (image_unread) {
                binary = std::make_unique<Binary>();
                binary->FromFile(path);
            } else {
                binary = std::make_unique<Binary>(DecodeImage(image, path, name));
            }
        });
    }
    return *binary;
}

std::vector<uint8_t> const& Input::GetImage()
{
    // An assembly input's image is built from its binary on first request, with the argument false
    // where HeaderlessImage passes true.
    if (form == InputForm::kAssembly && image.empty()) {
        image = GetBinary().GetBinaryFile(false).GetBytes();
    }
    // A header binary's bytes are read from the file only on first request.
    if (image_unread) {
        image = ReadRegularFile(path);
        image_unread = false;
    }
    return image;
}

EpochController::Program const& Input::GetProgram()
{
    if (!source) {
        Binary const& decoded = GetBinary();
        auto decoded_source = std::make_unique<EpochController::AsmSource>();
        // The decoded program is stored in `source` only after decoding succeeds, so a failure
        // leaves the input as it was. Once stored, CheckProgram and ForEachEntry use the program
        // instead of the binary.
        Decoding([&] { decoded_source->program.FromBinary(decoded); });
        source = std::move(decoded_source);
    }
    return source->program;
}

EpochController::Program Input::TakeProgram()
{
    GetProgram();
    // GetProgram first makes sure the program exists, decoding it if needed, and the program is
    // then moved out of the input.
    return std::move(source->program);
}

std::size_t Input::GetImageSize()
{
    struct stat info {};
    // The size of an unread header binary comes from stat, without reading the file. If stat
    // fails, the file is read to measure it.
    if (image_unread && ::stat(path.c_str(), &info) == 0) {
        return static_cast<std::size_t>(info.st_size);
    }
    return GetImage().size();
}

void Input::CheckProgram()
{
    // A program parsed from assembly, or a binary already checked, is not checked again.
    if (source || checked) {
        return;
    }
    Binary const& decoded = GetBinary();
    Decoding([&] { CheckEntries(decoded); });
    checked = true;
}

void Input::ForEachEntry(EntryVisitor const& visit)
{
    if (source) {
        // Offsets are in words and grow by each instruction's size. A visitor that returns false
        // ends the walk.
        uint32_t offset = 0;
        for (auto const& entry : source->program.GetInstructions()) {
            if (!visit(*entry, offset)) {
                return;
            }
            offset += entry->GetSize();
        }
        return;
    }
    // A decoded binary is checked once before its entries are visited.
    CheckProgram();
    VisitEntries(GetBinary(), visit);
}

void Input::ForEachRecord(RecordVisitor const& visit)
{
    // One record and one store serve all instructions, and the store is trimmed before each record
    // is made. So the pointers handed to the visitor hold only during that call.
    EpochController::RecordStore store;
    if (!source) {
        CheckProgram();
        VisitRecords(GetBinary(), store, visit);
        return;
    }
    EpochController::InstrRecord record;
    uint32_t offset = 0;
    for (auto const& instr : source->program.GetInstructions()) {
        RecordEntry entry;
        if (instr->IsDebugInfo()) {
            // Debug-info entries carry their text and no record.
            entry.debug_text = &static_cast<EpochController::InstrDebugInfo const&>(*instr).GetInfo();
        } else {
            TrimRecordStore(store);
            instr->ToRecord(record, store);
            entry.record = &record;
            entry.store = &store;
        }
        if (!visit(entry, offset)) {
            return;
        }
        offset += instr->GetSize();
    }
}

unsigned Input::LineOf(uint32_t word_offset) const
{
    // Line numbers exist only for assembly parsed from text, and 0 means none.
    if (form != InputForm::kAssembly || !source) {
        return 0;
    }
    long const line = source->LineOf(word_offset);
    // A negative line from the source means none. Other lines are zero-based and returned
    // one-based.
    return line < 0 ? 0 : static_cast<unsigned>(line + 1);
}

std::string Input::Locate(uint32_t word_offset) const
{
    unsigned const line = LineOf(word_offset);
    // Gives "in.asm:12", or the bare name when the line is unknown.
    return line == 0 ? name : name + ":" + std::to_string(line);
}

void CheckBlobOptionUsed(std::string const& blob, std::vector<Input const*> const& inputs)
{
    std::vector<InputForm> forms;
    for (Input const* input : inputs) {
        forms.push_back(input->GetForm());
    }
    CheckBlobOptionUsedBy(blob, forms);
}

void CheckBlobOptionUsedBy(std::string const& blob, std::vector<InputForm> const& forms)
{
    // Without --blob there is nothing to check.
    if (blob.empty()) {
        return;
    }
    for (InputForm const form : forms) {
        if (form == InputForm::kCSource) {
            return;
        }
    }
    // A --blob given when no input is C source is reported with the exit status of wrong usage.
    throw UsageError("--blob " + blob + " chooses a blob of a C source, but no input is one");
}

EpochController::Blob const& ChooseBlob(EpochController::BlobHeader const& header, std::string const& blob,
                                        std::string const& name)
{
    std::vector<EpochController::Blob> const& blobs = header.GetBlobs();
    if (blob.empty()) {
        // With several blobs and no --blob, the error lists the names to choose from.
        if (blobs.size() > 1) {
            throw UsageError("'" + name + "' holds " + std::to_string(blobs.size()) +
                             " blobs: choose one with --blob (" + header.Names() + ")");
        }
        return blobs.front();
    }
    try {
        return header.Find(blob);
    } catch (BaseError const& error) {
        // A blob name the header does not hold is reported as wrong usage, not as bad input.
        throw UsageError(error);
    }
}

}  // namespace EcforgeCli
