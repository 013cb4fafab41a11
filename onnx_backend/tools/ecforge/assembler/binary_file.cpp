// BinaryFile: the in-memory EC binary file image and its raw and C-array writers.
#include "binary_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "error_core.h"
#include "fatal_report.h"
#include "number_text.h"

namespace EpochController {

namespace {

// Closes a stdio stream on every path out of a writer; `Close` reports whether the buffered
// bytes reached the file.
class StdioFile {
  public:
    // fopen may fail and leave the stream null; each writer checks `Get` before writing, and the
    // destructor skips a null stream.
    StdioFile(std::string const& name, char const* mode) : file(std::fopen(name.c_str(), mode)) {}
    ~StdioFile()
    {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    StdioFile(StdioFile const&) = delete;
    StdioFile& operator=(StdioFile const&) = delete;

    FILE* Get() const { return file; }
    // The member is cleared before closing so that the destructor does not close the same stream a
    // second time.
    bool Close()
    {
        FILE* const closing = file;
        file = nullptr;
        return std::fclose(closing) == 0;
    }

  private:
    FILE* file;
};

}  // namespace

// The buffer is rounded up to whole 8-byte words so that `GetWord` can read the last word. For
// size 12, `GetNumWords` is (12 - 1) / 8 + 1 = 2, giving 16 bytes, and word 1 holds bytes 8 to 11
// followed by four zero bytes.
BinaryFile::BinaryFile(std::size_t size) : size(size)
{
    FATAL_IF(size == 0);
    FATAL_IF((size % 4) != 0);
    buffer = std::make_unique<uint8_t[]>(GetNumWords() * 8);  // value-initialised: all zero
    content = buffer.get();
    pos = content;
}

// The moved-from image keeps no buffer, and its size and position both read as 0.
BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : size(other.size), buffer(std::move(other.buffer)), content(other.content), pos(other.pos)
{
    other.size = 0;
    other.content = nullptr;
    other.pos = nullptr;
}

// Without the self-check, a self-move would take the buffer and then null out its own pointers.
BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept
{
    if (this != &other) {
        size = other.size;
        buffer = std::move(other.buffer);
        content = other.content;
        pos = other.pos;
        other.size = 0;
        other.content = nullptr;
        other.pos = nullptr;
    }
    return *this;
}

std::size_t BinaryFile::GetPos() const
{
    return static_cast<std::size_t>(pos - content);
}

std::vector<uint8_t> BinaryFile::GetBytes() const
{
    return std::vector<uint8_t>(content, pos);
}

void BinaryFile::Pad(unsigned int num)
{
    // The bound is checked against `size`, not the rounded buffer length, so the padding bytes
    // past `size` are never written.
    FATAL_IF((size_t)((pos + num) - content) > size);
    // The buffer starts zero-filled and is written once, front to back.
    pos += num;
}

void BinaryFile::Write(uint32_t value)
{
    using T = uint32_t;
    FATAL_IF((size_t)((pos + sizeof(T)) - content) > size);
    ec_store_field(pos, 0, value);
    pos += sizeof(T);
}

// The whole vector is checked against the end before any byte is copied, so a write that does not
// fit copies nothing.
void BinaryFile::Write(std::vector<uint8_t> const& values)
{
    using T = uint8_t;
    FATAL_IF((size_t)((pos + sizeof(T) * values.size()) - content) > size);
    for (uint8_t const value : values) {
        *pos++ = value;
    }
}

void BinaryFile::Write(std::vector<uint32_t> const& values)
{
    using T = uint32_t;
    FATAL_IF((size_t)((pos + sizeof(T) * values.size()) - content) > size);
    for (uint32_t const value : values) {
        ec_store_field(pos, 0, value);
        pos += sizeof(T);
    }
}

// Bytes are combined low byte first. If bytes 8 to 15 are 01 00 00 00 00 00 00 00, then
// `GetWord(1)` returns 1.
uint64_t BinaryFile::GetWord(std::size_t index) const
{
    uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        word |= static_cast<uint64_t>(content[8 * index + i]) << (8 * i);
    }
    return word;
}

// Only the `size` image bytes are written; the zero padding that rounds the buffer up to whole
// words is not.
void BinaryFile::SaveRaw(std::string const& file_name) const
{
    if (!IsComplete()) {
        throw BaseError("Binary file can be saved to '" + file_name +
                        "' file only after entirely creating its content");
    }
    StdioFile file(file_name, "wb");
    if (file.Get() == nullptr) {
        throw BaseError("Cannot open file '" + file_name + "'");
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (std::fputc(content[i], file.Get()) == EOF) {
            throw BaseError("Cannot write byte " + std::to_string(i) +
                            " of Epoch Controller binary file to '" + file_name + "' file");
        }
    }
    // The last buffered bytes only reach the file here.
    if (!file.Close()) {
        throw BaseError("Cannot write to file '" + file_name + "'");
    }
}

void BinaryFile::SaveC(std::string const& file_name, std::string const& array_name) const
{
    if (!IsComplete()) {
        throw BaseError("Binary file can be saved to '" + file_name +
                        "' file only after entirely creating its content");
    }
    // This overload always emits the include line, the length line and the `const` qualifier.
    std::ofstream os(file_name, std::ios::out | std::ios::trunc);
    if (!os.is_open()) {
        throw BaseError("Cannot open file '" + file_name + "'");
    }
    WriteC(array_name, "const", true, true, false, os);
    os.close();
    if (os.fail()) {
        throw BaseError("Cannot write to file '" + file_name + "'");
    }
}

// The stream belongs to the caller and is left open; its failure state after the final flush in
// `WriteC` is the only error this overload reports.
void BinaryFile::SaveC(std::string const& array_name, std::string const& qualifiers, bool emit_length,
                       bool emit_include, bool values_only, std::ostream& os) const
{
    if (!IsComplete()) {
        throw BaseError("Binary file can be saved only after entirely creating its content");
    }
    WriteC(array_name, qualifiers, emit_length, emit_include, values_only, os);
    if (os.fail()) {
        throw BaseError("Cannot write binary file to the output stream");
    }
}

void BinaryFile::WriteC(std::string const& array_name, std::string const& qualifiers, bool emit_length,
                        bool emit_include, bool values_only, std::ostream& os) const
{
    std::size_t const num_words = GetNumWords();
    if (!values_only) {
        if (emit_include) {
            os << "#include <stdint.h>" << std::endl << std::endl;
        }
        if (emit_length) {
            fmt::print(os, "{} unsigned int {}_len = {};", qualifiers, array_name, num_words);
            os << std::endl << std::endl;
        }
        fmt::print(os, "{} uint64_t {} [] =", qualifiers, array_name);
        os << std::endl;
        os << "{";
    }
    // The values are formatted into one reused buffer through a digit table and written in large
    // blocks: a stream flush, a formatted stream write or a parsed format string per value would
    // make a large image cost far more than its bytes.
    constexpr std::size_t kBlockBytes = 1 << 16;
    // " 0x" + 16 digits + "UL" + ",", after "\n " at the start of each group of four.
    constexpr std::size_t kValueChars = 3 + 16 + 2 + 1;
    // There is room for a full block plus one more group start ("\n ") and one value, because each
    // value is written before the fill check. The text can reach at most kBlockBytes - 1 + 2 + 22
    // bytes before it is flushed.
    std::string text(kBlockBytes + 2 + kValueChars, '\0');
    char* const block = &text[0];
    char* out = block;
    for (std::size_t j = 0; j < num_words; ++j) {
        if (j % 4 == 0) {
            *out++ = '\n';
            *out++ = ' ';
        }
        std::memcpy(out, " 0x", 3);
        // The 16 hex digits go between " 0x" (bytes 0 to 2) and "UL," (bytes 19 to 21).
        NumberText::WriteHex(out + 3, GetWord(j), 16);
        std::memcpy(out + 19, "UL,", 3);
        // The last value advances one byte less, so its comma is cut off. For two words, the
        // output is "\n  0x…UL, 0x…UL".
        out += j + 1 != num_words ? kValueChars : kValueChars - 1;
        // The block is written out once it reaches 64 KiB, and filling starts again from its first
        // byte.
        if (static_cast<std::size_t>(out - block) >= kBlockBytes) {
            os.write(block, out - block);
            out = block;
        }
    }
    os.write(block, out - block);
    if (!values_only) {
        os << std::endl << "};" << std::endl << std::endl;
    }
    // The caller checks the stream next; a write error shows only once the bytes are pushed out.
    os.flush();
}

// The image either begins with the binary-file magic, in which case its program section starts at
// the header's program offset, or it begins with the program magic, in which case the program
// section starts at byte 0.
uint64_t StatedImageSize(uint8_t const* bytes, std::size_t size)
{
    // Every field is read only once the size shows that it lies inside the bytes.
    auto field = [bytes](uint64_t at) { return ec_read_field(bytes, static_cast<std::size_t>(at)); };
    if (size < EC_FILE_ENTRY_SIZE) {
        return 0;
    }
    uint64_t program = 0;
    uint32_t const magic = field(EC_FIELD_POS(EC_FILE_MAGIC_IDX));
    if (magic == ECFORGE_BINARY_MAGIC) {
        if (size < EC_FILE_HEADER_SIZE) {
            return 0;
        }
        ECFileHeader const header = ec_read_header(bytes);
        program = header.program_offset;
        // A relocation or debug section placed after the program section would break the rule that
        // the program section ends the image, so such a header yields 0.
        if (program < EC_FILE_HEADER_SIZE || header.reloc_offset > program || header.debug_offset > program) {
            return 0;
        }
    } else if (magic != ECFORGE_PROGRAM_MAGIC) {
        return 0;
    }
    uint64_t const words_pos = program + EC_FIELD_POS(EC_PROGRAM_WORDS_IDX);
    if (words_pos > size) {
        return 0;
    }
    // The word count is multiplied in 64 bits, so a damaged count cannot wrap. The result can
    // exceed `size`, and comparing the two is left to the caller.
    return words_pos + uint64_t{EC_FILE_ENTRY_SIZE} * field(program + EC_FIELD_POS(EC_PROGRAM_SIZE_IDX));
}

uint64_t RuntimeArrayElements(uint64_t num_words)
{
    uint64_t const section_bytes = EC_FIELD_POS(EC_PROGRAM_WORDS_IDX + num_words);
    // This is a round-up division by 8. For example, a 20-byte section needs (20 + 7) / 8 = 3
    // elements.
    return (section_bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t);
}

}  // namespace EpochController
