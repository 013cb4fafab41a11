// Register-level listings: each instruction followed by a comment that names, from the register
// map, what it touches. The comment is a convention of the ecforge tool, which drops it again when
// it reads assembly text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instruction_walk.h"
#include "instructions.h"
#include "program.h"

namespace EcforgeCli {

// Returns the notes on `instr`: "STRENG0.LIMITADDR = 0x700003ff", one per register a burst writes;
// nothing for an instruction that touches no register.
std::vector<std::string> RegisterNotes(EpochController::InstrBase const& instr);

// Returns the name of a register word: "STRENG0.CTRL", or "unit 31 register 500 (not in the
// register map)".
std::string RegisterWordName(unsigned ip_id, unsigned reg_id);

// Returns the non-zero fields of `value` written whole to a register word: "DIR=STR2BUS SIZE0=8"
// (and "reserved=0x20" for bits no field defines); empty for a zero value, a register outside the
// map or one without fields.
std::string FieldsNote(unsigned ip_id, unsigned reg_id, uint32_t value);

// Returns the assembly of `program`, as Program::ToAsm gives it, with the notes of each instruction
// after it ("  ; note"), further notes on lines of their own.
std::string AnnotatedAsm(EpochController::Program const& program, bool with_offsets);
// Appends the lines AnnotatedAsm gives one entry that starts at the word offset `offset`.
void AppendAnnotatedEntry(std::string& out, EpochController::InstrBase const& instr, uint32_t offset,
                          bool with_offsets);
// The same for an entry of a record walk.
void AppendAnnotatedRecord(std::string& out, RecordEntry const& entry, uint32_t offset, bool with_offsets);

// Returns `line` with its notes appended, aligned for reading.
std::string AppendNotes(std::string const& line, std::vector<std::string> const& notes);

// Returns assembly text without the notes: on every line that is not debug information (";;"), a
// ";" and everything after it are removed, so the library reads the instruction alone.
std::string DropNotes(std::string const& text);

}  // namespace EcforgeCli
