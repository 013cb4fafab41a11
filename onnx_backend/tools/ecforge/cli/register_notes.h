// Register-level listings: each instruction followed by a comment that names, from the register
// map, what it touches. The comment is a convention of the ecforge tool, which drops it again when
// it reads assembly text.
#pragma once

#include <string>
#include <vector>

#include "instructions.h"
#include "program.h"

namespace EcforgeCli {

// Returns the notes on `instr`: "STRENG0.LIMITADDR = 0x700003ff", one per register a burst writes;
// nothing for an instruction that touches no register.
std::vector<std::string> RegisterNotes(EpochController::InstrBase const& instr);

// Returns the assembly of `program`, as Program::ToAsm gives it, with the notes of each instruction
// after it ("  ; note"), further notes on lines of their own.
std::string AnnotatedAsm(EpochController::Program const& program, bool with_offsets);

// Returns `line` with its notes appended, aligned for reading.
std::string AppendNotes(std::string const& line, std::vector<std::string> const& notes);

// Returns assembly text without the notes: on every line that is not debug information (";;"), a
// ";" and everything after it are removed, so the library reads the instruction alone.
std::string DropNotes(std::string const& text);

}  // namespace EcforgeCli
