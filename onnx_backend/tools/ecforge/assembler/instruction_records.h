// How the instruction classes use the codec: each class fills a record with its fields and builds
// itself from one (instruction_records.cpp); words and text come from the codec alone.
#pragma once

#include <string>

#include "instruction_codec.h"
#include "instructions.h"

namespace EpochController::Records {

// A store for one conversion at a time, emptied of values on each call (its symbols are kept, the
// same few names coming back again and again, until there are many).
RecordStore& Scratch();

// Appends the words of `instr`.
void Encode(InstrBase const& instr, Binary& binary);
// Appends the assembly line of `instr`.
void Print(InstrBase const& instr, std::string& out);

// Decodes the words at `pos` as an instruction of `opcode` of class `Instr`.
template <class Instr>
Instr* Decode(Binary const& binary, unsigned& pos, InstrBase::Opcode opcode)
{
    RecordStore& store = Scratch();
    InstrRecord record;
    DecodeRecordAs(*FindInstruction(opcode), binary, pos, record, store);
    return Instr::FromRecord(record, store);
}

// Reads the operands of an instruction of `opcode` of class `Instr`.
template <class Instr>
Instr* Parse(SimpleTextParser& parser, InstrBase::Opcode opcode)
{
    RecordStore& store = Scratch();
    InstrRecord record;
    ParseRecordOperands(parser, *FindInstruction(opcode), record, store);
    return Instr::FromRecord(record, store);
}

}  // namespace EpochController::Records
