// The EC instruction set as data: the fields of the program words, the operands of each instruction
// and one descriptor per opcode, expanded from instruction_set.def.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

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

// Every instruction's first word holds its opcode in its lowest bits.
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

// The instruction field an operand holds; each operand of a row names a different one.
enum class Member : uint8_t {
    kIpId,
    kRegId,
    kLsb,
    kMsb,
    kValue,
    kValues,
    kIntervalCycles,
    kIrqId,
    kTriggerId,
    kTimeout,
    kEvents,
    kLabel,
};
inline constexpr std::size_t kMemberCount = static_cast<std::size_t>(Member::kLabel) + 1;

// Returns the name of `member` as the instruction classes call the field (and the fatal reports quote it).
constexpr char const* MemberName(Member member)
{
    constexpr char const* kNames[kMemberCount] = {
        "ip_id",           "reg_id", "lsb",        "msb",     "value",  "values",
        "interval_cycles", "irq_id", "trigger_id", "timeout", "events", "label"};
    return kNames[static_cast<std::size_t>(member)];
}

// One operand of an instruction.
struct Operand {
    char const* name;  // its name in the messages of the text reader
    Member member;     // the instruction field it holds
    unsigned word;     // index of the instruction word that holds it
    WordField field;
    OperandForm form;
};

namespace Operands {

// The fields of the program words: the width of each is written here and nowhere else.
inline constexpr Operand kIpId{"IP id", Member::kIpId, 0, {26, 6}, OperandForm::kDecimal};
inline constexpr Operand kRegId{"register id", Member::kRegId, 0, {16, 10}, OperandForm::kDecimal};
inline constexpr Operand kLsb{"LSB", Member::kLsb, 0, {5, 5}, OperandForm::kRangeLsb};
inline constexpr Operand kMsb{"MSB", Member::kMsb, 0, {10, 5}, OperandForm::kRangeMsb};
inline constexpr Operand kBurstValues{"value", Member::kValues, 0, {5, 11}, OperandForm::kValueList};
inline constexpr Operand kValue{"value", Member::kValue, 1, kWholeWord, OperandForm::kValue};
inline constexpr Operand kPollInterval{"interval cycles", Member::kIntervalCycles, 1, kWholeWord,
                                       OperandForm::kDecimal};
inline constexpr Operand kPollValue{"value", Member::kValue, 2, kWholeWord, OperandForm::kValue};

// writefield packs everything into one word; its MSB operand holds MSB - LSB, the width less one.
inline constexpr Operand kFieldIpId = kIpId;
inline constexpr Operand kFieldRegId{"register id", Member::kRegId, 0, {21, 5}, OperandForm::kDecimal};
inline constexpr Operand kFieldLsb{kLsb.name, Member::kLsb, 0, kLsb.field, OperandForm::kFieldLsb};
inline constexpr Operand kFieldMsb{"MSB", Member::kMsb, 0, {10, 3}, OperandForm::kFieldMsb};
inline constexpr Operand kFieldValue{"value", Member::kValue, 0, {13, 8}, OperandForm::kHex};

inline constexpr Operand kIrqId{"irq_id", Member::kIrqId, 0, {5, 4}, OperandForm::kDecimal};
inline constexpr Operand kTriggerId{"trigger_id", Member::kTriggerId, 0, kIrqId.field, OperandForm::kDecimal};
inline constexpr Operand kTimeout{"timeout", Member::kTimeout, 0, {9, 23}, OperandForm::kDecimal};
inline constexpr Operand kEvents{"events", Member::kEvents, 1, kWholeWord, OperandForm::kHex};

inline constexpr Operand kLabel{"label", Member::kLabel, 0, {5, 27}, OperandForm::kHex};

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

// The most operands a row has.
constexpr std::size_t MaxOperands()
{
    std::size_t most = 0;
    for (InstrInfo const& info : kInstructionSet) {
        most = info.operands.size() > most ? info.operands.size() : most;
    }
    return most;
}
inline constexpr std::size_t kMaxOperands = MaxOperands();
// The most words a row has before the values of a list.
inline constexpr unsigned kMaxRowWords = 4;

// The index in kInstructionSet of the row of every code of the opcode field, -1 for none.
constexpr std::array<int8_t, kOpcodeField.Limit()> RowIndex()
{
    std::array<int8_t, kOpcodeField.Limit()> rows{};
    for (int8_t& row : rows) {
        row = -1;
    }
    for (std::size_t row = 0; row < std::size(kInstructionSet); ++row) {
        rows[static_cast<std::size_t>(kInstructionSet[row].opcode)] = static_cast<int8_t>(row);
    }
    return rows;
}
inline constexpr std::array<int8_t, kOpcodeField.Limit()> kRowIndex = RowIndex();

// Returns the row of `opcode`, or null when it has none (unassigned codes, debug information).
constexpr InstrInfo const* FindInstruction(InstrBase::Opcode opcode)
{
    if (opcode < 0 || static_cast<uint64_t>(opcode) >= kRowIndex.size()) {
        return nullptr;
    }
    int const row = kRowIndex[static_cast<std::size_t>(opcode)];
    return row >= 0 ? &kInstructionSet[row] : nullptr;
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
        if (operand.member == Member::kIpId) {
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
        uint32_t used[kMaxRowWords] = {kOpcodeField.Mask()};
        if (info.words == 0 || info.words > kMaxRowWords) {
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

// The codec reads a range as LSB then MSB, fills one word list per row at most, and finds an
// operand by the field it holds.
constexpr bool OperandsAreWellFormed()
{
    for (InstrInfo const& info : kInstructionSet) {
        OperandList const& operands = info.operands;
        unsigned lists = 0;
        for (std::size_t k = 0; k < operands.size(); ++k) {
            OperandForm const form = operands[k].form;
            bool const lsb = form == OperandForm::kRangeLsb || form == OperandForm::kFieldLsb;
            bool const msb = form == OperandForm::kRangeMsb || form == OperandForm::kFieldMsb;
            OperandForm const paired =
                form == OperandForm::kRangeLsb ? OperandForm::kRangeMsb : OperandForm::kFieldMsb;
            if ((lsb && (k + 1 >= operands.size() || operands[k + 1].form != paired)) ||
                (msb && (k == 0 || operands[k - 1].member != Member::kLsb))) {
                return false;
            }
            lists += form == OperandForm::kValueList ? 1 : 0;
            for (std::size_t j = 0; j < k; ++j) {
                if (operands[j].member == operands[k].member) {
                    return false;
                }
            }
        }
        if (lists > 1) {
            return false;
        }
    }
    return true;
}

static_assert(CodesAscendWithinTheOpcodeField(),
              "instruction_set.def: codes must ascend within the opcode field");
static_assert(OperandsHaveTheirOwnBits(), "instruction_set.def: operand fields overlap or leave their words");
static_assert(OperandsAreWellFormed(),
              "instruction_set.def: a range is LSB then MSB, one list per row, each field once per row");

}  // namespace InstructionSetChecks

}  // namespace EpochController
