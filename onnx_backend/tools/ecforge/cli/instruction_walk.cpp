// Walk of the entries of an EC image: each instruction decoded where it starts, used and dropped.
#include "instruction_walk.h"

#include <memory>
#include <string>

#include "error_core.h"

namespace EcforgeCli {

namespace {

using EpochController::Binary;
using EpochController::InstrBase;

// Decodes the instruction at `pos` and moves `pos` past it.
std::unique_ptr<InstrBase> DecodeAt(Binary const& binary, unsigned& pos)
{
    std::unique_ptr<InstrBase> instr(InstrBase::FromBinary(binary, pos));
    if (!instr) {
        throw BaseError("Cannot decode instruction at offset " + std::to_string(pos));
    }
    return instr;
}

}  // namespace

void CheckEntries(Binary const& binary)
{
    Binary::DebugInfo const& debug = binary.GetDebugInfo();
    unsigned const num_words = static_cast<unsigned>(binary.GetProgram().size());
    auto next_text = debug.begin();
    // A text before the next instruction start that fell on no start: reported once every instruction
    // decoded, as decoding errors come first.
    bool misplaced = false;
    unsigned misplaced_offset = 0;
    unsigned pos = 0;
    while (pos < num_words) {
        unsigned const start = pos;
        DecodeAt(binary, pos);
        for (; next_text != debug.end() && next_text->first <= start; ++next_text) {
            if (next_text->first != start && !misplaced) {
                misplaced = true;
                misplaced_offset = next_text->first;
            }
        }
    }
    for (; next_text != debug.end() && !misplaced; ++next_text) {
        if (next_text->first != num_words) {
            misplaced = true;
            misplaced_offset = next_text->first;
        }
    }
    if (!misplaced) {
        return;
    }
    if (misplaced_offset > num_words) {
        throw BaseError("Cannot place debug information at offset " + std::to_string(misplaced_offset) +
                        ": the program has only " + std::to_string(num_words) + " words");
    }
    throw BaseError("Cannot place debug information at offset " + std::to_string(misplaced_offset) +
                    ": it falls inside an instruction");
}

void VisitEntries(Binary const& binary, EntryVisitor const& visit)
{
    Binary::DebugInfo const& debug = binary.GetDebugInfo();
    unsigned const num_words = static_cast<unsigned>(binary.GetProgram().size());
    auto next_text = debug.begin();
    unsigned pos = 0;
    while (pos < num_words) {
        unsigned const start = pos;
        if (next_text != debug.end() && next_text->first == start) {
            if (!visit(EpochController::InstrDebugInfo(next_text->second), start)) {
                return;
            }
            ++next_text;
        }
        std::unique_ptr<InstrBase> const instr = DecodeAt(binary, pos);
        if (!visit(*instr, start)) {
            return;
        }
    }
    if (next_text != debug.end()) {
        visit(EpochController::InstrDebugInfo(next_text->second), num_words);
    }
}

}  // namespace EcforgeCli
