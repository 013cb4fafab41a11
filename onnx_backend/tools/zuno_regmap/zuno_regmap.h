// Register map of the ZUNO accelerator for host tools: the units, registers and fields of ZUNO.svd,
// found by unit page and register word (IP id, REG id) or by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZunoRegmap {

// Access kind of a register or field, named as the _AC codes of ZUNO.h: read and write, read
// only, write only, write 1 to clear, read and write but cleared by the hardware.
enum class Access : uint8_t { RW, RO, WO, W1C, RWSC };

// Returns the _AC code of an access kind: "RW", "RO", "WO", "W1C" or "RWSC".
std::string_view AccessCode(Access access);

// A value of a field that the register map names (SVD enumeratedValue): "STR2BUS" for 1 in
// STRENG.CTRL.DIR.
struct EnumValue {
    std::string_view name;
    uint32_t value;
    std::string_view description;  // may be empty
};

struct Field {
    std::string_view name;
    uint8_t lsb;
    uint8_t width;
    Access access;
    uint32_t reset;
    std::string_view description;
    EnumValue const* values = nullptr;  // the named values, in the map's order
    uint16_t value_count = 0;

    // Returns the named value equal to `value`, or null when the map names none.
    const EnumValue* FindValue(uint32_t value) const;

    // Returns the bits of the field in its register.
    constexpr uint32_t Mask() const { return static_cast<uint32_t>((uint64_t{1} << width) - 1u) << lsb; }
};

// A register of a unit page; an array is one entry with its element count and stride.
struct Register {
    std::string_view name;  // "LIMITADDR"; an array without its index ("ROM0")
    uint32_t offset;        // in the page, of element 0
    uint16_t count;         // 1, or the number of array elements
    uint16_t stride;        // bytes from one array element to the next
    Access access;
    uint32_t reset;
    bool holds_address;  // the driver writes a device address to it
    const Field* fields;
    uint16_t field_count;
    std::string_view description;

    // Returns the field of that name, or null.
    const Field* FindField(std::string_view field_name) const;
};

// A unit kind: its instances occupy consecutive pages from first_page.
struct Unit {
    std::string_view name;  // "STRENG"
    uint8_t first_page;
    uint8_t instances;
    const Register* registers;
    uint16_t register_count;
    std::string_view description;
};

// One register word of the register space: a unit instance, a register and its array element.
struct RegisterRef {
    const Unit* unit = nullptr;
    unsigned instance = 0;
    const Register* reg = nullptr;
    unsigned element = 0;

    // Returns the page index of the unit instance.
    unsigned IpId() const { return unit->first_page + instance; }
    // Returns the word index of the register in its page.
    unsigned RegId() const { return (reg->offset + element * reg->stride) / 4u; }
    // Returns the name: "STRENG0.LIMITADDR", "CLKCTRL.BGATES" (one instance), "ACTIV1.ROM0[12]".
    std::string Name() const;
};

struct FieldRef {
    RegisterRef reg;
    const Field* field = nullptr;

    // Returns the name: "CLKCTRL.BGATES.CONVACC".
    std::string Name() const;
};

// Finds the register word at page ip_id, word reg_id; nothing where no register is.
std::optional<RegisterRef> FindRegister(unsigned ip_id, unsigned reg_id);

// Finds a register word by its name as RegisterRef::Name gives it.
std::optional<RegisterRef> FindRegister(std::string_view name);

// Finds a field by "<register name>.<field>", such as "STRENG3.CTRL.DIR".
std::optional<FieldRef> FindField(std::string_view name);

// The unit kinds in page order.
struct UnitList {
    const Unit* first;
    const Unit* last;
    const Unit* begin() const { return first; }
    const Unit* end() const { return last; }
    std::size_t size() const { return static_cast<std::size_t>(last - first); }
};
UnitList Units();

// Bytes of a unit page, and the pages of the register space.
unsigned PageSize();
unsigned PageCount();

}  // namespace ZunoRegmap
