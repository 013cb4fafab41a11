// Constructors with their limits, mnemonic lookup, Copy and IsEqual of the EC instruction classes.
// A limit is that of the word field that holds the value (instruction_set.h); the fatal report
// quotes it as made from the field.
#include "instructions.h"

#include <memory>
#include <utility>

#include "fatal_report.h"
#include "field_checks.h"
#include "instruction_set.h"
#include "strkit.h"

namespace EpochController {

namespace {

using namespace Operands;

// Takes over values handed in as objects of their own: the instruction keeps copies and destroys
// the objects.
std::vector<RelocValue> TakeValues(std::vector<RelocValue const*> const& values)
{
    // Every object is wrapped in a unique_ptr, copied into the vector and deleted at the end of
    // its iteration, so the caller's pointers are dangling once this returns.
    std::vector<RelocValue> owned;
    owned.reserve(values.size());
    for (RelocValue const* value : values) {
        std::unique_ptr<RelocValue const> const taken(value);
        owned.push_back(*taken);
    }
    return owned;
}

// The largest bit number the msb field holds; [0, kTopBit] is the range that IsFullRegister
// recognises.
constexpr uint8_t kTopBit = static_cast<uint8_t>(kMsb.field.Max());

// Takes over a range handed in as an object of its own: the instruction keeps a copy and destroys
// the object; null means the whole register.
LsbMsb TakeRange(LsbMsb const* lsb_msb)
{
    // The object is deleted once its copy is returned; a null pointer gives [0, kTopBit], so
    // IsFullRegister is true for it.
    std::unique_ptr<LsbMsb const> const owned(lsb_msb);
    return owned != nullptr ? *owned : LsbMsb(0, kTopBit);
}

// Takes over a value handed in as an object of its own, which must exist.
RelocValue TakeValue(RelocValue const* value)
{
    // The pointer is owned before the check, so a non-null object is always deleted after it has
    // been copied.
    std::unique_ptr<RelocValue const> const owned(value);
    FATAL_IF(value == nullptr);
    return *owned;
}

}  // namespace

// ---- Value types -------------------------------------------------------------------------------

LsbMsb::LsbMsb(uint8_t lsb, uint8_t msb) : lsb(lsb), msb(msb)
{
    // The constructor is the only place these limits are enforced, which is why FromBinary
    // bypasses it for decoded words.
    FieldChecks::Limit(MemberName(kLsb.member), lsb, kLsb.field);
    FieldChecks::Limit(MemberName(kMsb.member), msb, kMsb.field);
    // An empty or reversed range, msb < lsb, is fatal; lsb == msb, a single bit, is accepted.
    FATAL_IF(msb < lsb);
}

bool LsbMsb::IsFullRegister() const
{
    // Example: a range given as null or built as (0, kTopBit) is full; (0, kTopBit - 1) is not.
    return lsb == 0 && msb == kTopBit;
}

RelocValue::RelocValue(uint32_t value, std::string const& reloc_id) : value(value), reloc_id(reloc_id) {}

// ---- InstrBase ---------------------------------------------------------------------------------

// The largest size is that of a burst one value too long, which the burst's own check then reports.
InstrBase::InstrBase(Opcode opcode, uint16_t size) : opcode(opcode), size(size)
{
    // Example: if the count field's limit were N, a burst of N + 1 values would have size N + 2,
    // one over kMaxSize, and be refused here instead of by the burst's count check.
    constexpr uint64_t kMaxSize = kBurstValues.field.Limit() + 1;
    if (size > kMaxSize) {
        FieldChecks::Report(("size > " + std::to_string(kMaxSize)).c_str());
    }
    // Debug information returns before the opcode and size checks: its code has no row in the
    // table and its size of 0 is allowed only here.
    if (opcode == OP_DEBUG_INFO) {
        return;
    }
    // A negative code is no mnemonic's: the next check reports it.
    if (opcode >= 0) {
        FieldChecks::Limit("opcode", static_cast<uint32_t>(opcode), kOpcodeField);
    }
    // Checked on the table first: the mnemonic is a string built for the report's expression only.
    if (FindInstruction(opcode) == nullptr) {
        // Fatal only when the opcode has no row in the table, since the mnemonic of such a code is
        // empty.
        FATAL_IF(OpcodeToMnemonic((Opcode)opcode).empty());
    }
    // Every real instruction occupies at least one program word.
    FATAL_IF(size == 0);
}

std::string InstrBase::OpcodeToMnemonic(Opcode opcode)
{
    InstrInfo const* const info = FindInstruction(opcode);
    return info != nullptr ? info->mnemonic : std::string();
}

// The rows are in ascending order of code, so the lowest code with the mnemonic wins.
InstrBase::Opcode InstrBase::MnemonicToOpcode(std::string const& name)
{
    // The name is lowered, so only mnemonics stored in lower case in the table can ever match.
    std::string const lower = StringUtils::ToLower(name);
    for (InstrInfo const& info : kInstructionSet) {
        if (lower == info.mnemonic) {
            return info.opcode;
        }
    }
    // Also the result for an empty name.
    return OP_NONE;
}

bool InstrBase::IsEqual(InstrBase const* other) const
{
    // Only the opcode is compared here; each subclass ANDs its own fields on top of this result.
    return other != nullptr && other->opcode == opcode;
}

// ---- InstrDebugInfo ----------------------------------------------------------------------------

InstrDebugInfo::InstrDebugInfo(std::string const& info) : InstrBase(OP_DEBUG_INFO, 0), info(info) {}

InstrDebugInfo* InstrDebugInfo::Copy() const
{
    // The copy is a fresh object of the same text, owned by the caller.
    return new InstrDebugInfo(info);
}

bool InstrDebugInfo::IsEqual(InstrBase const* other) const
{
    // The cast gives null for any other class, so a different class with the same opcode still
    // compares unequal.
    auto const* that = dynamic_cast<InstrDebugInfo const*>(other);
    return InstrBase::IsEqual(other) && that != nullptr && that->info == info;
}

// ---- Register accesses -------------------------------------------------------------------------

InstrReadWrite::InstrReadWrite(Opcode opcode, uint16_t size, uint8_t ip_id, uint16_t reg_id)
    : InstrBase(opcode, size), ip_id(ip_id), reg_id(reg_id)
{
    // The base constructor has already checked opcode and size; these checks bound the unit and
    // register to their word fields.
    FieldChecks::Limit(MemberName(kIpId.member), ip_id, kIpId.field);
    FieldChecks::Limit(MemberName(kRegId.member), reg_id, kRegId.field);
}

bool InstrReadWrite::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrReadWrite const*>(other);
    return InstrBase::IsEqual(other) && that != nullptr && that->ip_id == ip_id && that->reg_id == reg_id;
}

// Its own count field's maximum; the constructors reject more values than the field's limit.
unsigned const InstrBurstWrite::kMaxValues = kBurstValues.field.Max();

// The size is the value count plus one, truncated to 16 bits; the base class refuses what is
// beyond 2049 words before the count check below can run.
InstrBurstWrite::InstrBurstWrite(Opcode opcode, uint8_t ip_id, uint16_t reg_id,
                                 std::vector<RelocValue const*> const& values)
    : InstrReadWrite(opcode, static_cast<uint16_t>(values.size() + InstructionWords(opcode)), ip_id, reg_id),
      values(TakeValues(values))
{
    // `values` here is the parameter, not the member; both have the same number of elements.
    FieldChecks::Limit("values.size()", values.size(), kBurstValues.field);
}

InstrBurstWrite::InstrBurstWrite(Opcode opcode, std::vector<RelocValue> values, uint8_t ip_id,
                                 uint16_t reg_id)
    : InstrReadWrite(opcode, static_cast<uint16_t>(values.size() + InstructionWords(opcode)), ip_id, reg_id),
      values(std::move(values))
{
    // The parameter was moved into the member, so the check reads `this->values`.
    FieldChecks::Limit("values.size()", this->values.size(), kBurstValues.field);
}

InstrBurstWrite::InstrBurstWrite(uint8_t ip_id, uint16_t reg_id, std::vector<RelocValue const*> const& values)
    : InstrBurstWrite(OP_BURSTWRITE, ip_id, reg_id, values)
{
}

std::vector<RelocValue const*> InstrBurstWrite::CopyValues() const
{
    // Each copy is a new object owned by the caller, in the form the pointer constructors take
    // over.
    std::vector<RelocValue const*> copies;
    copies.reserve(values.size());
    for (RelocValue const& value : values) {
        copies.push_back(value.Copy());
    }
    return copies;
}

InstrBurstWrite* InstrBurstWrite::Copy() const
{
    // The vector is copied into the by-value constructor parameter; the opcode is fixed, so
    // InstrBurstWriteInc overrides Copy to keep its own.
    return new InstrBurstWrite(OP_BURSTWRITE, values, GetIpId(), GetRegId());
}

bool InstrBurstWrite::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrBurstWrite const*>(other);
    // Sizes are compared first, so the loop below indexes both vectors within bounds.
    if (!InstrReadWrite::IsEqual(other) || that == nullptr || that->values.size() != values.size()) {
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].IsEqual(that->values[i])) {
            return false;
        }
    }
    return true;
}

InstrBurstWriteInc::InstrBurstWriteInc(uint8_t ip_id, uint16_t reg_id,
                                       std::vector<RelocValue const*> const& values)
    : InstrBurstWrite(OP_BURSTWRITEINC, ip_id, reg_id, values)
{
}

InstrBurstWriteInc::InstrBurstWriteInc(std::vector<RelocValue> values, uint8_t ip_id, uint16_t reg_id)
    : InstrBurstWrite(OP_BURSTWRITEINC, std::move(values), ip_id, reg_id)
{
}

InstrBurstWriteInc* InstrBurstWriteInc::Copy() const
{
    // GetValues returns a reference, which the by-value parameter copies.
    return new InstrBurstWriteInc(GetValues(), GetIpId(), GetRegId());
}

InstrReadWriteLsbMsb::InstrReadWriteLsbMsb(Opcode opcode, uint16_t size, uint8_t ip_id, uint16_t reg_id,
                                           LsbMsb const* lsb_msb)
    : InstrReadWrite(opcode, size, ip_id, reg_id), lsb_msb(TakeRange(lsb_msb))
{
}

InstrReadWriteLsbMsb::InstrReadWriteLsbMsb(Opcode opcode, uint16_t size, uint8_t ip_id, uint16_t reg_id,
                                           LsbMsb lsb_msb)
    : InstrReadWrite(opcode, size, ip_id, reg_id), lsb_msb(lsb_msb)
{
}

bool InstrReadWriteLsbMsb::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrReadWriteLsbMsb const*>(other);
    return InstrReadWrite::IsEqual(other) && that != nullptr && lsb_msb.IsEqual(that->lsb_msb);
}

InstrLoad::InstrLoad(uint8_t ip_id, uint16_t reg_id, LsbMsb const* lsb_msb)
    : InstrReadWriteLsbMsb(OP_LOAD, InstructionWords(OP_LOAD), ip_id, reg_id, lsb_msb)
{
}

InstrLoad* InstrLoad::Copy() const
{
    // The new range is taken over and deleted by the constructor through TakeRange.
    return new InstrLoad(GetIpId(), GetRegId(), new LsbMsb(GetLsbMsb()));
}

InstrLoadClr::InstrLoadClr(uint8_t ip_id, uint16_t reg_id, LsbMsb const* lsb_msb)
    : InstrReadWriteLsbMsb(OP_LOADCLR, InstructionWords(OP_LOADCLR), ip_id, reg_id, lsb_msb)
{
}

InstrLoadClr* InstrLoadClr::Copy() const
{
    return new InstrLoadClr(GetIpId(), GetRegId(), new LsbMsb(GetLsbMsb()));
}

InstrStore::InstrStore(uint8_t ip_id, uint16_t reg_id, LsbMsb const* lsb_msb)
    : InstrReadWriteLsbMsb(OP_STORE, InstructionWords(OP_STORE), ip_id, reg_id, lsb_msb)
{
}

InstrStore* InstrStore::Copy() const
{
    return new InstrStore(GetIpId(), GetRegId(), new LsbMsb(GetLsbMsb()));
}

InstrReadWriteLsbMsbValue::InstrReadWriteLsbMsbValue(Opcode opcode, uint16_t size, uint8_t ip_id,
                                                     uint16_t reg_id, LsbMsb const* lsb_msb,
                                                     RelocValue const* value)
    : InstrReadWriteLsbMsb(opcode, size, ip_id, reg_id, lsb_msb), value(TakeValue(value))
{
}

InstrReadWriteLsbMsbValue::InstrReadWriteLsbMsbValue(Opcode opcode, uint16_t size, uint8_t ip_id,
                                                     uint16_t reg_id, LsbMsb lsb_msb, RelocValue value)
    : InstrReadWriteLsbMsb(opcode, size, ip_id, reg_id, lsb_msb), value(std::move(value))
{
}

bool InstrReadWriteLsbMsbValue::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrReadWriteLsbMsbValue const*>(other);
    return InstrReadWriteLsbMsb::IsEqual(other) && that != nullptr && value.IsEqual(that->value);
}

InstrWrite::InstrWrite(uint8_t ip_id, uint16_t reg_id, LsbMsb const* lsb_msb, RelocValue const* value)
    : InstrReadWriteLsbMsbValue(OP_WRITE, InstructionWords(OP_WRITE), ip_id, reg_id, lsb_msb, value)
{
}

InstrWrite::InstrWrite(uint8_t ip_id, uint16_t reg_id, LsbMsb lsb_msb, RelocValue value)
    : InstrReadWriteLsbMsbValue(OP_WRITE, InstructionWords(OP_WRITE), ip_id, reg_id, lsb_msb,
                                std::move(value))
{
}

InstrWrite* InstrWrite::Copy() const
{
    // The by-value constructor copies range and value without allocating objects to take over.
    return new InstrWrite(GetIpId(), GetRegId(), GetLsbMsb(), GetValue());
}

InstrPoll::InstrPoll(uint8_t ip_id, uint16_t reg_id, LsbMsb const* lsb_msb, RelocValue const* value,
                     uint32_t interval_cycles)
    : InstrReadWriteLsbMsbValue(OP_POLL, InstructionWords(OP_POLL), ip_id, reg_id, lsb_msb, value),
      interval_cycles(interval_cycles)
{
}

InstrPoll::InstrPoll(uint8_t ip_id, uint16_t reg_id, LsbMsb lsb_msb, RelocValue value,
                     uint32_t interval_cycles)
    : InstrReadWriteLsbMsbValue(OP_POLL, InstructionWords(OP_POLL), ip_id, reg_id, lsb_msb, std::move(value)),
      interval_cycles(interval_cycles)
{
}

InstrPoll* InstrPoll::Copy() const
{
    return new InstrPoll(GetIpId(), GetRegId(), GetLsbMsb(), GetValue(), interval_cycles);
}

bool InstrPoll::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrPoll const*>(other);
    // Polls with the same register, range and value but different intervals are unequal.
    return InstrReadWriteLsbMsbValue::IsEqual(other) && that != nullptr &&
           that->interval_cycles == interval_cycles;
}

// ---- Other instructions ------------------------------------------------------------------------

// The unit number is limited only when the word is encoded.
InstrWriteField::InstrWriteField(uint8_t ip_id, uint8_t reg_id, uint8_t lsb, uint8_t width, uint8_t value)
    : InstrBase(OP_WRITEFIELD, InstructionWords(OP_WRITEFIELD)), ip_id(ip_id), reg_id(reg_id), lsb(lsb),
      width(width), value(value)
{
    FieldChecks::Limit(MemberName(kFieldRegId.member), reg_id, kFieldRegId.field);
    FieldChecks::Limit(MemberName(kFieldLsb.member), lsb, kFieldLsb.field);
    // A width of 0 is fatal; example: width 1 is held in the word as 0, width equal to the field's
    // limit as the limit minus one.
    FATAL_IF(width == 0);
    // The word holds width - 1, so the widest field is as wide as that word field's limit.
    FieldChecks::AtMostLimit("width", width, kFieldMsb.field);
}

InstrWriteField* InstrWriteField::Copy() const
{
    // `reg_id` is stored in 16 bits but was accepted as 8 bits, so narrowing it back loses
    // nothing.
    return new InstrWriteField(ip_id, static_cast<uint8_t>(reg_id), lsb, width, value);
}

bool InstrWriteField::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrWriteField const*>(other);
    return InstrBase::IsEqual(other) && that != nullptr && that->ip_id == ip_id && that->reg_id == reg_id &&
           that->lsb == lsb && that->width == width && that->value == value;
}

InstrMod::InstrMod(Opcode opcode, LsbMsb const* lsb_msb, RelocValue const* value)
    : InstrBase(opcode, InstructionWords(opcode)), lsb_msb(TakeRange(lsb_msb)), value(TakeValue(value))
{
}

InstrMod::InstrMod(LsbMsb const* lsb_msb, RelocValue const* value) : InstrMod(OP_MOD, lsb_msb, value) {}

InstrMod* InstrMod::Copy() const
{
    // The public constructor fixes OP_MOD, so InstrModClr overrides Copy to keep its own opcode.
    return new InstrMod(lsb_msb.Copy(), value.Copy());
}

bool InstrMod::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrMod const*>(other);
    return InstrBase::IsEqual(other) && that != nullptr && lsb_msb.IsEqual(that->lsb_msb) &&
           value.IsEqual(that->value);
}

InstrModClr::InstrModClr(LsbMsb const* lsb_msb, RelocValue const* value) : InstrMod(OP_MODCLR, lsb_msb, value)
{
}

InstrModClr* InstrModClr::Copy() const
{
    // The copies go through GetLsbMsb and GetValue because the members are private to InstrMod.
    return new InstrModClr(GetLsbMsb().Copy(), GetValue().Copy());
}

InstrWFI::InstrWFI(uint8_t irq_id, uint32_t timeout)
    : InstrBase(OP_WFI, InstructionWords(OP_WFI)), irq_id(irq_id), timeout(timeout)
{
    FieldChecks::Limit(MemberName(kIrqId.member), irq_id, kIrqId.field);
    FieldChecks::Limit(MemberName(kTimeout.member), timeout, kTimeout.field);
}

InstrWFI* InstrWFI::Copy() const
{
    return new InstrWFI(irq_id, timeout);
}

bool InstrWFI::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrWFI const*>(other);
    return InstrBase::IsEqual(other) && that != nullptr && that->irq_id == irq_id && that->timeout == timeout;
}

InstrWFT::InstrWFT(uint8_t trigger_id, uint32_t timeout, uint32_t events)
    : InstrBase(OP_WFT, InstructionWords(OP_WFT)), trigger_id(trigger_id), events(events), timeout(timeout)
{
    FieldChecks::Limit(MemberName(kTriggerId.member), trigger_id, kTriggerId.field);
    FieldChecks::Limit(MemberName(kTimeout.member), timeout, kTimeout.field);
}

InstrWFT* InstrWFT::Copy() const
{
    return new InstrWFT(trigger_id, timeout, events);
}

bool InstrWFT::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrWFT const*>(other);
    return InstrBase::IsEqual(other) && that != nullptr && that->trigger_id == trigger_id &&
           that->timeout == timeout && that->events == events;
}

InstrGenLabel::InstrGenLabel(Opcode opcode, uint32_t label)
    : InstrBase(opcode, InstructionWords(opcode)), label(label)
{
    // Every instruction of the label family shares this one check of the label field.
    FieldChecks::Limit(MemberName(kLabel.member), label, kLabel.field);
}

bool InstrGenLabel::IsEqual(InstrBase const* other) const
{
    auto const* that = dynamic_cast<InstrGenLabel const*>(other);
    // Instructions of the label family with the same label but different opcodes compare unequal
    // through the base check.
    return InstrBase::IsEqual(other) && that != nullptr && that->label == label;
}

}  // namespace EpochController
