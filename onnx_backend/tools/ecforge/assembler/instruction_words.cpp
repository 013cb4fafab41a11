// Program words of the EC instructions: every class encodes and decodes through the codec
// (instruction_codec.h); the value types and the first-word helpers read and write the same fields.
#include <string>

#include <fmt/format.h>

#include "binary.h"
#include "error_core.h"
#include "fatal_report.h"
#include "field_checks.h"
#include "instruction_records.h"
#include "instruction_set.h"
#include "instructions.h"

namespace EpochController {

namespace {

using namespace Operands;

}  // namespace

// ---- Bit range ---------------------------------------------------------------------------------

uint32_t LsbMsb::ToBinary(uint32_t word) const
{
    // Both bounds are masked against their own word fields before anything is combined, so a bound
    // too large for its field is reported instead of spilling into a neighbouring field.
    FieldChecks::Mask(MemberName(kLsb.member), lsb, kLsb.field);
    FieldChecks::Mask(MemberName(kMsb.member), msb, kMsb.field);
    uint32_t const fields = kLsb.field.Mask() | kMsb.field.Mask();
    // The range fields of the incoming word must be clear, because a set bit there would be OR-ed
    // into the new bounds; the report quotes the mask, shifted down to its field's lowest bit, and
    // the shift.
    if ((word & fields) != 0) {
        FieldChecks::Report(
            fmt::format("(word & ({:#x} << {})) != 0", fields >> kLsb.field.shift, kLsb.field.shift).c_str());
    }
    // Every other bit of `word` is kept; only the two range fields are added.
    return word | kLsb.field.Put(lsb) | kMsb.field.Put(msb);
}

// Built without the constructor so that the decoders can report msb < lsb as bad input.
LsbMsb* LsbMsb::FromBinary(uint32_t word)
{
    // Starting from (0, 0) passes the constructor's checks for any word; the decoded bounds are
    // then stored directly, so a word holding msb < lsb still yields a range.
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
    // AddWord returns the index of the word it just appended, which is the position the relocation
    // entry has to name.
    uint32_t const position = binary.AddWord(value);
    if (!reloc_id.empty()) {
        binary.AddReloc(reloc_id, position);
    }
}

RelocValue* RelocValue::FromBinary(Binary const& binary, unsigned& pos)
{
    // The value word must lie inside the program; a `pos` at or past the end is fatal.
    FATAL_IF(binary.GetProgram().size() <= pos);
    // The symbol is looked up by the word's own position, the same position that ToBinary recorded
    // with AddReloc.
    RelocValue* value = new RelocValue(binary.GetProgram()[pos], binary.FindRelocId(pos));
    ++pos;
    return value;
}

// ---- Dispatch ----------------------------------------------------------------------------------

InstrBase* InstrBase::FromBinary(Binary const& binary, unsigned& pos)
{
    // DecodeRecord puts the record's list values and symbols into this scratch store, and
    // FromRecord reads them back from the same store right away.
    RecordStore& store = Records::Scratch();
    InstrRecord record;
    // A failed decode returns null without calling FromRecord.
    if (!DecodeRecord(binary, pos, record, store)) {
        return nullptr;
    }
    return FromRecord(record, store);
}

// ---- Debug information -------------------------------------------------------------------------

// No word: the text is attached to the position of the next instruction.
void InstrDebugInfo::ToBinary(Binary& binary) const
{
    // The current program size is the index that the next AddWord will return.
    binary.AddDebugInfo(static_cast<unsigned>(binary.GetProgram().size()), info);
}

InstrDebugInfo* InstrDebugInfo::FromBinary(Binary const& binary, unsigned& pos)
{
    // The entry is found by exact position; a position without one gives an instruction with empty
    // text, not null.
    auto const entry = binary.GetDebugInfo().find(pos);
    return new InstrDebugInfo(entry != binary.GetDebugInfo().end() ? entry->second : std::string());
}

// ---- First words -------------------------------------------------------------------------------

uint32_t InstrReadWrite::ToBinaryFirstWord(uint32_t word, uint8_t opcode) const
{
    // Each operand is masked against its own field first, so an oversized operand is reported
    // under its member name.
    FieldChecks::Mask("opcode", opcode, kOpcodeField);
    FieldChecks::Mask(MemberName(kIpId.member), ip_id, kIpId.field);
    FieldChecks::Mask(MemberName(kRegId.member), reg_id, kRegId.field);
    uint32_t const fields = kOpcodeField.Mask() | kRegId.field.Mask() | kIpId.field.Mask();
    // `word` may carry only the bits of other operands; any bit inside the opcode, register or
    // unit field is reported.
    if ((word & fields) != 0) {
        FieldChecks::Report(fmt::format("(word & ({:#x} | ({:#x} << {}) | ({:#x} << {}))) != 0",
                                        kOpcodeField.Max(), kRegId.field.Max(), kRegId.field.shift,
                                        kIpId.field.Max(), kIpId.field.shift)
                                .c_str());
    }
    // Once the check has passed the four parts are disjoint, so the order of the ORs does not
    // matter.
    return kIpId.field.Put(ip_id) | kRegId.field.Put(reg_id) | word | kOpcodeField.Put(opcode);
}

void InstrReadWrite::FromBinaryFirstWord(uint32_t word, uint8_t& ip_id, uint16_t& reg_id)
{
    // The opcode field is not read here.
    ip_id = static_cast<uint8_t>(kIpId.field.Get(word));
    reg_id = static_cast<uint16_t>(kRegId.field.Get(word));
}

uint32_t InstrReadWriteLsbMsb::ToBinaryFirstWord(uint32_t word, uint8_t opcode) const
{
    // The base fills unit, register and opcode first; LsbMsb::ToBinary then requires its own
    // fields in that result to be clear, so the range fields must not overlap those three.
    return GetLsbMsb().ToBinary(InstrReadWrite::ToBinaryFirstWord(word, opcode));
}

void InstrReadWriteLsbMsb::FromBinaryFirstWord(uint32_t word, uint8_t& ip_id, uint16_t& reg_id,
                                               LsbMsb*& lsb_msb)
{
    InstrReadWrite::FromBinaryFirstWord(word, ip_id, reg_id);
    // The new range belongs to the caller, which must check lsb <= msb before handing it to a
    // constructor, where msb < lsb is fatal.
    lsb_msb = LsbMsb::FromBinary(word);
}

// ---- Every instruction through the codec -------------------------------------------------------

void InstrReadWriteLsbMsb::ToBinary(Binary& binary) const
{
    // Each ToBinary here hands the whole instruction to the codec, so the word layout of every
    // class lives in the codec, not in these methods.
    Records::Encode(*this, binary);
}

void InstrReadWriteLsbMsbValue::ToBinary(Binary& binary) const
{
    Records::Encode(*this, binary);
}

void InstrPoll::ToBinary(Binary& binary) const
{
    Records::Encode(*this, binary);
}

void InstrBurstWrite::ToBinary(Binary& binary) const
{
    Records::Encode(*this, binary);
}

void InstrWriteField::ToBinary(Binary& binary) const
{
    Records::Encode(*this, binary);
}

void InstrMod::ToBinary(Binary& binary) const
{
    Records::Encode(*this, binary);
}

void InstrWFI::ToBinary(Binary& binary) const
{
    // The one opcode check the encoder of wfi has always made, under its own name for the opcode.
    FieldChecks::Mask("GetOpcode()", static_cast<uint32_t>(GetOpcode()), kOpcodeField);
    Records::Encode(*this, binary);
}

void InstrWFT::ToBinary(Binary& binary) const
{
    Records::Encode(*this, binary);
}

void InstrGenLabel::ToBinary(Binary& binary) const
{
    Records::Encode(*this, binary);
}

InstrWrite* InstrWrite::FromBinary(Binary const& binary, unsigned& pos)
{
    // Each FromBinary decodes the words at `pos` as the row of its own opcode and builds an
    // instance of its own class.
    return Records::Decode<InstrWrite>(binary, pos, OP_WRITE);
}

InstrPoll* InstrPoll::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrPoll>(binary, pos, OP_POLL);
}

InstrLoad* InstrLoad::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrLoad>(binary, pos, OP_LOAD);
}

InstrLoadClr* InstrLoadClr::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrLoadClr>(binary, pos, OP_LOADCLR);
}

InstrStore* InstrStore::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrStore>(binary, pos, OP_STORE);
}

InstrBurstWrite* InstrBurstWrite::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrBurstWrite>(binary, pos, OP_BURSTWRITE);
}

InstrBurstWriteInc* InstrBurstWriteInc::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrBurstWriteInc>(binary, pos, OP_BURSTWRITEINC);
}

InstrWriteField* InstrWriteField::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrWriteField>(binary, pos, OP_WRITEFIELD);
}

InstrMod* InstrMod::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrMod>(binary, pos, OP_MOD);
}

InstrModClr* InstrModClr::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrModClr>(binary, pos, OP_MODCLR);
}

InstrWFI* InstrWFI::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrWFI>(binary, pos, OP_WFI);
}

InstrWFT* InstrWFT::FromBinary(Binary const& binary, unsigned& pos)
{
    return Records::Decode<InstrWFT>(binary, pos, OP_WFT);
}

uint32_t InstrGenLabel::LabelFromBinary(Binary const& binary, unsigned& pos, Opcode opcode)
{
    RecordStore& store = Records::Scratch();
    InstrRecord record;
    // FindInstruction must find a row for `opcode`, since its result is dereferenced without a
    // check.
    DecodeRecordAs(*FindInstruction(opcode), binary, pos, record, store);
    return LabelOf(record);
}

}  // namespace EpochController
