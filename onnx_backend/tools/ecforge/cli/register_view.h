// How EC instructions meet the register map: the register words and bit ranges they touch, named
// as the map names them. Shared by the register notes of listings and by `ecforge check`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "instruction_codec.h"
#include "instructions.h"
#include "zuno_regmap.h"

namespace EcforgeCli {

// One piece of a register: a field, or one bit of a field that holds one bit per instance of the
// unit kind it is named after ("one bit per instance", as the clock gates).
struct FieldPart {
    ZunoRegmap::Field const* field = nullptr;
    uint8_t lsb = 0;
    uint8_t width = 0;
    std::string name;  // "DIR", "DECUN0"

    uint32_t Mask() const { return static_cast<uint32_t>((uint64_t{1} << width) - 1u) << lsb; }
    // Tells whether the piece is its whole field (not one instance bit of it).
    bool IsWholeField() const { return lsb == field->lsb && width == field->width; }
};

// Returns the smallest whole pieces of `reg`: its fields, per-instance fields cut into their bits.
std::vector<FieldPart> FieldParts(ZunoRegmap::Register const& reg);

// Returns the pieces that make up bits lsb..msb exactly, in bit order; nothing when the range is
// not one piece or a run of whole pieces.
std::optional<std::vector<FieldPart>> PartsOfRange(ZunoRegmap::Register const& reg, unsigned lsb,
                                                   unsigned msb);

// Returns the bits of `reg` that no field defines.
uint32_t ReservedBits(ZunoRegmap::Register const& reg);

// Tells whether `reg` is more than one plain value, so that a value written to it is worth decoding.
bool HasFields(ZunoRegmap::Register const& reg);

// One register word that an instruction accesses, and the bits it accesses.
struct Access {
    enum class Kind { kWrite, kPoll, kRead };
    Kind kind = Kind::kWrite;
    unsigned ip_id = 0;
    unsigned reg_id = 0;
    unsigned lsb = 0;
    unsigned msb = 31;
    uint32_t value = 0;
    std::string reloc_id;      // the value is relative to this symbol when not empty
    bool field_instr = false;  // writefield: the range is always given

    bool WholeRegister() const { return lsb == 0 && msb == 31; }
};

// Returns the register accesses of `instr`, one per register word (a burst gives one per value);
// nothing for instructions that touch no register.
std::vector<Access> AccessesOf(EpochController::InstrBase const& instr);
// The same for an instruction as a record, whose values are in `store`.
std::vector<Access> AccessesOf(EpochController::InstrRecord const& record,
                               EpochController::RecordStore const& store);

// Returns "unit 5 register 40", the name of an access outside the map.
std::string UnmappedName(Access const& access);

// Returns a field value in the listing's form: decimal below 10, else "0x" hexadecimal.
std::string FieldValueText(uint32_t value);

// Returns the value of the piece `part` as the listing writes it: the name the register map gives
// that value of the field ("STR2BUS"), else the number as above.
std::string FieldValueText(FieldPart const& part, uint32_t value);

}  // namespace EcforgeCli
