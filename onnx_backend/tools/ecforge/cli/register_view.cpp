// The register accesses of EC instructions and the pieces of the register map they touch.
#include "register_view.h"

#include <algorithm>

#include <fmt/format.h>

#include "instruction_cast.h"
#include "instruction_set.h"

namespace EcforgeCli {

using EpochController::InstrBase;

namespace {

// The unit kind a field is named after when it holds one bit per instance of it, or null.
ZunoRegmap::Unit const* InstanceBitsUnit(ZunoRegmap::Field const& field)
{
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
    uint32_t const range = static_cast<uint32_t>((uint64_t{1} << (msb + 1)) - (uint64_t{1} << lsb));
    std::vector<FieldPart> inside;
    uint32_t covered = 0;
    for (FieldPart const& part : FieldParts(reg)) {
        uint32_t const mask = part.Mask();
        if ((mask & range) == 0) {
            continue;
        }
        if ((mask & ~range) != 0) {
            return std::nullopt;  // the range cuts this piece
        }
        covered |= mask;
        inside.push_back(part);
    }
    if (covered != range) {
        return std::nullopt;  // reserved bits inside the range
    }
    std::sort(inside.begin(), inside.end(),
              [](FieldPart const& a, FieldPart const& b) { return a.lsb < b.lsb; });
    return inside;
}

uint32_t ReservedBits(ZunoRegmap::Register const& reg)
{
    uint32_t defined = 0;
    for (uint16_t i = 0; i < reg.field_count; ++i) {
        defined |= reg.fields[i].Mask();
    }
    return ~defined;
}

bool HasFields(ZunoRegmap::Register const& reg)
{
    return reg.field_count > 1 || (reg.field_count == 1 && reg.fields[0].width != 32);
}

std::vector<Access> AccessesOf(InstrBase const& instr)
{
    using EpochController::Effect;
    std::vector<Access> accesses;
    EpochController::InstrInfo const* const info = EpochController::FindInstruction(instr.GetOpcode());
    if (info == nullptr) {
        return accesses;  // debug information
    }
    switch (info->effect) {
    case Effect::kWriteBits:
    case Effect::kPoll: {
        auto const& rw = EpochController::InstrCast<EpochController::InstrReadWriteLsbMsbValue>(instr);
        Access access;
        access.kind = info->effect == Effect::kWriteBits ? Access::Kind::kWrite : Access::Kind::kPoll;
        access.ip_id = rw.GetIpId();
        access.reg_id = rw.GetRegId();
        access.lsb = rw.GetLsbMsb().GetLsb();
        access.msb = rw.GetLsbMsb().GetMsb();
        access.value = rw.GetValue().GetValue();
        access.reloc_id = rw.GetValue().GetRelocId();
        accesses.push_back(access);
        break;
    }
    case Effect::kWriteField: {
        auto const& field = EpochController::InstrCast<EpochController::InstrWriteField>(instr);
        Access access;
        access.ip_id = field.GetIpId();
        access.reg_id = field.GetRegId();
        access.lsb = field.GetLsb();
        access.msb = field.GetLsb() + field.GetWidth() - 1u;
        access.value = field.GetValue();
        access.field_instr = true;
        accesses.push_back(access);
        break;
    }
    case Effect::kWriteSameRegister:
    case Effect::kWriteNextRegisters: {
        auto const& burst = EpochController::InstrCast<EpochController::InstrBurstWrite>(instr);
        bool const inc = info->effect == Effect::kWriteNextRegisters;
        unsigned i = 0;
        for (auto const& value : burst.GetValues()) {
            Access access;
            access.ip_id = burst.GetIpId();
            access.reg_id = burst.GetRegId() + (inc ? i : 0u);
            access.value = value->GetValue();
            access.reloc_id = value->GetRelocId();
            accesses.push_back(access);
            ++i;
        }
        break;
    }
    case Effect::kDeviceOnly: {
        // Of the device's own instructions, those naming a register read it (load, loadclr, store).
        if (!EpochController::AddressesUnitRegister(*info)) {
            break;
        }
        auto const& rw = EpochController::InstrCast<EpochController::InstrReadWriteLsbMsb>(instr);
        Access access;
        access.kind = Access::Kind::kRead;
        access.ip_id = rw.GetIpId();
        access.reg_id = rw.GetRegId();
        access.lsb = rw.GetLsbMsb().GetLsb();
        access.msb = rw.GetLsbMsb().GetMsb();
        accesses.push_back(access);
        break;
    }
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
    return value < 10 ? std::to_string(value) : fmt::format("0x{:x}", value);
}

std::string FieldValueText(FieldPart const& part, uint32_t value)
{
    ZunoRegmap::EnumValue const* named = part.IsWholeField() ? part.field->FindValue(value) : nullptr;
    return named != nullptr ? std::string(named->name) : FieldValueText(value);
}

}  // namespace EcforgeCli
