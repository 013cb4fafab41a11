// Checked downcasts of instructions: the opcode must be one whose class, in instruction_set.def, is
// the target class or derives from it.
#pragma once

#include <type_traits>

#include "fatal_report.h"
#include "instructions.h"

namespace EpochController {

// Tells whether the instructions of `opcode` are of class `Instr` or of a class derived from it.
template <class Instr>
constexpr bool IsOpcodeOf(InstrBase::Opcode opcode)
{
    switch (opcode) {
#define EC_INSTRUCTION(code, enumerator, mnemonic, Class, ...) \
    case InstrBase::enumerator:                                \
        return std::is_base_of_v<Instr, Class>;
#include "instruction_set.def"
#undef EC_INSTRUCTION
    case InstrBase::OP_DEBUG_INFO:
        return std::is_base_of_v<Instr, InstrDebugInfo>;
    default:
        return false;
    }
}

// Returns `instr` as an `Instr`, after an opcode test of the caller; an instruction of another
// class is a fatal report.
template <class Instr>
Instr const& InstrCast(InstrBase const& instr)
{
    FATAL_IF(!IsOpcodeOf<Instr>(instr.GetOpcode()));
    return static_cast<Instr const&>(instr);
}

}  // namespace EpochController
