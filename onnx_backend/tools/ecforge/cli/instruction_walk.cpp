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

// A record walk forgets the store's values and symbols once it holds more than these, so that its
// memory stays flat while a symbol used over and over is interned once per block.
constexpr std::size_t kStoreValues = 4096;
constexpr std::size_t kStoreSymbols = 64;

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

void TrimRecordStore(EpochController::RecordStore& store)
{
    if (store.values.size() > kStoreValues || store.symbols.Size() > kStoreSymbols) {
        store.Clear();
    }
}

void VisitRecords(Binary const& binary, EpochController::RecordStore& store, RecordVisitor const& visit)
{
    Binary::DebugInfo const& debug = binary.GetDebugInfo();
    unsigned const num_words = static_cast<unsigned>(binary.GetProgram().size());
    auto next_text = debug.begin();
    EpochController::InstrRecord record;
    RecordEntry text_entry;
    RecordEntry const instr_entry{nullptr, &record, &store};
    unsigned pos = 0;
    while (pos < num_words) {
        unsigned const start = pos;
        if (next_text != debug.end() && next_text->first == start) {
            text_entry.debug_text = &next_text->second;
            if (!visit(text_entry, start)) {
                return;
            }
            ++next_text;
        }
        TrimRecordStore(store);
        if (!EpochController::DecodeRecord(binary, pos, record, store)) {
            throw BaseError("Cannot decode instruction at offset " + std::to_string(pos));
        }
        if (!visit(instr_entry, start)) {
            return;
        }
    }
    if (next_text != debug.end()) {
        text_entry.debug_text = &next_text->second;
        visit(text_entry, num_words);
    }
}

}  // namespace EcforgeCli
