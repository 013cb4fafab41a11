// Host interpreter of Epoch Controller programs: executes writes on the register model and records every
// other instruction as an event.
#include "interpreter.h"

#include <memory>

#include <fmt/format.h>

#include "error_core.h"
#include "fatal_report.h"
#include "instruction_cast.h"
#include "instruction_set.h"

namespace EpochController {

namespace {

// Mask of bits lsb..msb of a 32-bit register.
uint32_t FieldMask(unsigned lsb, unsigned msb)
{
    // The full-width case returns all ones without computing 1u << 32, which C++ leaves undefined.
    // For example, lsb 4 and msb 7 give a width mask of 0xF and a returned mask of 0xF0.
    uint32_t const width_mask = msb - lsb >= 31 ? 0xFFFFFFFFu : ((1u << (msb - lsb + 1)) - 1);
    return width_mask << lsb;
}

std::string BitsText(unsigned lsb, unsigned msb)
{
    return fmt::format("bits {}..{}", lsb, msb);
}

// Runs one program; keeps the register model, the events and the offset of the instruction at hand.
class Execution {
  public:
    // Keeps references to `bases` and `result` rather than copies, so both must outlive the
    // Execution. Each Interpreter::Run builds all three in one scope.
    Execution(Interpreter::RelocBases const& bases, bool keep_events, RunResult& result)
        : bases(bases), keep_events(keep_events), result(result)
    {
    }

    // Executes `instr`; returns false when the run ends with it.
    bool Execute(InstrBase const& instr, unsigned offset);

  private:
    RegisterValue Resolve(RelocValue const& value) const;
    // Returns the text of `instr`, its relocatable value replaced by the resolved one.
    std::string ResolvedText(InstrBase const& instr) const;

    void CheckRegister(unsigned unit, unsigned reg) const;
    void WriteRegister(unsigned unit, unsigned reg, RegisterValue const& value);
    void WriteBits(unsigned unit, unsigned reg, unsigned lsb, unsigned msb, RegisterValue const& value);
    void AddEvent(Event::Kind kind, InstrBase const& instr);

    // `opcode` and `word_offset` describe the instruction being executed. Execute sets them before
    // anything else so that every event it adds carries them.
    Interpreter::RelocBases const& bases;
    bool keep_events;
    RunResult& result;
    InstrBase::Opcode opcode = InstrBase::OP_NONE;
    unsigned word_offset = 0;
};

// A base of 0x1000 and a stored offset of 0x20 give the absolute value 0x1020. A base of
// 0xFFFFFFF0 and an offset of 0x20 wrap to 0x10.
RegisterValue Execution::Resolve(RelocValue const& value) const
{
    if (!value.IsRelocatable()) {
        return RegisterValue{value.GetValue(), ""};
    }
    auto const base = bases.find(value.GetRelocId());
    // The symbol has no base here, so the offset and symbol name are kept and the register becomes
    // symbolic.
    if (base == bases.end()) {
        return RegisterValue{value.GetValue(), value.GetRelocId()};
    }
    // The device adds the base to the stored offset in 32-bit arithmetic.
    return RegisterValue{static_cast<uint32_t>(base->second + value.GetValue()), ""};
}

std::string Execution::ResolvedText(InstrBase const& instr) const
{
    // Returns null when there is nothing to substitute: the value is not relocatable, or its
    // symbol has no base. The caller then falls back to the instruction's own text.
    auto const with_value = [&](RelocValue const& value) -> std::unique_ptr<RelocValue> {
        RegisterValue const resolved = Resolve(value);
        if (!value.IsRelocatable() || resolved.IsSymbolic()) {
            return nullptr;
        }
        return std::make_unique<RelocValue>(resolved.value);
    };
    if (instr.GetOpcode() == InstrBase::OP_POLL) {
        auto const& poll = InstrCast<InstrPoll>(instr);
        if (auto value = with_value(poll.GetValue())) {
            // Rebuilds a temporary poll with the same operands but the resolved absolute value,
            // only to print it. Only poll, mod and modclr texts are rewritten; every other opcode
            // prints unchanged.
            return InstrPoll(poll.GetIpId(), poll.GetRegId(), poll.GetLsbMsb().Copy(), value.release(),
                             poll.GetIntervalCycles())
                .ToAsm();
        }
    } else if (instr.GetOpcode() == InstrBase::OP_MOD || instr.GetOpcode() == InstrBase::OP_MODCLR) {
        auto const& mod = InstrCast<InstrMod>(instr);
        if (auto value = with_value(mod.GetValue())) {
            if (instr.GetOpcode() == InstrBase::OP_MOD) {
                return InstrMod(mod.GetLsbMsb().Copy(), value.release()).ToAsm();
            }
            return InstrModClr(mod.GetLsbMsb().Copy(), value.release()).ToAsm();
        }
    }
    return instr.ToAsm();
}

// Throws BaseError instead of relying on RegisterSpace::Index's fatal check, so a register that is
// out of range in the program can be reported. Run then adds the offset and text of the
// instruction to the error.
void Execution::CheckRegister(unsigned unit, unsigned reg) const
{
    if (unit >= RegisterSpace::kUnits) {
        throw BaseError(fmt::format("Unit {} is outside the register space (units 0 to {})", unit,
                                    RegisterSpace::kUnits - 1));
    }
    if (reg >= RegisterSpace::kRegistersPerUnit) {
        throw BaseError(
            fmt::format("Register {} of unit {} is outside the register space (registers 0 to {})", reg, unit,
                        RegisterSpace::kRegistersPerUnit - 1));
    }
}

// Without events, only the model is updated. With events, the old content is read before Set
// overwrites it, so the event holds both the before and after values.
void Execution::WriteRegister(unsigned unit, unsigned reg, RegisterValue const& value)
{
    CheckRegister(unit, reg);
    if (!keep_events) {
        result.registers.Set(unit, reg, value);
        return;
    }
    Event event;
    event.kind = Event::Kind::kWrite;
    event.opcode = opcode;
    event.word_offset = word_offset;
    event.unit = static_cast<uint8_t>(unit);
    event.reg = static_cast<uint16_t>(reg);
    event.old_value = result.registers.Get(unit, reg);
    event.new_value = value;
    result.registers.Set(unit, reg, value);
    result.events.push_back(std::move(event));
}

// A value written into a bit range lands at bit lsb; it must fit the range, and a register whose
// value is symbolic cannot have part of it replaced.
void Execution::WriteBits(unsigned unit, unsigned reg, unsigned lsb, unsigned msb, RegisterValue const& value)
{
    // A whole-register write goes straight to WriteRegister. That way a symbolic value, which the
    // checks below reject, can still be stored in full.
    if (lsb == 0 && msb == 31) {
        WriteRegister(unit, reg, value);
        return;
    }
    CheckRegister(unit, reg);
    if (value.IsSymbolic()) {
        throw BaseError(fmt::format("Value {} cannot be written into {} without a base for '{}'",
                                    value.ToString(), BitsText(lsb, msb), value.reloc_id));
    }
    uint32_t const mask = FieldMask(lsb, msb);
    // For lsb 4 and msb 7, mask >> lsb is 0xF, so 0xF is accepted and 0x10 is rejected.
    if (value.value > (mask >> lsb)) {
        throw BaseError(fmt::format("Value {} does not fit {}", value.ToString(), BitsText(lsb, msb)));
    }
    RegisterValue const old_value = result.registers.Get(unit, reg);
    // Merging bits into an offset whose base is unknown would give a value the model cannot
    // express, so it is refused.
    if (old_value.IsSymbolic()) {
        throw BaseError(
            fmt::format("Unit {} register {} holds {}: its {} cannot be changed without a base for '{}'",
                        unit, reg, old_value.ToString(), BitsText(lsb, msb), old_value.reloc_id));
    }
    // For example, an old value of 0x12345678 with 0xA written into bits 4..7 gives (0x12345608) |
    // 0xA0 = 0x123456A8. The result is always absolute.
    WriteRegister(unit, reg, RegisterValue{(old_value.value & ~mask) | (value.value << lsb), ""});
}

// Skipping early when events are not kept also avoids building ResolvedText for every non-write
// instruction.
void Execution::AddEvent(Event::Kind kind, InstrBase const& instr)
{
    if (!keep_events) {
        return;
    }
    Event event;
    event.kind = kind;
    event.opcode = opcode;
    event.word_offset = word_offset;
    event.text = ResolvedText(instr);
    result.events.push_back(std::move(event));
}

// Dispatches on what the instruction set says the opcode does; debug information does nothing.
bool Execution::Execute(InstrBase const& instr, unsigned offset)
{
    opcode = instr.GetOpcode();
    word_offset = offset;
    InstrInfo const* const info = FindInstruction(opcode);
    // An opcode that is unknown to the instruction set is accepted only as debug information. Any
    // other unknown instruction is a fatal internal error rather than a BaseError.
    if (info == nullptr) {
        FATAL_IF(!instr.IsDebugInfo());
        return true;
    }
    switch (info->effect) {
    case Effect::kWriteBits: {
        auto const& write = InstrCast<InstrReadWriteLsbMsbValue>(instr);
        WriteBits(write.GetIpId(), write.GetRegId(), write.GetLsbMsb().GetLsb(), write.GetLsbMsb().GetMsb(),
                  Resolve(write.GetValue()));
        return true;
    }
    case Effect::kWriteField: {
        auto const& field = InstrCast<InstrWriteField>(instr);
        // The msb is derived from the width: lsb 28 with width 8 gives msb 35, which is rejected.
        // Lsb 28 with width 4 gives msb 31, which is accepted.
        unsigned const msb = field.GetLsb() + field.GetWidth() - 1u;
        if (msb > 31) {
            throw BaseError(fmt::format("Field {} runs past bit 31", BitsText(field.GetLsb(), msb)));
        }
        // The writefield value is not relocatable, so it is always written as an absolute value.
        WriteBits(field.GetIpId(), field.GetRegId(), field.GetLsb(), msb,
                  RegisterValue{field.GetValue(), ""});
        return true;
    }
    case Effect::kWriteSameRegister:
    case Effect::kWriteNextRegisters: {
        auto const& burst = InstrCast<InstrBurstWrite>(instr);
        // With step 0, every value goes to the same register and only the last one remains, but
        // each write still yields its own event. With step 1, the registers reg, reg+1, and so on
        // are written, and CheckRegister stops the burst once it passes the last register.
        unsigned const step = info->effect == Effect::kWriteNextRegisters ? 1 : 0;
        unsigned reg = burst.GetRegId();
        for (auto const& value : burst.GetValues()) {
            WriteRegister(burst.GetIpId(), reg, Resolve(value));
            reg += step;
        }
        return true;
    }
    case Effect::kPoll:
        AddEvent(Event::Kind::kPoll, instr);
        return true;
    case Effect::kWait:
        AddEvent(Event::Kind::kWait, instr);
        return true;
    case Effect::kMarker:
        AddEvent(Event::Kind::kMarker, instr);
        return true;
    // Returning false makes Run stop before advancing the offset, and `stopped` tells the caller
    // why the run ended.
    case Effect::kStop:
        AddEvent(Event::Kind::kStop, instr);
        result.stopped = true;
        return false;
    // Device-only instructions leave the register model untouched; only their event records them.
    case Effect::kDeviceOnly:
        AddEvent(Event::Kind::kNotExecuted, instr);
        return true;
    }
    // Reached only when `effect` holds a value outside the enumerators handled above.
    FatalError::Print(__FILE__, __LINE__);
}

}  // namespace

std::string RegisterValue::ToString() const
{
    if (reloc_id.empty()) {
        return fmt::format("0x{:x}", value);
    }
    return fmt::format("{}(0x{:x})", reloc_id, value);
}

// Every register starts at 0 with no symbol, which is the IsZero state.
RegisterSpace::RegisterSpace() : values(kUnits * kRegistersPerUnit, 0) {}

unsigned RegisterSpace::Index(unsigned unit, unsigned reg)
{
    // A precondition for internal callers; Execution has already checked program operands with
    // CheckRegister.
    FATAL_IF(unit >= kUnits || reg >= kRegistersPerUnit);
    return unit * kRegistersPerUnit + reg;
}

RegisterValue RegisterSpace::Get(unsigned unit, unsigned reg) const
{
    unsigned const index = Index(unit, reg);
    auto const symbol = symbols.find(index);
    // A register absent from `symbols` yields an empty reloc_id, meaning an absolute value.
    return RegisterValue{values[index], symbol == symbols.end() ? std::string() : symbol->second};
}

void RegisterSpace::Set(unsigned unit, unsigned reg, RegisterValue const& value)
{
    unsigned const index = Index(unit, reg);
    values[index] = value.value;
    // Erasing the symbol on an absolute write keeps a stale symbol from clinging to the new value.
    if (value.IsSymbolic()) {
        symbols[index] = value.reloc_id;
    } else {
        symbols.erase(index);
    }
}

std::vector<RegisterSpace::Entry> RegisterSpace::NonZero() const
{
    std::vector<Entry> entries;
    for (unsigned index = 0; index < values.size(); ++index) {
        auto const symbol = symbols.find(index);
        // A register holding offset 0 from a symbol still counts as non-zero. The index layout
        // unit * kRegistersPerUnit + reg yields entries ordered by unit, then register.
        if (values[index] == 0 && symbol == symbols.end()) {
            continue;
        }
        // The division and modulo invert Index: with 1024 registers per unit, index 3084 is unit
        // 3, register 12.
        entries.push_back(Entry{
            static_cast<uint8_t>(index / kRegistersPerUnit), static_cast<uint16_t>(index % kRegistersPerUnit),
            RegisterValue{values[index], symbol == symbols.end() ? std::string() : symbol->second}});
    }
    return entries;
}

std::string Event::ToString() const
{
    // Wait and marker events print their text unchanged; the other non-write kinds add a note on
    // how the host treated them.
    switch (kind) {
    case Kind::kWrite:
        return fmt::format("{} unit {} register {}: {} -> {}", InstrBase::OpcodeToMnemonic(opcode), unit, reg,
                           old_value.ToString(), new_value.ToString());
    case Kind::kPoll:
        return text + " (taken as satisfied)";
    case Kind::kStop:
        return text + " (end of the run)";
    case Kind::kNotExecuted:
        return text + " (not executed on the host)";
    case Kind::kWait:
    case Kind::kMarker:
        break;
    }
    return text;
}

unsigned RunResult::WriteCount() const
{
    unsigned count = 0;
    for (Event const& event : events) {
        count += event.IsWrite() ? 1 : 0;
    }
    return count;
}

unsigned RunResult::OtherEventCount() const
{
    // Any event that is not a write counts here. When events are not kept, both counts are 0.
    return static_cast<unsigned>(events.size()) - WriteCount();
}

RunResult Interpreter::Run(Program const& program) const
{
    RunResult result;
    Execution run(bases, keep_events, result);
    unsigned offset = 0;
    for (auto const& instr : program.GetInstructions()) {
        // The bare throw rethrows the same BaseError object, so the added context reaches the
        // caller without changing the error's type.
        try {
            if (!run.Execute(*instr, offset)) {
                break;
            }
        } catch (BaseError& error) {
            error.AddMsg(
                fmt::format("Cannot execute the instruction at word offset {}: {}", offset, instr->ToAsm()));
            throw;
        }
        // Offsets advance by each instruction's size in words, so the offset reported for
        // instruction n is the sum of the sizes before it.
        offset += instr->GetSize();
    }
    return result;
}

RunResult Interpreter::Run(std::function<void(InstrVisitor const&)> const& walk) const
{
    RunResult result;
    Execution run(bases, keep_events, result);
    // The visitor returns Execute's result, so the walker can stop handing out instructions after
    // a stop. The offsets come from the walker, not from this function.
    walk([&run](InstrBase const& instr, unsigned offset) {
        try {
            return run.Execute(instr, offset);
        } catch (BaseError& error) {
            error.AddMsg(
                fmt::format("Cannot execute the instruction at word offset {}: {}", offset, instr.ToAsm()));
            throw;
        }
    });
    return result;
}

RunResult Interpreter::Run(Binary const& binary) const
{
    // Unlike the walk overload, this decodes the whole binary into a Program before running it.
    Program program;
    program.FromBinary(binary);
    return Run(program);
}

}  // namespace EpochController
