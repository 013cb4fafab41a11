// The listings of `ecforge dump`: header fields and section table read through the file layout, and the
// program in columns of offset, words and text.
#include "program_dump.h"

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "binary_file.h"
#include "ec.h"
#include "error_core.h"
#include "instructions.h"
#include "strkit.h"

namespace EcforgeCli {

namespace {

constexpr unsigned kWordsPerRow = 4;
// Width of the offset column ("123456:  ") and of the words column (four words and their spaces).
constexpr std::size_t kOffsetWidth = 9;
constexpr std::size_t kWordsWidth = kWordsPerRow * 9;

// The first field of the section at byte `section` of `image`: its magic, or the entry count of a table.
uint32_t SectionField(std::vector<uint8_t> const& image, uint32_t section, std::size_t index)
{
    return ec_read_field(image.data() + section, EC_FIELD_POS(index));
}

std::string Count(uint64_t count, char const* what)
{
    return fmt::format("{} {}{}", count, what, count == 1 ? "" : "s");
}

std::string SectionRow(char const* name, uint64_t offset, uint64_t size, std::string const& entries)
{
    return fmt::format("  {:<10} {:>8} {:>8}  {}\n", name, offset, size, entries);
}

// One row: the offset column, the words column padded to its width, the text.
std::string Row(std::string const& offset, std::string const& words, std::string const& text)
{
    std::string row = fmt::format("{:>{}}", offset, kOffsetWidth);
    row += text.empty() ? words : fmt::format("{:<{}} {}", words, kWordsWidth, text);
    return StringUtils::RemoveTrailing(row, " ") + "\n";
}

std::string DebugRows(std::string const& info)
{
    std::string rows;
    for (std::string const& line : StringUtils::GetLines(EpochController::InstrDebugInfo(info).ToAsm())) {
        rows += Row("", "", line);
    }
    return rows;
}

}  // namespace

std::string HeadersListing(std::vector<uint8_t> const& image)
{
    // A file of the program section alone starts with the program magic and has no header; its fields
    // read as zero here, the program section then at offset 0.
    bool const has_header = SectionField(image, 0, EC_FILE_MAGIC_IDX) == ECFORGE_BINARY_MAGIC;
    ECFileHeader const header = has_header ? ec_read_header(image.data()) : ECFileHeader{};
    uint32_t const num_words = SectionField(image, header.program_offset, EC_PROGRAM_SIZE_IDX);

    std::string text;
    if (!has_header) {
        text += "File header: none, the file is the program section alone\n";
    } else {
        text += fmt::format("File header ({} bytes):\n", EC_FILE_HEADER_SIZE);
        text += fmt::format("  {:<16}0x{:08x}\n", "magic", header.magic);
        text += fmt::format("  {:<16}{}\n", "reloc_offset", header.reloc_offset);
        text += fmt::format("  {:<16}{}\n", "debug_offset", header.debug_offset);
        text += fmt::format("  {:<16}{}\n", "program_offset", header.program_offset);
    }
    text += "Sections:\n";
    text += fmt::format("  {:<10} {:>8} {:>8}  {}\n", "name", "offset", "size", "entries");
    if (header.reloc_offset != 0) {
        uint32_t const end = header.debug_offset != 0 ? header.debug_offset : header.program_offset;
        text += SectionRow("relocation", header.reloc_offset, end - header.reloc_offset,
                           Count(SectionField(image, header.reloc_offset, EC_RELOC_COUNT_IDX), "symbol"));
    }
    if (header.debug_offset != 0) {
        text += SectionRow("debug", header.debug_offset, header.program_offset - header.debug_offset,
                           Count(SectionField(image, header.debug_offset, EC_DEBUG_COUNT_IDX), "text"));
    }
    text += SectionRow("program", header.program_offset,
                       EC_FIELD_POS(EC_PROGRAM_WORDS_IDX) + uint64_t{EC_FILE_ENTRY_SIZE} * num_words,
                       Count(num_words, "word"));
    text += fmt::format("File size: {} bytes\n", image.size());
    return text;
}

void AppendProgramListing(EpochController::Binary const& binary, std::string& text,
                          std::function<void()> const& flow)
{
    std::vector<uint32_t> const& words = binary.GetProgram();
    EpochController::Binary::DebugInfo const& debug = binary.GetDebugInfo();
    auto next_debug = debug.begin();
    text += fmt::format("Program ({}):\n", Count(words.size(), "word"));
    unsigned pos = 0;
    while (pos < words.size()) {
        unsigned const start = pos;
        for (; next_debug != debug.end() && next_debug->first <= start; ++next_debug) {
            text += DebugRows(next_debug->second);
        }
        std::string instruction = "(bad)";
        try {
            std::unique_ptr<EpochController::InstrBase> const instr(
                EpochController::InstrBase::FromBinary(binary, pos));
            if (instr) {
                instruction = instr->ToAsm();
            }
        } catch (BaseError const&) {
            // A damaged word is listed as such; the listing goes on with the next word.
        }
        if (pos <= start) {
            pos = start + 1;
        }
        for (unsigned row = start; row < pos; row += kWordsPerRow) {
            std::string row_words;
            for (unsigned w = row; w < pos && w < row + kWordsPerRow; ++w) {
                row_words += fmt::format("{}{:08x}", w == row ? "" : " ", words[w]);
            }
            text += Row(fmt::format("{}:  ", row), row_words, row == start ? instruction : "");
        }
        flow();
    }
    for (; next_debug != debug.end(); ++next_debug) {
        text += DebugRows(next_debug->second);
    }
    if (!binary.GetRelocTable().empty()) {
        text += "Relocation table:\n" + binary.RelocTableToString("  ");
    }
}

}  // namespace EcforgeCli
