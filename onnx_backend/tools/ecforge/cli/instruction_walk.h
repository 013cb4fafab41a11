// The entries of an EC program walked straight from the words of its image, one decoded instruction at a
// time, so that no command holds one object per instruction of a program it only reads through once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "binary.h"
#include "instruction_codec.h"
#include "instructions.h"

namespace EcforgeCli {

// Receives one entry and the word offset it starts at; returns false to end the walk there.
using EntryVisitor = std::function<bool(EpochController::InstrBase const& entry, uint32_t offset)>;

// One entry of a record walk: a debug text, or an instruction as a record whose lists and symbols
// are in `store`. Valid during the visitor's call only.
struct RecordEntry {
    std::string const* debug_text = nullptr;  // the text of a debug entry, else null
    EpochController::InstrRecord const* record = nullptr;
    EpochController::RecordStore const* store = nullptr;

    bool IsDebugInfo() const { return debug_text != nullptr; }
    // Returns the program words of the entry: none for a debug text.
    uint32_t Words() const { return IsDebugInfo() ? 0u : static_cast<uint32_t>(record->Words()); }
};

// Receives one record entry and the word offset it starts at; returns false to end the walk there.
using RecordVisitor = std::function<bool(RecordEntry const& entry, uint32_t offset)>;

// Decodes every instruction of `binary` and places its debug texts, throwing the BaseError that
// Program::FromBinary throws on the same image (the first instruction that does not decode, else the
// first debug text that does not fall on an instruction start or on the program's end).
void CheckEntries(EpochController::Binary const& binary);

// Calls `visit` with the entries of `binary` in the order of Program::FromBinary: each debug text in
// front of the instruction it is attached to (the one at the program's end last), each instruction
// decoded and dropped after the call. `binary` must have passed CheckEntries.
void VisitEntries(EpochController::Binary const& binary, EntryVisitor const& visit);

// Clears `store` once it has grown past a small block of values or symbols; called before a record
// is put in it, so that a walk's memory stays flat while a symbol used over and over is interned
// once per block.
void TrimRecordStore(EpochController::RecordStore& store);

// Calls `visit` with the entries of `binary` in the order of VisitEntries, each instruction decoded
// into one record whose values go to `store` (trimmed before each one). `binary` must have passed
// CheckEntries.
void VisitRecords(EpochController::Binary const& binary, EpochController::RecordStore& store,
                  RecordVisitor const& visit);

}  // namespace EcforgeCli
