// The entries of an EC program walked straight from the words of its image, one decoded instruction at a
// time, so that no command holds one object per instruction of a program it only reads through once.
#pragma once

#include <cstdint>
#include <functional>

#include "binary.h"
#include "instructions.h"

namespace EcforgeCli {

// Receives one entry and the word offset it starts at; returns false to end the walk there.
using EntryVisitor = std::function<bool(EpochController::InstrBase const& entry, uint32_t offset)>;

// Decodes every instruction of `binary` and places its debug texts, throwing the BaseError that
// Program::FromBinary throws on the same image (the first instruction that does not decode, else the
// first debug text that does not fall on an instruction start or on the program's end).
void CheckEntries(EpochController::Binary const& binary);

// Calls `visit` with the entries of `binary` in the order of Program::FromBinary: each debug text in
// front of the instruction it is attached to (the one at the program's end last), each instruction
// decoded and dropped after the call. `binary` must have passed CheckEntries.
void VisitEntries(EpochController::Binary const& binary, EntryVisitor const& visit);

}  // namespace EcforgeCli
