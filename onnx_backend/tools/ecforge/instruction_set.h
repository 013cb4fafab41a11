// The EC instruction set as data: the fields of the program words, the operands of each instruction
// and one descriptor per opcode, expanded from instruction_set.def.
#pragma once

#include <cstddef>
#include <cstdint>

#include "instructions.h"

namespace EpochController {

// A field of a program word: `width` bits from bit `shift` on.
struct WordField {
    unsigned shift;
    unsigned width;

    // Returns the largest value the field holds.
    constexpr uint32_t Max() const { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u; }
    // Returns 2^width, the first value the field cannot hold.
    constexpr uint64_t Limit() const { return uint64_t{1} << width; }
    // Returns the bits of the word that the field occupies.
    constexpr uint32_t Mask() const { return Max() << shift; }
    // Returns the field's value in `word`.
    constexpr uint32_t Get(uint32_t word) const { return (word >> shift) & Max(); }
    // Returns `value` in place; bits beyond the width are dropped, so encoders check them first.
    constexpr uint32_t Put(uint32_t value) const { return (value & Max()) << shift; }
};

// Every instruction's first word holds its opcode in bits 4..0.
inline constexpr WordField kOpcodeField{0, 5};
// A word that holds one 32-bit quantity.
inline constexpr WordField kWholeWord{0, 32};

// How an operand is written in the assembly text.
enum class OperandForm {
    kDecimal,    // a number, printed in decimal
    kHex,        // a number, printed in hexadecimal after "0x"
    kValue,      // a relocatable value, alone in its word
    kValueList,  // relocatable values up to the end of the line, one word each after the first
                 // word, whose field counts them
    kRangeLsb,   // "[" LSB of an optional bit range; no range means the whole register
    kRangeMsb,   // ":" MSB "]" of that range, from LSB on, printed when it differs from LSB
    kFieldLsb,   // "[" LSB of the bit range of writefield, always printed
    kFieldMsb,   // ":" MSB "]" of that range; the field holds MSB - LSB
};

// One operand of an instruction.
struct Operand {
    char const* name;  // its name in the messages of the text reader
    unsigned word;     // index of the instruction word that holds it
    WordField field;
    OperandForm form;
};

namespace Operands {

// First word of a register access (write, burstwrite, burstwriteinc, poll, load, loadclr, store):
//   31..26 ip_id | 25..16 reg_id | 15..5 bit range or burst count | 4..0 opcode
// Bit range, in the first word of a register access (bit 15 clear) or of mod and modclr:
//   14..10 msb | 9..5 lsb
inline constexpr Operand kIpId{"IP id", 0, {26, 6}, OperandForm::kDecimal};
inline constexpr Operand kRegId{"register id", 0, {16, 10}, OperandForm::kDecimal};
inline constexpr Operand kLsb{"LSB", 0, {5, 5}, OperandForm::kRangeLsb};
inline constexpr Operand kMsb{"MSB", 0, {10, 5}, OperandForm::kRangeMsb};
inline constexpr Operand kBurstValues{"value", 0, {5, 11}, OperandForm::kValueList};
// write, mod, modclr: word 1 = value. poll: word 1 = interval_cycles, word 2 = value.
inline constexpr Operand kValue{"value", 1, kWholeWord, OperandForm::kValue};
inline constexpr Operand kPollInterval{"interval cycles", 1, kWholeWord, OperandForm::kDecimal};
inline constexpr Operand kPollValue{"value", 2, kWholeWord, OperandForm::kValue};

// writefield word:
//   31..26 ip_id | 25..21 reg_id | 20..13 value | 12..10 width - 1 | 9..5 lsb | 4..0 opcode
inline constexpr Operand kFieldIpId{"IP id", 0, {26, 6}, OperandForm::kDecimal};
inline constexpr Operand kFieldRegId{"register id", 0, {21, 5}, OperandForm::kDecimal};
inline constexpr Operand kFieldLsb{"LSB", 0, {5, 5}, OperandForm::kFieldLsb};
inline constexpr Operand kFieldMsb{"MSB", 0, {10, 3}, OperandForm::kFieldMsb};
inline constexpr Operand kFieldValue{"value", 0, {13, 8}, OperandForm::kHex};

// wfi and wft word: 31..9 timeout | 8..5 irq_id or trigger_id | 4..0 opcode; wft: word 1 = events.
inline constexpr Operand kIrqId{"irq_id", 0, {5, 4}, OperandForm::kDecimal};
inline constexpr Operand kTriggerId{"trigger_id", 0, {5, 4}, OperandForm::kDecimal};
inline constexpr Operand kTimeout{"timeout", 0, {9, 23}, OperandForm::kDecimal};
inline constexpr Operand kEvents{"events", 1, kWholeWord, OperandForm::kHex};

// Label word (irq, irqna, label, restart, stop): 31..5 label | 4..0 opcode.
inline constexpr Operand kLabel{"label", 0, {5, 27}, OperandForm::kHex};

}  // namespace Operands

// Operands of each kind of instruction, in text order.
inline constexpr Operand kWriteOperands[] = {Operands::kIpId, Operands::kRegId, Operands::kLsb,
                                             Operands::kMsb, Operands::kValue};
inline constexpr Operand kWriteFieldOperands[] = {Operands::kFieldIpId, Operands::kFieldRegId,
                                                  Operands::kFieldLsb, Operands::kFieldMsb,
                                                  Operands::kFieldValue};
inline constexpr Operand kBurstOperands[] = {Operands::kIpId, Operands::kRegId, Operands::kBurstValues};
inline constexpr Operand kPollOperands[] = {Operands::kIpId, Operands::kRegId,     Operands::kLsb,
                                            Operands::kMsb,  Operands::kPollValue, Operands::kPollInterval};
inline constexpr Operand kRangeAccessOperands[] = {Operands::kIpId, Operands::kRegId, Operands::kLsb,
                                                   Operands::kMsb};
inline constexpr Operand kModOperands[] = {Operands::kLsb, Operands::kMsb, Operands::kValue};
inline constexpr Operand kWfiOperands[] = {Operands::kIrqId, Operands::kTimeout};
inline constexpr Operand kWftOperands[] = {Operands::kTriggerId, Operands::kEvents, Operands::kTimeout};
inline constexpr Operand kLabelOperands[] = {Operands::kLabel};

// The operands of one instruction, in text order.
class OperandList {
  public:
    template <std::size_t N>
    constexpr OperandList(Operand const (&operands)[N]) : first(operands), count(N)
    {
    }

    constexpr Operand const* begin() const { return first; }
    constexpr Operand const* end() const { return first + count; }
    constexpr std::size_t size() const { return count; }
    constexpr Operand const& operator[](std::size_t index) const { return first[index]; }

  private:
    Operand const* first;
    std::size_t count;
};

// What an instruction does to the registers, as the host interpreter models it.
enum class Effect {
    kWriteBits,           // writes its value into bits lsb..msb of its register
    kWriteField,          // writes a small constant into a field of a low register
    kWriteSameRegister,   // writes each value into its register
    kWriteNextRegisters,  // writes value k into register reg_id + k
    kPoll,                // waits for bits of a register to hold a value
    kWait,                // waits for an interrupt or a trigger
    kMarker,              // marks a point of the program (labels, interrupts to the host)
    kStop,                // ends the program
    kDeviceOnly,          // interpreted by the device only
};

// One opcode of the instruction set.
struct InstrInfo {
    InstrBase::Opcode opcode;
    char const* mnemonic;
    unsigned words;  // program words, without the values of a burst
    OperandList operands;
    Effect effect;
};

// Every opcode with an instruction, in ascending order of code.
inline constexpr InstrInfo kInstructionSet[] = {
#define EC_INSTRUCTION(code, enumerator, mnemonic, Class, words, operands, effect) \
    {InstrBase::enumerator, mnemonic, words, operands, Effect::effect},
#include "instruction_set.def"
#undef EC_INSTRUCTION
};

// Returns the row of `opcode`, or null when it has none (unassigned codes, debug information).
constexpr InstrInfo const* FindInstruction(InstrBase::Opcode opcode)
{
    for (InstrInfo const& info : kInstructionSet) {
        if (info.opcode == opcode) {
            return &info;
        }
    }
    return nullptr;
}

// Returns the program words of an instruction of `opcode` without burst values, 0 when it has no row.
constexpr uint16_t InstructionWords(InstrBase::Opcode opcode)
{
    InstrInfo const* const info = FindInstruction(opcode);
    return info != nullptr ? static_cast<uint16_t>(info->words) : 0;
}

// Tells whether the instructions of `info` name a unit register: one of their operands holds an IP id.
constexpr bool AddressesUnitRegister(InstrInfo const& info)
{
    for (Operand const& operand : info.operands) {
        if (operand.word == Operands::kIpId.word && operand.field.shift == Operands::kIpId.field.shift &&
            operand.field.width == Operands::kIpId.field.width) {
            return true;
        }
    }
    return false;
}

namespace InstructionSetChecks {

// Codes ascend, so that a mnemonic lookup tries them in increasing order, and fit the opcode field.
constexpr bool CodesAscendWithinTheOpcodeField()
{
    int32_t previous = -1;
    for (InstrInfo const& info : kInstructionSet) {
        if (info.opcode <= previous || static_cast<uint32_t>(info.opcode) > kOpcodeField.Max()) {
            return false;
        }
        previous = info.opcode;
    }
    return true;
}

// Every operand lies in a word of its instruction, inside 32 bits, and clear of the opcode and of
// the other operands of that word.
constexpr bool OperandsHaveTheirOwnBits()
{
    for (InstrInfo const& info : kInstructionSet) {
        uint32_t used[4] = {kOpcodeField.Mask(), 0, 0, 0};
        if (info.words == 0 || info.words > 4) {
            return false;
        }
        for (Operand const& operand : info.operands) {
            WordField const field = operand.field;
            if (operand.word >= info.words || field.width == 0 || field.shift + field.width > 32 ||
                (used[operand.word] & field.Mask()) != 0) {
                return false;
            }
            used[operand.word] |= field.Mask();
        }
    }
    return true;
}

static_assert(CodesAscendWithinTheOpcodeField(), "instruction_set.def: codes must ascend from 0 to 31");
static_assert(OperandsHaveTheirOwnBits(), "instruction_set.def: operand fields overlap or leave their words");

}  // namespace InstructionSetChecks

}  // namespace EpochController
