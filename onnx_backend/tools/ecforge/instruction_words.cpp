// Encoding of the EC instructions into 32-bit program words (ToBinary) and decoding back (FromBinary).
// The layout of every word is that of the operand fields in instruction_set.h.
#include <string>

#include "binary.h"
#include "error_core.h"
#include "fatal_report.h"
#include "instruction_set.h"
#include "instructions.h"

namespace EpochController {

namespace {

using namespace Operands;

// ---- Decoding guards ---------------------------------------------------------------------------

std::string AtOffset(unsigned pos)
{
    return "Cannot decode instruction at offset " + std::to_string(pos) + ": ";
}

// Words left in the program from `pos` on.
std::size_t WordsLeft(Binary const& binary, unsigned pos)
{
    std::size_t const size = binary.GetProgram().size();
    return pos < size ? size - pos : 0;
}

// Refuses an instruction of `count` words at `pos` that does not fit in the program.
void RequireWords(Binary const& binary, unsigned pos, std::size_t count)
{
    std::size_t const left = WordsLeft(binary, pos);
    if (left < count) {
        throw BaseError(AtOffset(pos) + "the program ends after " + std::to_string(left) + " of its " +
                        std::to_string(count) + " words");
    }
}

// Refuses a range word whose MSB field lies below its LSB field: no LsbMsb holds such a range.
void RequireOrderedRange(LsbMsb const& range, unsigned pos)
{
    if (range.GetMsb() < range.GetLsb()) {
        throw BaseError(AtOffset(pos) + "MSB " + std::to_string(range.GetMsb()) + " is below LSB " +
                        std::to_string(range.GetLsb()));
    }
}

uint8_t OpcodeByte(InstrBase::Opcode opcode)
{
    return static_cast<uint8_t>(opcode);
}

}  // namespace

// ---- Bit range ---------------------------------------------------------------------------------

// A check quotes its mask in the fatal report as written; the assert above it ties that mask to
// the word fields of instruction_set.h.
uint32_t LsbMsb::ToBinary(uint32_t word) const
{
    static_assert(kLsb.field.Max() == 0x1f);
    FATAL_IF((lsb & 0x1f) != lsb);
    static_assert(kMsb.field.Max() == 0x1f);
    FATAL_IF((msb & 0x1f) != msb);
    static_assert((kLsb.field.Mask() | kMsb.field.Mask()) == (0x3ff << 5));
    FATAL_IF((word & (0x3ff << 5)) != 0);
    return word | kLsb.field.Put(lsb) | kMsb.field.Put(msb);
}

// Built without the constructor so that the decoders can report msb < lsb as bad input.
LsbMsb* LsbMsb::FromBinary(uint32_t word)
{
    LsbMsb* range = new LsbMsb(0, 0);
    range->lsb = static_cast<uint8_t>(kLsb.field.Get(word));
    range->msb = static_cast<uint8_t>(kMsb.field.Get(word));
    return range;
}

// ---- Relocatable value -------------------------------------------------------------------------

// One word holding the value unchanged; a relocatable value also lists that word's position
// under its symbol in the relocation table.
void RelocValue::ToBinary(Binary& binary) const
{
    uint32_t const position = binary.AddWord(value);
    if (!reloc_id.empty()) {
        binary.AddReloc(reloc_id, position);
    }
}

RelocValue* RelocValue::FromBinary(Binary const& binary, unsigned& pos)
{
    FATAL_IF(binary.GetProgram().size() <= pos);
    RelocValue* value = new RelocValue(binary.GetProgram()[pos], binary.FindRelocId(pos));
    ++pos;
    return value;
}

// ---- Dispatch ----------------------------------------------------------------------------------

InstrBase* InstrBase::FromBinary(Binary const& binary, unsigned& pos)
{
    FATAL_IF(binary.GetProgram().size() <= pos);
    switch (kOpcodeField.Get(binary.GetProgram()[pos])) {
#define EC_INSTRUCTION(code, enumerator, mnemonic, Class, ...) \
    case InstrBase::enumerator:                                \
        return Class::FromBinary(binary, pos);
#include "instruction_set.def"
#undef EC_INSTRUCTION
    default:
        return nullptr;
    }
}

// ---- Debug information -------------------------------------------------------------------------

// No word: the text is attached to the position of the next instruction.
void InstrDebugInfo::ToBinary(Binary& binary) const
{
    binary.AddDebugInfo(static_cast<unsigned>(binary.GetProgram().size()), info);
}

InstrDebugInfo* InstrDebugInfo::FromBinary(Binary const& binary, unsigned& pos)
{
    auto const entry = binary.GetDebugInfo().find(pos);
    return new InstrDebugInfo(entry != binary.GetDebugInfo().end() ? entry->second : std::string());
}

// ---- Register accesses -------------------------------------------------------------------------

uint32_t InstrReadWrite::ToBinaryFirstWord(uint32_t word, uint8_t opcode) const
{
    static_assert(kOpcodeField.Max() == 0x1f);
    FATAL_IF((opcode & 0x1f) != opcode);
    static_assert(kIpId.field.Max() == 0x3f);
    FATAL_IF((ip_id & 0x3f) != ip_id);
    static_assert(kRegId.field.Max() == 0x3ff);
    FATAL_IF((reg_id & 0x3ff) != reg_id);
    static_assert((kOpcodeField.Mask() | kRegId.field.Mask() | kIpId.field.Mask()) ==
                  (0x1f | (0x3ff << 16) | (0x3fu << 26)));
    FATAL_IF((word & (0x1f | (0x3ff << 16) | (0x3f << 26))) != 0);
    return kIpId.field.Put(ip_id) | kRegId.field.Put(reg_id) | word | kOpcodeField.Put(opcode);
}

void InstrReadWrite::FromBinaryFirstWord(uint32_t word, uint8_t& ip_id, uint16_t& reg_id)
{
    ip_id = static_cast<uint8_t>(kIpId.field.Get(word));
    reg_id = static_cast<uint16_t>(kRegId.field.Get(word));
}

uint32_t InstrReadWriteLsbMsb::ToBinaryFirstWord(uint32_t word, uint8_t opcode) const
{
    return GetLsbMsb().ToBinary(InstrReadWrite::ToBinaryFirstWord(word, opcode));
}

void InstrReadWriteLsbMsb::FromBinaryFirstWord(uint32_t word, uint8_t& ip_id, uint16_t& reg_id,
                                               LsbMsb*& lsb_msb)
{
    InstrReadWrite::FromBinaryFirstWord(word, ip_id, reg_id);
    lsb_msb = LsbMsb::FromBinary(word);
}

// write, load, loadclr, store: the first word with its range (through the virtual call).
void InstrReadWriteLsbMsb::ToBinary(Binary& binary) const
{
    binary.AddWord(ToBinaryFirstWord(0, OpcodeByte(GetOpcode())));
}

// write: word 0 = first word with range, word 1 = value.
void InstrReadWriteLsbMsbValue::ToBinary(Binary& binary) const
{
    InstrReadWriteLsbMsb::ToBinary(binary);
    GetValue().ToBinary(binary);
}

// poll: word 0 = first word with range, word 1 = interval_cycles, word 2 = value.
void InstrPoll::ToBinary(Binary& binary) const
{
    binary.AddWord(InstrReadWriteLsbMsb::ToBinaryFirstWord(0, OpcodeByte(GetOpcode())));
    binary.AddWord(interval_cycles);
    GetValue().ToBinary(binary);
}

// burstwrite, burstwriteinc: word 0 = first word with the value count, then one word per value.
void InstrBurstWrite::ToBinary(Binary& binary) const
{
    static_assert(kBurstValues.field.Limit() == (1 << 11));
    FATAL_IF(values.size() >= (1 << 11));
    binary.AddWord(InstrReadWrite::ToBinaryFirstWord(
        kBurstValues.field.Put(static_cast<uint32_t>(values.size())), OpcodeByte(GetOpcode())));
    for (auto const& value : values) {
        value->ToBinary(binary);
    }
}

namespace {

// Reads unit, register and an ordered range from the first word at `pos`, after making sure
// that all words of the instruction are in the program.
void DecodeRangeAccess(Binary const& binary, unsigned pos, InstrBase::Opcode opcode, uint8_t& ip_id,
                       uint16_t& reg_id, std::unique_ptr<LsbMsb>& lsb_msb)
{
    RequireWords(binary, pos, InstructionWords(opcode));
    LsbMsb* range = nullptr;
    InstrReadWriteLsbMsb::FromBinaryFirstWord(binary.GetProgram()[pos], ip_id, reg_id, range);
    lsb_msb.reset(range);
    RequireOrderedRange(*lsb_msb, pos);
}

template <class Access>
Access* DecodeRangeOnly(Binary const& binary, unsigned& pos, InstrBase::Opcode opcode)
{
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    std::unique_ptr<LsbMsb> lsb_msb;
    DecodeRangeAccess(binary, pos, opcode, ip_id, reg_id, lsb_msb);
    pos += InstructionWords(opcode);
    return new Access(ip_id, reg_id, lsb_msb.release());
}

// An empty burst is its first word alone, so only that word is required before the count is read.
template <class Burst>
Burst* DecodeBurst(Binary const& binary, unsigned& pos, InstrBase::Opcode opcode)
{
    unsigned const first_words = InstructionWords(opcode);
    RequireWords(binary, pos, first_words);
    uint32_t const word = binary.GetProgram()[pos];
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    InstrReadWrite::FromBinaryFirstWord(word, ip_id, reg_id);
    uint32_t const count = kBurstValues.field.Get(word);
    std::size_t const left = WordsLeft(binary, pos);
    if (left < first_words + count) {
        throw BaseError(AtOffset(pos) + "the program ends after " + std::to_string(left) + " of the " +
                        std::to_string(first_words + count) + " words of a burst (count " +
                        std::to_string(count) + ")");
    }
    unsigned next = pos + first_words;
    std::vector<RelocValue const*> values;
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        values.push_back(RelocValue::FromBinary(binary, next));
    }
    pos = next;
    return new Burst(ip_id, reg_id, values);
}

}  // namespace

InstrWrite* InstrWrite::FromBinary(Binary const& binary, unsigned& pos)
{
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    std::unique_ptr<LsbMsb> lsb_msb;
    DecodeRangeAccess(binary, pos, OP_WRITE, ip_id, reg_id, lsb_msb);
    unsigned next = pos + kValue.word;
    RelocValue* value = RelocValue::FromBinary(binary, next);
    pos = next;
    return new InstrWrite(ip_id, reg_id, lsb_msb.release(), value);
}

InstrPoll* InstrPoll::FromBinary(Binary const& binary, unsigned& pos)
{
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    std::unique_ptr<LsbMsb> lsb_msb;
    DecodeRangeAccess(binary, pos, OP_POLL, ip_id, reg_id, lsb_msb);
    uint32_t const interval_cycles = kPollInterval.field.Get(binary.GetProgram()[pos + kPollInterval.word]);
    unsigned next = pos + kPollValue.word;
    RelocValue* value = RelocValue::FromBinary(binary, next);
    pos = next;
    return new InstrPoll(ip_id, reg_id, lsb_msb.release(), value, interval_cycles);
}

InstrLoad* InstrLoad::FromBinary(Binary const& binary, unsigned& pos)
{
    return DecodeRangeOnly<InstrLoad>(binary, pos, OP_LOAD);
}

InstrLoadClr* InstrLoadClr::FromBinary(Binary const& binary, unsigned& pos)
{
    return DecodeRangeOnly<InstrLoadClr>(binary, pos, OP_LOADCLR);
}

InstrStore* InstrStore::FromBinary(Binary const& binary, unsigned& pos)
{
    return DecodeRangeOnly<InstrStore>(binary, pos, OP_STORE);
}

InstrBurstWrite* InstrBurstWrite::FromBinary(Binary const& binary, unsigned& pos)
{
    return DecodeBurst<InstrBurstWrite>(binary, pos, OP_BURSTWRITE);
}

InstrBurstWriteInc* InstrBurstWriteInc::FromBinary(Binary const& binary, unsigned& pos)
{
    return DecodeBurst<InstrBurstWriteInc>(binary, pos, OP_BURSTWRITEINC);
}

// ---- writefield ----------------------------------------------------------------------------------

void InstrWriteField::ToBinary(Binary& binary) const
{
    static_assert(kFieldIpId.field.Max() == 0x3f);
    FATAL_IF((ip_id & 0x3f) != ip_id);
    static_assert(kFieldRegId.field.Max() == 0x1f);
    FATAL_IF((reg_id & 0x1f) != reg_id);
    static_assert(kFieldLsb.field.Max() == 0x1f);
    FATAL_IF((lsb & 0x1f) != lsb);
    FATAL_IF(width == 0);
    static_assert(kFieldMsb.field.Max() == 0x07);
    FATAL_IF(((width - 1) & 0x07) != (width - 1));
    binary.AddWord(kFieldIpId.field.Put(ip_id) | kFieldRegId.field.Put(reg_id) |
                   kFieldValue.field.Put(value) | kFieldMsb.field.Put(width - 1u) | kFieldLsb.field.Put(lsb) |
                   kOpcodeField.Put(OP_WRITEFIELD));
}

InstrWriteField* InstrWriteField::FromBinary(Binary const& binary, unsigned& pos)
{
    RequireWords(binary, pos, InstructionWords(OP_WRITEFIELD));
    uint32_t const word = binary.GetProgram()[pos];
    pos += InstructionWords(OP_WRITEFIELD);
    // Every word the encoder writes decodes, a field that ends past bit 31 included (the constructor
    // accepts it); `ecforge check` reports such a field.
    return new InstrWriteField(
        static_cast<uint8_t>(kFieldIpId.field.Get(word)), static_cast<uint8_t>(kFieldRegId.field.Get(word)),
        static_cast<uint8_t>(kFieldLsb.field.Get(word)), static_cast<uint8_t>(kFieldMsb.field.Get(word) + 1),
        static_cast<uint8_t>(kFieldValue.field.Get(word)));
}

// ---- mod, modclr ---------------------------------------------------------------------------------

// mod word: 31..15 zero | 14..10 msb | 9..5 lsb | 4..0 opcode; word 1 = value.
void InstrMod::ToBinary(Binary& binary) const
{
    binary.AddWord(GetLsbMsb().ToBinary(kOpcodeField.Put(OpcodeByte(GetOpcode()))));
    GetValue().ToBinary(binary);
}

namespace {

template <class Mod>
Mod* DecodeMod(Binary const& binary, unsigned& pos, InstrBase::Opcode opcode)
{
    RequireWords(binary, pos, InstructionWords(opcode));
    std::unique_ptr<LsbMsb> lsb_msb(LsbMsb::FromBinary(binary.GetProgram()[pos]));
    RequireOrderedRange(*lsb_msb, pos);
    unsigned next = pos + kValue.word;
    RelocValue* value = RelocValue::FromBinary(binary, next);
    pos = next;
    return new Mod(lsb_msb.release(), value);
}

}  // namespace

InstrMod* InstrMod::FromBinary(Binary const& binary, unsigned& pos)
{
    return DecodeMod<InstrMod>(binary, pos, OP_MOD);
}

InstrModClr* InstrModClr::FromBinary(Binary const& binary, unsigned& pos)
{
    return DecodeMod<InstrModClr>(binary, pos, OP_MODCLR);
}

// ---- wfi, wft ------------------------------------------------------------------------------------

void InstrWFI::ToBinary(Binary& binary) const
{
    static_assert(kOpcodeField.Max() == 0x1f);
    FATAL_IF((GetOpcode() & 0x1f) != GetOpcode());
    static_assert(kIrqId.field.Max() == 0xf);
    FATAL_IF((irq_id & 0xf) != irq_id);
    static_assert(kTimeout.field.Max() == 0x7fffff);
    FATAL_IF((timeout & 0x7fffff) != timeout);
    binary.AddWord(kTimeout.field.Put(timeout) | kIrqId.field.Put(irq_id) | kOpcodeField.Put(OP_WFI));
}

InstrWFI* InstrWFI::FromBinary(Binary const& binary, unsigned& pos)
{
    RequireWords(binary, pos, InstructionWords(OP_WFI));
    uint32_t const word = binary.GetProgram()[pos];
    pos += InstructionWords(OP_WFI);
    return new InstrWFI(static_cast<uint8_t>(kIrqId.field.Get(word)), kTimeout.field.Get(word));
}

void InstrWFT::ToBinary(Binary& binary) const
{
    static_assert(kTriggerId.field.Max() == 0xf);
    FATAL_IF((trigger_id & 0xf) != trigger_id);
    static_assert(kTimeout.field.Max() == 0x7fffff);
    FATAL_IF((timeout & 0x7fffff) != timeout);
    binary.AddWord(kTimeout.field.Put(timeout) | kTriggerId.field.Put(trigger_id) | kOpcodeField.Put(OP_WFT));
    binary.AddWord(kEvents.field.Put(events));
}

InstrWFT* InstrWFT::FromBinary(Binary const& binary, unsigned& pos)
{
    RequireWords(binary, pos, InstructionWords(OP_WFT));
    uint32_t const word = binary.GetProgram()[pos];
    uint32_t const events = kEvents.field.Get(binary.GetProgram()[pos + kEvents.word]);
    pos += InstructionWords(OP_WFT);
    return new InstrWFT(static_cast<uint8_t>(kTriggerId.field.Get(word)), kTimeout.field.Get(word), events);
}

// ---- irq, irqna, label, restart, stop ------------------------------------------------------------

void InstrGenLabel::ToBinary(Binary& binary) const
{
    static_assert(kLabel.field.Max() == 0x7ffffff);
    FATAL_IF((label & 0x7ffffff) != label);
    binary.AddWord(kLabel.field.Put(label) | kOpcodeField.Put(OpcodeByte(GetOpcode())));
}

uint32_t InstrGenLabel::LabelFromBinary(Binary const& binary, unsigned& pos)
{
    RequireWords(binary, pos, 1);
    uint32_t const word = binary.GetProgram()[pos];
    ++pos;
    return kLabel.field.Get(word);
}

}  // namespace EpochController
