// Program <-> Binary, EC binary file and EC assembly file conversions.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "binary.h"
#include "error_core.h"
#include "listing_lines.h"
#include "program.h"
#include "strkit.h"
#include "textscan.h"

namespace EpochController {

std::unique_ptr<Binary> Program::ToBinary() const
{
    auto binary = std::make_unique<Binary>();
    ToBinary(*binary);
    return binary;
}

void Program::ToBinary(Binary& binary) const
{
    binary.Clear();
    binary.ReserveWords(GetSize());
    Binary::RelocBatch const batch(binary);
    for (auto const& instr : instructions) {
        instr->ToBinary(binary);
    }
}

void Program::FromBinary(Binary const& binary)
{
    Clear();

    // Decode the words, remembering where each instruction starts.
    std::vector<unsigned> starts;
    unsigned const num_words = static_cast<unsigned>(binary.GetProgram().size());
    unsigned pos = 0;
    while (pos < num_words) {
        unsigned const start = pos;
        InstrHandle instr(InstrBase::FromBinary(binary, pos));
        if (!instr) {
            throw BaseError("Cannot decode instruction at offset " + std::to_string(pos));
        }
        starts.push_back(start);
        Append(std::move(instr));
    }

    // Put each debug text in front of the instruction that starts at its offset, or at the end
    // for the program size. Offsets ascend in both sequences, so one merge places them all.
    InstrList merged;
    merged.reserve(instructions.size() + binary.GetDebugInfo().size());
    std::size_t next = 0;
    for (auto const& [offset, text] : binary.GetDebugInfo()) {
        while (next < instructions.size() && starts[next] < offset) {
            merged.push_back(std::move(instructions[next++]));
        }
        bool const at_instruction = next < instructions.size() && starts[next] == offset;
        if (!at_instruction && offset != num_words) {
            // Keep what was placed so far; the rest of the list is left as decoded.
            for (; next < instructions.size(); ++next) {
                merged.push_back(std::move(instructions[next]));
            }
            instructions = std::move(merged);
            if (offset > num_words) {
                throw BaseError("Cannot place debug information at offset " + std::to_string(offset) +
                                ": the program has only " + std::to_string(num_words) + " words");
            }
            throw BaseError("Cannot place debug information at offset " + std::to_string(offset) +
                            ": it falls inside an instruction");
        }
        if (!at_instruction) {
            while (next < instructions.size()) {
                merged.push_back(std::move(instructions[next++]));
            }
        }
        merged.push_back(Make<InstrDebugInfo>(text));
    }
    for (; next < instructions.size(); ++next) {
        merged.push_back(std::move(instructions[next]));
    }
    instructions = std::move(merged);

    FixUp();
}

void Program::FromBinaryFile(std::string const& file_name)
{
    Binary binary;
    binary.FromFile(file_name);
    FromBinary(binary);
}

void Program::FromAsm(std::string const& file_name)
{
    Clear();
    // No comment marker: ";;" lines are debug information and must reach the instruction reader.
    SimpleTextFileParser parser(file_name, "Epoch Controller assembly file", "");
    while (parser.NextLine()) {
        InstrHandle instr(InstrBase::FromAsm(parser));
        if (!instr) {
            parser.ThrowError("Cannot decode instruction");
        }
        Append(std::move(instr));
    }
    FixUp();
}

namespace {

// Appends the listing lines of one entry.
void AppendEntryLines(std::string& out, InstrBase const& instr, std::string const& prefix, bool with_offsets,
                      unsigned offset)
{
    AppendListingLines(out, prefix, with_offsets, offset,
                       [&instr](std::string& text) { instr.AppendAsm(text); });
}

}  // namespace

std::string Program::ToAsm(std::string const& prefix, bool with_offsets) const
{
    std::string result;
    unsigned offset = 0;
    for (auto const& instr : instructions) {
        AppendEntryLines(result, *instr, prefix, with_offsets, offset);
        offset += instr->GetSize();
    }
    return result;
}

// The text goes out in blocks of about 64 KiB from one reused buffer, so writing a listing costs
// no more memory than a block, whatever the program's length.
void Program::ToAsmFile(std::string const& file_name) const
{
    FILE* const file = std::fopen(file_name.c_str(), "w");
    if (file == nullptr) {
        throw BaseError("Cannot open file '" + file_name + "'");
    }
    constexpr std::size_t kBlockBytes = std::size_t{1} << 16;
    std::string block;
    block.reserve(kBlockBytes + 256);
    bool written = true;
    auto const write_block = [&] {
        written = written && std::fwrite(block.data(), 1, block.size(), file) == block.size();
        block.clear();
    };
    std::string const no_prefix;
    for (auto const& instr : instructions) {
        AppendEntryLines(block, *instr, no_prefix, false, 0);
        if (block.size() >= kBlockBytes) {
            write_block();
        }
    }
    write_block();
    // Buffered bytes reach the file only when it is closed, so a full disk shows up here too.
    bool const closed = std::fclose(file) == 0;
    if (!written || !closed) {
        throw BaseError("Cannot write to file '" + file_name + "'");
    }
}

}  // namespace EpochController
