// Lookups in the register map table: by page and word through an index built on first use, by
// name through hash maps of the unit and register names.
#include "zuno_regmap.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "zuno_regmap_table.h"

namespace ZunoRegmap {
namespace {

// Registers are 4-byte words: a REG id is a byte offset divided by this.
constexpr unsigned kWordBytes = 4;

// The unit kind and instance on one page; unit stays null for pages that no unit covers.
struct PageEntry {
    const Unit* unit = nullptr;
    unsigned instance = 0;
};

// The register and array element at one word; reg stays null in gaps.
struct WordEntry {
    const Register* reg = nullptr;
    unsigned element = 0;
};

// Built once and then only read. Name keys are string_views into the table's static names.
class Index {
  public:
    // A function-local static: the index is built on the first lookup and only once.
    static const Index& Get()
    {
        static const Index index;
        return index;
    }

    std::vector<PageEntry> pages;
    std::vector<std::vector<WordEntry>> words;  // per unit kind, per word of its page
    std::unordered_map<std::string_view, std::size_t> units;
    std::vector<std::unordered_map<std::string_view, const Register*>> registers;  // per unit kind

  private:
    // All instances of a kind share one word table. The .at() calls throw std::out_of_range if a
    // unit's pages or a register's words run past the space; a later register on the same word
    // overwrites an earlier one.
    Index() : pages(kPageCount), words(kUnitCount), registers(kUnitCount)
    {
        for (std::size_t u = 0; u < kUnitCount; ++u) {
            const Unit& unit = kUnits[u];
            units.emplace(unit.name, u);
            for (unsigned i = 0; i < unit.instances; ++i) {
                pages.at(unit.first_page + i) = PageEntry{&unit, i};
            }
            words[u].resize(kPageSize / kWordBytes);
            for (const Register* reg = unit.registers; reg != unit.registers + unit.register_count; ++reg) {
                registers[u].emplace(reg->name, reg);
                for (unsigned e = 0; e < reg->count; ++e) {
                    // With offset 0x800 and stride 8, element 7 lands on word (0x800 + 56) / 4 =
                    // 526.
                    words[u].at((reg->offset + e * reg->stride) / kWordBytes) = WordEntry{reg, e};
                }
            }
        }
    }
};

// Arrayness comes from the stride, not the count, so a one-element array is still named with
// "[0]".
bool IsArray(const Register& reg)
{
    return reg.stride != 0;
}

// A decimal number as Name() writes it: digits only, no leading zero.
std::optional<unsigned> ParseIndex(std::string_view text)
{
    // At most six digits keeps value * 10 from overflowing. Rejecting a leading zero stops "01"
    // from aliasing "1", so each word has exactly one name.
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10u + static_cast<unsigned>(c - '0');
    }
    return value;
}

// The unit kind and instance of "STRENG3", or of "CLKCTRL" for a unit with one instance.
std::optional<PageEntry> FindInstance(const Index& index, std::string_view text)
{
    // An exact match is accepted only for a one-instance unit, so "STRENG" alone finds nothing.
    auto it = index.units.find(text);
    if (it != index.units.end()) {
        const Unit& unit = kUnits[it->second];
        return unit.instances == 1 ? std::optional<PageEntry>(PageEntry{&unit, 0}) : std::nullopt;
    }
    // For "STRENG3" the last non-digit is at 5, giving prefix "STRENG" and index "3". An all-digit
    // text yields npos + 1 == 0 and an empty prefix, which finds nothing.
    std::size_t digits = text.find_last_not_of("0123456789") + 1;
    it = index.units.find(text.substr(0, digits));
    std::optional<unsigned> instance = ParseIndex(text.substr(digits));
    if (it == index.units.end() || !instance) {
        return std::nullopt;
    }
    const Unit& unit = kUnits[it->second];
    // "CLKCTRL0" is rejected here: a one-instance unit must not carry a number.
    if (unit.instances == 1 || *instance >= unit.instances) {
        return std::nullopt;
    }
    return PageEntry{&unit, *instance};
}

}  // namespace

std::string_view AccessCode(Access access)
{
    switch (access) {
    case Access::RW:
        return "RW";
    case Access::RO:
        return "RO";
    case Access::WO:
        return "WO";
    case Access::W1C:
        return "W1C";
    case Access::RWSC:
        return "RWSC";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

const EnumValue* Field::FindValue(uint32_t value) const
{
    // Linear search; with duplicate values, the first one in map order wins.
    for (const EnumValue* v = values; v != values + value_count; ++v) {
        if (v->value == value) {
            return v;
        }
    }
    return nullptr;
}

const Field* Register::FindField(std::string_view field_name) const
{
    for (const Field* f = fields; f != fields + field_count; ++f) {
        if (f->name == field_name) {
            return f;
        }
    }
    return nullptr;
}

// The inverse of FindRegister(name): a number only on multi-instance units, an index only on
// arrays.
std::string RegisterRef::Name() const
{
    std::string name(unit->name);
    if (unit->instances > 1) {
        name += std::to_string(instance);
    }
    name += '.';
    name += reg->name;
    if (IsArray(*reg)) {
        name += '[' + std::to_string(element) + ']';
    }
    return name;
}

std::string FieldRef::Name() const
{
    return reg.Name() + '.' + std::string(field->name);
}

std::optional<RegisterRef> FindRegister(unsigned ip_id, unsigned reg_id)
{
    const Index& index = Index::Get();
    // Bounds are checked before indexing, so any pair of ids is accepted.
    if (ip_id >= index.pages.size() || reg_id >= kPageSize / kWordBytes) {
        return std::nullopt;
    }
    const PageEntry& page = index.pages[ip_id];
    if (page.unit == nullptr) {
        return std::nullopt;
    }
    // The pointer difference gives the unit kind's position in kUnits, which indexes its word
    // table.
    const WordEntry& word = index.words[static_cast<std::size_t>(page.unit - kUnits)][reg_id];
    if (word.reg == nullptr) {
        return std::nullopt;
    }
    return RegisterRef{page.unit, page.instance, word.reg, word.element};
}

std::optional<RegisterRef> FindRegister(std::string_view name)
{
    const Index& index = Index::Get();
    // The first dot splits unit from register, so "STRENG0.CTRL.EN" looks for a register "CTRL.EN"
    // and fails.
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<PageEntry> instance = FindInstance(index, name.substr(0, dot));
    if (!instance) {
        return std::nullopt;
    }
    std::string_view reg_name = name.substr(dot + 1);
    std::optional<unsigned> element = 0u;
    std::size_t bracket = reg_name.find('[');
    if (bracket != std::string_view::npos) {
        if (reg_name.back() != ']') {
            return std::nullopt;
        }
        // Takes the text between the brackets; "ROM0[]" gives an empty string, which ParseIndex
        // rejects.
        element = ParseIndex(reg_name.substr(bracket + 1, reg_name.size() - bracket - 2));
        reg_name = reg_name.substr(0, bracket);
    }
    const auto& registers = index.registers[static_cast<std::size_t>(instance->unit - kUnits)];
    auto it = registers.find(reg_name);
    // A bracket must appear exactly when the register is an array, and the element must be below
    // its count.
    if (it == registers.end() || !element || IsArray(*it->second) != (bracket != std::string_view::npos) ||
        *element >= it->second->count) {
        return std::nullopt;
    }
    return RegisterRef{instance->unit, instance->instance, it->second, *element};
}

std::optional<FieldRef> FindField(std::string_view name)
{
    // The last dot splits off the field, so "ACTIV1.ROM1W0[7].V1" looks up register
    // "ACTIV1.ROM1W0[7]".
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<RegisterRef> reg = FindRegister(name.substr(0, dot));
    const Field* field = reg ? reg->reg->FindField(name.substr(dot + 1)) : nullptr;
    if (field == nullptr) {
        return std::nullopt;
    }
    return FieldRef{*reg, field};
}

UnitList Units()
{
    return UnitList{kUnits, kUnits + kUnitCount};
}

unsigned PageSize()
{
    return kPageSize;
}

unsigned PageCount()
{
    return kPageCount;
}

}  // namespace ZunoRegmap
