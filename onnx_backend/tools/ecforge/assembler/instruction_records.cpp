// The instruction classes as records: ToRecord puts each field in the operand of its row that holds
// it, FromRecord builds the instruction back through its public constructor.
#include "instruction_records.h"

#include <array>
#include <utility>

#include "fatal_report.h"

namespace EpochController {

namespace Records {

// Each thread gets its own store, so conversions on different threads never share values or
// symbols. The returned reference lasts as long as the thread, but the next Scratch call on that
// thread empties its values, so a caller must finish with one conversion before starting another.
RecordStore& Scratch()
{
    // Past this many names the scratch symbols start again, so a long run of new names does not pile up.
    constexpr std::size_t kKeptSymbols = 1024;
    thread_local RecordStore store;
    store.values.clear();
    // Symbols are dropped only here, at the start of a conversion, because clearing them mid-way
    // would leave records holding ids with no name. For example, once 1025 names are kept, the
    // next call empties the table and names are interned again from the start.
    if (store.symbols.Size() > kKeptSymbols) {
        store.symbols.Clear();
    }
    return store;
}

// ToRecord writes the operands and any burst values or symbol ids into `store`, and EncodeRecord
// reads them back from it. Both calls must therefore use this same store, taken from a single
// Scratch call.
void Encode(InstrBase const& instr, Binary& binary)
{
    RecordStore& store = Scratch();
    InstrRecord record;
    instr.ToRecord(record, store);
    EncodeRecord(record, store, binary);
}

void Print(InstrBase const& instr, std::string& out)
{
    RecordStore& store = Scratch();
    InstrRecord record;
    instr.ToRecord(record, store);
    AppendRecordAsm(out, record, store);
}

}  // namespace Records

namespace {

// Fills the operands of one record, the row's operand positions looked up once.
class RecordFiller {
  public:
    // `slots` gives, for each Member, that member's operand position in the record's row, or a
    // negative number when the row has none. It is looked up once here and reused by every Set.
    explicit RecordFiller(InstrRecord& record) : record(record), slots(record.Slots()) {}

    void Set(Member member, uint32_t value) { record.operands[Slot(member)] = value; }
    void SetValue(Member member, RecordValue value)
    {
        // The value and its symbol id go to the same operand position, so the codec can pair them
        // again when it writes the word.
        std::size_t const slot = Slot(member);
        record.operands[slot] = value.value;
        record.symbols[slot] = value.symbol;
    }

  private:
    std::size_t Slot(Member member) const
    {
        int const slot = slots[static_cast<std::size_t>(member)];
        // This stops the program when a class writes a field its row does not list, instead of
        // writing into another operand's position.
        FATAL_IF(slot < 0);
        return static_cast<std::size_t>(slot);
    }

    InstrRecord& record;
    std::array<int8_t, kMemberCount> const& slots;
};

RecordValue ValueOf(RelocValue const& value, SymbolTable& symbols)
{
    // Only a relocatable value puts its relocation id into the table. A plain number carries
    // kNone, so it adds no symbol.
    return {value.GetValue(),
            value.IsRelocatable() ? symbols.Intern(value.GetRelocId()) : SymbolTable::kNone};
}

RelocValue RelocValueOf(RecordValue value, RecordStore const& store)
{
    // This turns the symbol id back into the name it was interned under. That name comes from the
    // store the record was made with.
    return RelocValue(value.value, store.symbols.Name(value.symbol));
}

LsbMsb RangeOf(InstrRecord const& record)
{
    // Both fields are 5 bits wide in the row, so their values fit in the uint8_t casts.
    return LsbMsb(static_cast<uint8_t>(record.Get(Member::kLsb)),
                  static_cast<uint8_t>(record.Get(Member::kMsb)));
}

uint8_t IpIdOf(InstrRecord const& record)
{
    return static_cast<uint8_t>(record.Get(Member::kIpId));
}

uint16_t RegIdOf(InstrRecord const& record)
{
    return static_cast<uint16_t>(record.Get(Member::kRegId));
}

}  // namespace

// ---- To records --------------------------------------------------------------------------------

void InstrBase::ToRecord(InstrRecord& record, RecordStore&) const
{
    // Every derived ToRecord calls its parent's first. The opcode is therefore set before any
    // field is filled, and each level then adds its own fields through a fresh RecordFiller.
    record.opcode = opcode;
}

void InstrReadWrite::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrBase::ToRecord(record, store);
    RecordFiller fill(record);
    fill.Set(Member::kIpId, ip_id);
    fill.Set(Member::kRegId, reg_id);
}

void InstrBurstWrite::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrReadWrite::ToRecord(record, store);
    RecordFiller fill(record);
    // The record keeps where its values begin in the shared store, and the kValues operand holds
    // how many there are. For example, three values appended to an empty store take positions 0 to
    // 2, with first_value 0 and kValues 3.
    record.first_value = static_cast<uint32_t>(store.values.size());
    for (RelocValue const& value : values) {
        store.values.push_back(ValueOf(value, store.symbols));
    }
    fill.Set(Member::kValues, static_cast<uint32_t>(values.size()));
}

void InstrReadWriteLsbMsb::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrReadWrite::ToRecord(record, store);
    RecordFiller fill(record);
    fill.Set(Member::kLsb, lsb_msb.GetLsb());
    fill.Set(Member::kMsb, lsb_msb.GetMsb());
}

void InstrReadWriteLsbMsbValue::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrReadWriteLsbMsb::ToRecord(record, store);
    RecordFiller fill(record);
    fill.SetValue(Member::kValue, ValueOf(value, store.symbols));
}

void InstrPoll::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrReadWriteLsbMsbValue::ToRecord(record, store);
    RecordFiller fill(record);
    fill.Set(Member::kIntervalCycles, interval_cycles);
}

// The record holds the field's last bit, as the text does.
void InstrWriteField::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrBase::ToRecord(record, store);
    RecordFiller fill(record);
    fill.Set(Member::kIpId, ip_id);
    fill.Set(Member::kRegId, reg_id);
    fill.Set(Member::kLsb, lsb);
    // The row holds the last bit rather than the width. For example, lsb 4 with width 3 stores msb
    // 6, and FromRecord computes 6 - 4 + 1 = 3 again.
    fill.Set(Member::kMsb, lsb + width - 1u);
    fill.Set(Member::kValue, value);
}

void InstrMod::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrBase::ToRecord(record, store);
    RecordFiller fill(record);
    fill.Set(Member::kLsb, lsb_msb.GetLsb());
    fill.Set(Member::kMsb, lsb_msb.GetMsb());
    fill.SetValue(Member::kValue, ValueOf(value, store.symbols));
}

void InstrWFI::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrBase::ToRecord(record, store);
    RecordFiller fill(record);
    fill.Set(Member::kIrqId, irq_id);
    fill.Set(Member::kTimeout, timeout);
}

void InstrWFT::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrBase::ToRecord(record, store);
    RecordFiller fill(record);
    fill.Set(Member::kTriggerId, trigger_id);
    fill.Set(Member::kEvents, events);
    fill.Set(Member::kTimeout, timeout);
}

void InstrGenLabel::ToRecord(InstrRecord& record, RecordStore& store) const
{
    InstrBase::ToRecord(record, store);
    RecordFiller fill(record);
    fill.Set(Member::kLabel, label);
}

// ---- From records ------------------------------------------------------------------------------

InstrBase* InstrBase::FromRecord(InstrRecord const& record, RecordStore const& store)
{
    // The instruction_set.def rows expand into one case per opcode, each calling its class's
    // FromRecord. An opcode with no row returns null.
    switch (record.opcode) {
#define EC_INSTRUCTION(code, enumerator, mnemonic, Class, ...) \
    case InstrBase::enumerator:                                \
        return Class::FromRecord(record, store);
#include "instruction_set.def"
#undef EC_INSTRUCTION
    default:
        return nullptr;
    }
}

std::vector<RelocValue> InstrBurstWrite::ValuesOf(InstrRecord const& record, RecordStore const& store)
{
    std::vector<RelocValue> values;
    // The values are read from store.values starting at first_value, so the record and the store
    // must come from the same conversion.
    uint32_t const count = record.Get(Member::kValues);
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        values.push_back(RelocValueOf(store.values[record.first_value + i], store));
    }
    return values;
}

InstrBurstWrite* InstrBurstWrite::FromRecord(InstrRecord const& record, RecordStore const& store)
{
    // This constructor takes the opcode as an argument, while InstrBurstWriteInc's does not.
    return new InstrBurstWrite(OP_BURSTWRITE, ValuesOf(record, store), IpIdOf(record), RegIdOf(record));
}

InstrBurstWriteInc* InstrBurstWriteInc::FromRecord(InstrRecord const& record, RecordStore const& store)
{
    return new InstrBurstWriteInc(ValuesOf(record, store), IpIdOf(record), RegIdOf(record));
}

InstrLoad* InstrLoad::FromRecord(InstrRecord const& record, RecordStore const&)
{
    return new InstrLoad(IpIdOf(record), RegIdOf(record), new LsbMsb(RangeOf(record)));
}

InstrLoadClr* InstrLoadClr::FromRecord(InstrRecord const& record, RecordStore const&)
{
    return new InstrLoadClr(IpIdOf(record), RegIdOf(record), new LsbMsb(RangeOf(record)));
}

InstrStore* InstrStore::FromRecord(InstrRecord const& record, RecordStore const&)
{
    return new InstrStore(IpIdOf(record), RegIdOf(record), new LsbMsb(RangeOf(record)));
}

InstrWrite* InstrWrite::FromRecord(InstrRecord const& record, RecordStore const& store)
{
    return new InstrWrite(IpIdOf(record), RegIdOf(record), RangeOf(record),
                          RelocValueOf(record.GetValue(Member::kValue), store));
}

InstrPoll* InstrPoll::FromRecord(InstrRecord const& record, RecordStore const& store)
{
    return new InstrPoll(IpIdOf(record), RegIdOf(record), RangeOf(record),
                         RelocValueOf(record.GetValue(Member::kValue), store),
                         record.Get(Member::kIntervalCycles));
}

InstrWriteField* InstrWriteField::FromRecord(InstrRecord const& record, RecordStore const&)
{
    uint32_t const lsb = record.Get(Member::kLsb);
    // Width is rebuilt as msb - lsb + 1; for example, lsb 2 and msb 9 give 8.
    return new InstrWriteField(IpIdOf(record), static_cast<uint8_t>(RegIdOf(record)),
                               static_cast<uint8_t>(lsb),
                               static_cast<uint8_t>(record.Get(Member::kMsb) - lsb + 1),
                               static_cast<uint8_t>(record.Get(Member::kValue)));
}

InstrMod* InstrMod::FromRecord(InstrRecord const& record, RecordStore const& store)
{
    return new InstrMod(new LsbMsb(RangeOf(record)),
                        new RelocValue(RelocValueOf(record.GetValue(Member::kValue), store)));
}

InstrModClr* InstrModClr::FromRecord(InstrRecord const& record, RecordStore const& store)
{
    return new InstrModClr(new LsbMsb(RangeOf(record)),
                           new RelocValue(RelocValueOf(record.GetValue(Member::kValue), store)));
}

InstrWFI* InstrWFI::FromRecord(InstrRecord const& record, RecordStore const&)
{
    // The IRQ id field is 4 bits wide, so the uint8_t cast keeps its whole value.
    return new InstrWFI(static_cast<uint8_t>(record.Get(Member::kIrqId)), record.Get(Member::kTimeout));
}

InstrWFT* InstrWFT::FromRecord(InstrRecord const& record, RecordStore const&)
{
    // The constructor takes the timeout before the events, which is the reverse of the order
    // ToRecord writes them in.
    return new InstrWFT(static_cast<uint8_t>(record.Get(Member::kTriggerId)), record.Get(Member::kTimeout),
                        record.Get(Member::kEvents));
}

uint32_t InstrGenLabel::LabelOf(InstrRecord const& record)
{
    // This reads the label straight from the record without building an instruction. LabelFromAsm
    // uses it.
    return record.Get(Member::kLabel);
}

}  // namespace EpochController
