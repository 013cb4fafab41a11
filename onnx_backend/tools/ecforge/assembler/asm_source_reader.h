// Reader of EC assembly text held in memory, which remembers the source line of every instruction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "program.h"

namespace EpochController {

// A program read from assembly text, with the line each instruction came from.
struct AsmSource {
    Program program;
    // (word offset, zero-based line) of every instruction, in ascending offset order.
    std::vector<std::pair<uint32_t, unsigned>> lines;

    // Returns the zero-based line of the instruction that starts at `word_offset`, or -1 when no
    // instruction starts there.
    long LineOf(uint32_t word_offset) const;
};

// Reads the assembly text `text` of the file `file_name` by the rules of Program::FromAsm: lines end
// at "\n", "\r\n" or "\r", blank lines are skipped, ";;" lines are debug information. Every error,
// the operand errors of the instruction readers included, is a BaseError that carries `file_name`,
// the line and the column.
AsmSource ReadAsmSource(std::string const& text, std::string const& file_name);

// Reads the significant line `line` (not blank, trailing whitespace removed), the zero-based line
// `line_number` of `file_name`, into its entry as ReadAsmSource does, with the same errors.
std::unique_ptr<InstrBase> ReadAsmLine(std::string const& line, std::string const& file_name,
                                       unsigned line_number);

}  // namespace EpochController
