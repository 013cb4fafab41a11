// The rules of `ecforge check`, one finding per broken rule and register access.
#include "register_check.h"

#include <fmt/format.h>

#include "address_text.h"
#include "instruction_codec.h"
#include "instruction_records.h"
#include "register_view.h"

namespace EcforgeCli {

namespace {

// Formats a bit range as the messages show it, low bit first: bit 5 alone gives "[5]", bits 4 to 7
// give "[4:7]".
std::string BitsText(unsigned lsb, unsigned msb)
{
    return lsb == msb ? fmt::format("[{}]", lsb) : fmt::format("[{}:{}]", lsb, msb);
}

// Gives the word each message opens with. A write made by a field instruction is called "field
// write", so it can be told apart from a full write.
char const* Verb(Access const& access)
{
    switch (access.kind) {
    case Access::Kind::kWrite:
        return access.field_instr ? "field write" : "write";
    case Access::Kind::kPoll:
        return "poll";
    case Access::Kind::kRead:
        break;
    }
    return "read";
}

// A register without fields is, as SVD means it, one value over its whole size: one field of 32 bits.
bool IsPlainValue(ZunoRegmap::Register const& reg)
{
    return reg.field_count == 0;
}

// Tells whether bits lsb..msb are one field or a run of whole fields of `reg`.
bool IsFieldRange(ZunoRegmap::Register const& reg, unsigned lsb, unsigned msb)
{
    // A plain value accepts only the full range 0..31. For a register with fields, PartsOfRange
    // decides, and a range it cannot split into fields fails.
    return IsPlainValue(reg) ? lsb == 0 && msb == 31 : PartsOfRange(reg, lsb, msb).has_value();
}

uint32_t ReservedBitsOf(ZunoRegmap::Register const& reg)
{
    // A plain value has no fields that could leave gaps, so none of its bits count as reserved.
    return IsPlainValue(reg) ? 0u : ReservedBits(reg);
}

}  // namespace

// Applies the register rules to one access at a time and appends each broken rule to the caller's
// `findings`. Each finding is tagged with the word offset of the latest Check or CheckDeviceOnly
// call. It also remembers the last load or loadclr across calls, so entries must be fed in program
// order.
class RegisterRuleChecker {
  public:
    RegisterRuleChecker(std::vector<AddressWindow> const& windows, std::vector<Finding>& findings)
        : windows(windows), findings(findings)
    {
    }

    void Check(Access const& access, uint32_t word_offset)
    {
        // Every finding this call adds carries this offset.
        offset = word_offset;
        std::optional<ZunoRegmap::RegisterRef> const ref =
            ZunoRegmap::FindRegister(access.ip_id, access.reg_id);
        // The word encodes such a field write, but no register has bits past 31 for it to write.
        if (access.field_instr && access.msb > 31) {
            Error(fmt::format("{} of {}{}: the range runs past bit 31", Verb(access),
                              ref ? ref->Name() : UnmappedName(access), BitsText(access.lsb, access.msb)));
            return;
        }
        // An unmapped register ends the check, because without the map there are no fields,
        // reserved bits or access rules to test.
        if (!ref) {
            Error(fmt::format("{} of {}: not in the register map", Verb(access), UnmappedName(access)));
            return;
        }
        std::string const name = ref->Name();
        ZunoRegmap::Register const& reg = *ref->reg;
        // Builds the mask of bits lsb..msb in 64 bits, so that msb 31 does not shift past the
        // width. For example, lsb 4 and msb 7 give 0x100 - 0x10 = 0xf0, and lsb 0 and msb 31 give
        // 0xffffffff.
        uint32_t const range =
            static_cast<uint32_t>((uint64_t{1} << (access.msb + 1)) - (uint64_t{1} << access.lsb));
        // An access is ranged when a field instruction made it or when it covers less than the
        // whole register. Only a ranged access must line up with fields.
        bool const ranged = access.field_instr || !access.WholeRegister();
        if (ranged && !IsFieldRange(reg, access.lsb, access.msb)) {
            Error(fmt::format("{} of {}{}: the bits are not one field or a run of whole fields", Verb(access),
                              name, BitsText(access.lsb, access.msb)));
            return;
        }
        // Reads and relocated values stop after the range check, because every later rule looks at
        // the value itself.
        if (access.kind == Access::Kind::kRead || !access.reloc_id.empty()) {
            return;
        }
        unsigned const width = access.msb - access.lsb + 1;
        // A ranged value must fit its width. For [4:7] the width is 4, so the value 0x1f shifts
        // down to 1 and is refused. Widths of 32 are left out of the shift test.
        if (ranged && width < 32 && (access.value >> width) != 0) {
            Error(fmt::format("{} of {}{}: value 0x{:x} is wider than its {} bits", Verb(access), name,
                              BitsText(access.lsb, access.msb), access.value, width));
            return;
        }
        // Moves a ranged value up to its bits, so 0x3 at [4:7] gives 0x30. A full write is taken
        // as it is.
        uint32_t const bits = ranged ? (access.value << access.lsb) & range : access.value;
        uint32_t const reserved = bits & ReservedBitsOf(reg);
        // A reserved-bit finding does not return, so the same write can still report read-only
        // fields or an address.
        if (reserved != 0) {
            Error(fmt::format("{} of {}: reserved bits 0x{:x} set in 0x{:x}", Verb(access), name, reserved,
                              bits));
        }
        if (access.kind == Access::Kind::kWrite) {
            // For a ranged write, the whole range counts as touched, including bits written as
            // zero. For a full write, only the bits it sets count.
            CheckReadOnly(reg, name, ranged ? range : bits);
            // Writing the reset value clears the register rather than pointing it anywhere.
            if (reg.holds_address && access.value != reg.reset) {
                CheckAddress(name, access.value);
            }
        }
    }

    // load, loadclr, mod, modclr and store change registers with values the device computes: the
    // host cannot know what lands in an address register that way. mod and modclr work on the value
    // of the last load or loadclr, so they count as accesses of its register.
    void CheckDeviceOnly(EpochController::InstrRecord const& record, uint32_t word_offset)
    {
        using EpochController::InstrBase;
        using EpochController::Member;
        offset = word_offset;
        InstrBase::Opcode const opcode = record.opcode;
        std::string const mnemonic = InstrBase::OpcodeToMnemonic(opcode);
        switch (opcode) {
        case InstrBase::OP_LOAD:
        case InstrBase::OP_LOADCLR:
        case InstrBase::OP_STORE: {
            std::optional<ZunoRegmap::RegisterRef> const ref =
                ZunoRegmap::FindRegister(record.Get(Member::kIpId), record.Get(Member::kRegId));
            unsigned const lsb = record.Get(Member::kLsb);
            unsigned const msb = record.Get(Member::kMsb);
            // The name carries the bit range only when the range is not the full 0..31. An
            // unmapped register gives an empty name.
            std::string const name =
                ref ? ref->Name() + (lsb == 0 && msb == 31 ? std::string() : BitsText(lsb, msb))
                    : std::string();
            // Only load and loadclr replace the remembered register. A load of a register that
            // holds no address clears it, so a later mod or modclr warns only after an address
            // load.
            if (opcode != InstrBase::OP_STORE) {
                loaded = ref && ref->reg->holds_address ? name : std::string();
                loaded_at = word_offset;
            }
            if (ref && ref->reg->holds_address) {
                DeviceAddress(mnemonic + " of " + name);
            }
            break;
        }
        case InstrBase::OP_MOD:
        case InstrBase::OP_MODCLR:
            // An empty `loaded` means no address register was loaded, or none was loaded since the
            // last non-address load.
            if (!loaded.empty()) {
                DeviceAddress(fmt::format("{} of {} (loaded at word {})", mnemonic, loaded, loaded_at));
            }
            break;
        default:
            break;
        }
    }

  private:
    void DeviceAddress(std::string const& what)
    {
        Warning(what + ": an address the device computes, which the host cannot check");
    }

    // A write reaches a read-only field when its range covers the field, or a full write sets its bits.
    void CheckReadOnly(ZunoRegmap::Register const& reg, std::string const& name, uint32_t touched)
    {
        // A plain-valued register has no fields, so its own access mode decides. For a register
        // with fields, each field is tested on its own below.
        if (IsPlainValue(reg) && reg.access == ZunoRegmap::Access::RO && touched != 0) {
            Error(fmt::format("write of {}: the register is read-only", name));
        }
        for (uint16_t i = 0; i < reg.field_count; ++i) {
            ZunoRegmap::Field const& field = reg.fields[i];
            // One finding is added per read-only field the touched bits overlap.
            if (field.access == ZunoRegmap::Access::RO && (field.Mask() & touched) != 0) {
                Error(fmt::format("write of {}: field {} is read-only", name, field.name));
            }
        }
    }

    void CheckAddress(std::string const& name, uint32_t address)
    {
        // Without windows, an absolute address cannot be judged, so it is only a warning.
        if (windows.empty()) {
            Warning(
                fmt::format("write of {}: absolute address 0x{:x} (no --allow-window given)", name, address));
            return;
        }
        for (AddressWindow const& window : windows) {
            // The test is written as address - base < size so that base + size is never formed.
            // With base 0x20000000 and size 0x1000, the address 0x20000fff passes and 0x20001000
            // does not.
            if (address >= window.base && address - window.base < window.size) {
                return;
            }
        }
        // An address inside none of the windows is an error, not a warning.
        Error(
            fmt::format("write of {}: absolute address 0x{:x} outside every allowed window", name, address));
    }

    void Error(std::string message)
    {
        findings.push_back({Finding::Severity::kError, offset, std::move(message)});
    }
    void Warning(std::string message)
    {
        findings.push_back({Finding::Severity::kWarning, offset, std::move(message)});
    }

    // Both references belong to the owner: State keeps the findings vector beside this checker,
    // and ProgramChecker keeps State alive.
    std::vector<AddressWindow> const& windows;
    std::vector<Finding>& findings;
    uint32_t offset = 0;
    std::string loaded;  // the address register of the last load or loadclr, if it was one
    uint32_t loaded_at = 0;
};

// `findings` is declared first, so it is constructed before the checker that binds a reference to
// it.
struct ProgramChecker::State {
    explicit State(std::vector<AddressWindow> const& windows) : checker(windows, findings) {}

    std::vector<Finding> findings;
    RegisterRuleChecker checker;
};

ProgramChecker::ProgramChecker(std::vector<AddressWindow> const& windows)
    : state(std::make_unique<State>(windows))
{
}

ProgramChecker::~ProgramChecker() = default;

std::vector<Finding> const& ProgramChecker::Check(EpochController::InstrBase const& entry,
                                                  uint32_t word_offset)
{
    // Debug texts hold no accesses. The findings are still cleared so that the previous entry's
    // findings are not returned again.
    if (entry.IsDebugInfo()) {
        state->findings.clear();
        return state->findings;
    }
    // The instruction is turned into a record in the store Records::Scratch returns, so that both
    // overloads run through the same record checks.
    EpochController::RecordStore& store = EpochController::Records::Scratch();
    EpochController::InstrRecord record;
    entry.ToRecord(record, store);
    return Check(RecordEntry{nullptr, &record, &store}, word_offset);
}

std::vector<Finding> const& ProgramChecker::Check(RecordEntry const& entry, uint32_t word_offset)
{
    // Clearing first is what limits the returned findings to this one entry.
    state->findings.clear();
    if (entry.IsDebugInfo()) {
        return state->findings;
    }
    for (Access const& access : AccessesOf(*entry.record, *entry.store)) {
        state->checker.Check(access, word_offset);
    }
    // The device-only warnings come after the access findings of the same entry.
    state->checker.CheckDeviceOnly(*entry.record, word_offset);
    return state->findings;
}

// Copies each entry's findings out, because the checker clears its vector on the next call.
// Offsets advance by each instruction's size in words.
std::vector<Finding> CheckProgram(EpochController::Program const& program,
                                  std::vector<AddressWindow> const& windows)
{
    std::vector<Finding> findings;
    ProgramChecker checker(windows);
    uint32_t offset = 0;
    for (auto const& instr : program.GetInstructions()) {
        std::vector<Finding> const& found = checker.Check(*instr, offset);
        findings.insert(findings.end(), found.begin(), found.end());
        offset += instr->GetSize();
    }
    return findings;
}

std::string ParseWindow(std::string const& text, AddressWindow& window)
{
    // The text splits at the first colon. Anything after it, including a second colon, goes to the
    // SIZE parse.
    std::size_t const colon = text.find(':');
    if (colon == std::string::npos) {
        return "'" + text + "' is not BASE:SIZE";
    }
    uint32_t base = 0;
    uint32_t size = 0;
    // A SIZE of 0 is refused, because the window would hold no address.
    if (!ParseAddress(text.substr(0, colon), base) || !ParseAddress(text.substr(colon + 1), size) ||
        size == 0) {
        return "'" + text +
               "' is not BASE:SIZE with numbers from 0 to 0xffffffff (decimal or 0x hexadecimal), SIZE not 0";
    }
    window.base = base;
    window.size = size;
    // An empty text means success, and only then is `window` changed.
    return "";
}

}  // namespace EcforgeCli
