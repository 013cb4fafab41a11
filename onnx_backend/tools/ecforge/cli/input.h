// The inputs of the ecforge tool: each read once into memory, its form told by its content (by its name
// where the content does not say), and decoded on demand into an image, a binary or a program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "asm_source_reader.h"
#include "binary.h"
#include "blob_header_reader.h"
#include "diagnostics.h"
#include "instruction_walk.h"
#include "program.h"

namespace EcforgeCli {

enum class InputForm {
    kAssembly,  // EC assembly text
    kBinary,    // raw EC binary file, with or without header
    kCSource,   // C source holding images as uint64_t arrays: SaveC's file, a blob header
};

// Returns the name of `path` in messages: "<stdin>" for "-", else the path.
std::string DisplayName(std::string const& path);

// Returns the bytes of the file `path` ("-": the standard input), read in one pass, so that pipes and
// FIFOs work: a regular file whole, a stream as far as its reader will go (an EC binary to the end of
// its program section, anything else to its end or its first NUL byte). Throws a BaseError with the
// system's reason.
std::string ReadWholeFile(std::string const& path);

// Tells whether `path` is a regular file that starts with the magic of an EC binary file with a header,
// which an Input reads only when its bytes are asked for.
bool IsBinaryFileWithHeader(std::string const& path);

// Returns the form of `content` read from `path`: binary by its magic, assembly or C by its first
// token, else by the extension of `path`.
InputForm DetectForm(std::string const& content, std::string const& path);

class Input {
  public:
    // Reads `path` and tells its form. For a C source, `blob` chooses the image (required when it
    // holds more than one).
    Input(std::string const& path, std::string const& blob);

    // Tells the form of `content`, read from `path`, and takes it in, as the constructor above does.
    Input(std::string const& path, std::string const& blob, std::string content);

    // Reads `path` like the constructor, but a C source without `blob` gives each of its blobs as
    // an input of its own, read from the one text.
    static std::vector<Input> EveryBlob(std::string const& path, std::string const& blob);

    // Returns the blob image `image` of a C source as an input named `name`.
    static Input OfBlob(std::string name, std::vector<uint8_t> image);

    // Returns the name for messages: the path, "<stdin>" for "-", and "(blob)" after a header's name.
    std::string const& GetName() const { return name; }
    InputForm GetForm() const { return form; }

    // Returns the EC binary image: as read, or assembled with its file header.
    std::vector<uint8_t> const& GetImage();
    // Returns the size of GetImage in bytes; an image not read yet is not read for it.
    std::size_t GetImageSize();
    // Returns the image decoded, or the program assembled.
    EpochController::Binary const& GetBinary();
    // Returns the program, decoded or as read.
    EpochController::Program const& GetProgram();
    // Returns the program for the caller to change; the input no longer holds it.
    EpochController::Program TakeProgram();
    // Throws the error GetProgram would throw, without building the program.
    void CheckProgram();
    // Calls `visit` with each entry of the program, as GetProgram lists them, after CheckProgram: a
    // binary is decoded one instruction at a time, each dropped after the call.
    void ForEachEntry(EntryVisitor const& visit);
    // Calls `visit` with each entry as ForEachEntry lists them, an instruction as a record: a binary
    // is decoded into one record at a time, a program read as assembly gives each of its instructions'.
    void ForEachRecord(RecordVisitor const& visit);
    // Drops the decoded binary; a later GetBinary decodes the image again.
    void ReleaseBinary() { binary.reset(); }

    // Returns "name:line" for the instruction at `word_offset` of an assembly input, else the name.
    std::string Locate(uint32_t word_offset) const;
    // Returns the one-based line of the instruction at `word_offset`, or 0 when unknown.
    unsigned LineOf(uint32_t word_offset) const;

  private:
    // Takes in `content`, whose form tells how.
    void Take(std::string const& blob, std::string content);

    // One blob of a C source, named `name`.
    Input(std::string name, std::vector<uint8_t> blob_image);

    // Runs `decode`, putting this input's name on an error that does not say where it is.
    template <class F>
    void Decoding(F const& decode) const;

    std::string path;
    std::string name;
    InputForm form;
    std::vector<uint8_t> image;
    // An image with a file header in a regular file is read only when asked for: the library decodes
    // such a file itself, and a command that only reads the program never holds the bytes.
    bool image_unread = false;
    bool checked = false;  // the binary passed CheckEntries
    std::unique_ptr<EpochController::Binary> binary;
    std::unique_ptr<EpochController::AsmSource> source;  // the program and its lines
};

// Returns the blob of `header` (read from the input `name`) that `blob` names, or its only blob when
// `blob` is empty. Throws a UsageError when a header of several blobs gets no --blob, or when it
// holds no blob of that name; both messages list its blobs.
EpochController::Blob const& ChooseBlob(EpochController::BlobHeader const& header, std::string const& blob,
                                        std::string const& name);

// Throws a UsageError when `blob` was given but no input of a command is a C source, which the option
// serves.
void CheckBlobOptionUsed(std::string const& blob, std::vector<Input const*> const& inputs);
// The same for inputs of the forms `forms`.
void CheckBlobOptionUsedBy(std::string const& blob, std::vector<InputForm> const& forms);

}  // namespace EcforgeCli
