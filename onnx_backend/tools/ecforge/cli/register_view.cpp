// The register accesses of EC instructions and the pieces of the register map they touch.
#include "register_view.h"

#include <algorithm>

#include <fmt/format.h>

#include "instruction_codec.h"
#include "instruction_records.h"
#include "instruction_set.h"

namespace EcforgeCli {

using EpochController::InstrBase;

namespace {

// The unit kind a field is named after when it holds one bit per instance of it, or null.
ZunoRegmap::Unit const* InstanceBitsUnit(ZunoRegmap::Field const& field)
{
    // Scans every unit kind in the register map, and a field counts as per-instance bits only when
    // three things hold: its name equals the unit's name, the unit has more than one instance, and
    // the field is exactly one bit per instance wide. For example, a unit kind with 4 instances
    // matches a 4-bit field of that name, but not a 3-bit one.
    for (ZunoRegmap::Unit const& unit : ZunoRegmap::Units()) {
        if (unit.name == field.name && unit.instances > 1 && unit.instances == field.width) {
            return &unit;
        }
    }
    return nullptr;
}

}  // namespace

std::vector<FieldPart> FieldParts(ZunoRegmap::Register const& reg)
{
    std::vector<FieldPart> parts;
    // Fields are visited in the register map's order. A per-instance field becomes `width` pieces
    // of one bit each, named after the field plus the bit index. For example, a 3-bit per-instance
    // field "DECUN" at lsb 4 yields DECUN0 at bit 4, DECUN1 at bit 5 and DECUN2 at bit 6. Any
    // other field stays one piece.
    for (uint16_t i = 0; i < reg.field_count; ++i) {
        ZunoRegmap::Field const& field = reg.fields[i];
        if (InstanceBitsUnit(field) != nullptr) {
            for (uint8_t bit = 0; bit < field.width; ++bit) {
                parts.push_back({&field, static_cast<uint8_t>(field.lsb + bit), 1,
                                 std::string(field.name) + std::to_string(bit)});
            }
        } else {
            parts.push_back({&field, field.lsb, field.width, std::string(field.name)});
        }
    }
    return parts;
}

std::optional<std::vector<FieldPart>> PartsOfRange(ZunoRegmap::Register const& reg, unsigned lsb,
                                                   unsigned msb)
{
    // The shifts are done in 64 bits so that msb 31 does not shift a 32-bit one by 32. For
    // example, lsb 4 and msb 7 give 0x100 - 0x10 = 0xf0, and lsb 0 with msb 31 gives 0xffffffff.
    uint32_t const range = static_cast<uint32_t>((uint64_t{1} << (msb + 1)) - (uint64_t{1} << lsb));
    std::vector<FieldPart> inside;
    uint32_t covered = 0;
    for (FieldPart const& part : FieldParts(reg)) {
        uint32_t const mask = part.Mask();
        // Pieces wholly outside the range are skipped, and any piece with bits on both sides of a
        // range edge fails the whole range.
        if ((mask & range) == 0) {
            continue;
        }
        if ((mask & ~range) != 0) {
            return std::nullopt;  // the range cuts this piece
        }
        covered |= mask;
        inside.push_back(part);
    }
    // The collected masks fill the range only when no undefined bit lies inside it. For example,
    // range 0xf0 with pieces 0x30 and 0xc0 passes, but with only 0x30 it fails, because bits 6 and
    // 7 belong to no field.
    if (covered != range) {
        return std::nullopt;  // reserved bits inside the range
    }
    // FieldParts keeps the map's field order, which need not be bit order, so the pieces are
    // sorted by their lowest bit.
    std::sort(inside.begin(), inside.end(),
              [](FieldPart const& a, FieldPart const& b) { return a.lsb < b.lsb; });
    return inside;
}

uint32_t ReservedBits(ZunoRegmap::Register const& reg)
{
    // ORs every field's mask. The complement then also includes bits above the highest field, and
    // a register whose single field is 32 bits wide gives 0.
    uint32_t defined = 0;
    for (uint16_t i = 0; i < reg.field_count; ++i) {
        defined |= reg.fields[i].Mask();
    }
    return ~defined;
}

bool HasFields(ZunoRegmap::Register const& reg)
{
    // A single 32-bit field is one plain value, so it returns false, as does a register with no
    // fields. One narrower field, or two or more fields, return true.
    return reg.field_count > 1 || (reg.field_count == 1 && reg.fields[0].width != 32);
}

namespace {

// The access of an instruction's record as far as its row has the operands: unit, register, bit
// range (the whole register without one) and value.
Access AccessOf(EpochController::InstrRecord const& record, EpochController::RecordStore const& store)
{
    using EpochController::Member;
    Access access;
    // Only the operand members the record's row has are filled in. Missing members keep the Access
    // defaults: unit and register 0, and bits 0..31, meaning the whole register. The register id
    // is read only when the unit id is present.
    if (record.Has(Member::kIpId)) {
        access.ip_id = record.Get(Member::kIpId);
        access.reg_id = record.Get(Member::kRegId);
    }
    if (record.Has(Member::kLsb)) {
        access.lsb = record.Get(Member::kLsb);
        access.msb = record.Get(Member::kMsb);
    }
    if (record.Has(Member::kValue)) {
        EpochController::RecordValue const value = record.GetValue(Member::kValue);
        access.value = value.value;
        // A value tied to a symbol keeps the symbol's name, so the number is read relative to it.
        access.reloc_id = store.symbols.Name(value.symbol);
    }
    return access;
}

}  // namespace

std::vector<Access> AccessesOf(InstrBase const& instr)
{
    // Opcodes that are not in the instruction set are debug information and touch no register, so
    // no record is built for them.
    if (EpochController::FindInstruction(instr.GetOpcode()) == nullptr) {
        return {};  // debug information
    }
    // The record's values are placed in the shared scratch store from Records::Scratch, and the
    // accesses are built from that store before returning.
    EpochController::RecordStore& store = EpochController::Records::Scratch();
    EpochController::InstrRecord record;
    instr.ToRecord(record, store);
    return AccessesOf(record, store);
}

std::vector<Access> AccessesOf(EpochController::InstrRecord const& record,
                               EpochController::RecordStore const& store)
{
    using EpochController::Effect;
    std::vector<Access> accesses;
    EpochController::InstrInfo const* const info = &record.Row();
    Access access = AccessOf(record, store);
    // The effect fixes how many accesses there are. Write-bits, poll and writefield give one each,
    // bursts give one per value, and device instructions that name a register give one read. Wait,
    // marker and stop give none.
    switch (info->effect) {
    case Effect::kWriteBits:
    case Effect::kPoll:
        access.kind = info->effect == Effect::kWriteBits ? Access::Kind::kWrite : Access::Kind::kPoll;
        accesses.push_back(access);
        break;
    case Effect::kWriteField:
        // A writefield access keeps the kind kWrite; it is only marked as coming from writefield.
        access.field_instr = true;
        accesses.push_back(access);
        break;
    case Effect::kWriteSameRegister:
    case Effect::kWriteNextRegisters: {
        bool const inc = info->effect == Effect::kWriteNextRegisters;
        // A burst's values are kValues consecutive entries of store.values, starting at
        // record.first_value. Each entry copies the base access, keeping its unit and bit range,
        // and replaces the value and symbol.
        uint32_t const count = record.Get(EpochController::Member::kValues);
        for (uint32_t i = 0; i < count; ++i) {
            EpochController::RecordValue const& value = store.values[record.first_value + i];
            Access burst_access = access;
            // A burst of 3 at register 10 gives registers 10, 11 and 12 for kWriteNextRegisters,
            // and register 10 three times for kWriteSameRegister.
            burst_access.reg_id = access.reg_id + (inc ? i : 0u);
            burst_access.value = value.value;
            burst_access.reloc_id = store.symbols.Name(value.symbol);
            accesses.push_back(burst_access);
        }
        break;
    }
    case Effect::kDeviceOnly:
        // Of the device's own instructions, those naming a register read it (load, loadclr, store).
        if (EpochController::AddressesUnitRegister(*info)) {
            access.kind = Access::Kind::kRead;
            accesses.push_back(access);
        }
        break;
    case Effect::kWait:
    case Effect::kMarker:
    case Effect::kStop:
        break;
    }
    return accesses;
}

std::string UnmappedName(Access const& access)
{
    return fmt::format("unit {} register {}", access.ip_id, access.reg_id);
}

std::string FieldValueText(uint32_t value)
{
    // For example, 9 gives "9" and 10 gives "0xa".
    return value < 10 ? std::to_string(value) : fmt::format("0x{:x}", value);
}

std::string FieldValueText(FieldPart const& part, uint32_t value)
{
    // Named enum values apply only to a whole field. A single instance bit, or a whole-field value
    // the map does not name, is written as a number.
    ZunoRegmap::EnumValue const* named = part.IsWholeField() ? part.field->FindValue(value) : nullptr;
    return named != nullptr ? std::string(named->name) : FieldValueText(value);
}

}  // namespace EcforgeCli
