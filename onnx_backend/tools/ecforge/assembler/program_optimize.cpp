// Program::Optimize: orders the register writes of each run by register, then folds neighbours into bursts.
//
// Both phases work on one compact record per entry, read from the instructions in a single pass:
// the instructions lie all over the heap (or the pool), and a program of a million entries does
// not fit in the caches. The instructions are touched again only to put them in their new order
// and to copy the values of the bursts.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "instruction_cast.h"
#include "program.h"

namespace EpochController {

namespace {

// What the optimiser needs to know of an entry.
struct OptRecord {
    enum Kind : uint8_t {
        kBarrier,    // not of the write family: nothing moves across it, nothing merges with it
        kWrite,      // a write of part of a register: sorts, never merges
        kFullWrite,  // a write of the whole register
        kBurst,      // InstrBurstWrite
        kBurstInc,   // InstrBurstWriteInc
    };

    uint32_t index;       // position in the list when optimising starts
    uint16_t reg_id;      // register, the first one of a burst
    uint16_t num_values;  // values a write-family entry brings into a burst
    uint16_t size;        // program words
    uint8_t ip_id;
    Kind kind;

    bool IsWriteFamily() const { return kind != kBarrier; }
    // Whether the entry takes part in phase 1: writes to register 0 never move.
    bool Sorts() const { return IsWriteFamily() && reg_id != 0; }
};

// The only code that reads the values of a burst: their number, and copies of them in order.
std::size_t NumBurstValues(InstrBase const& burst)
{
    return InstrCast<InstrBurstWrite>(burst).GetValues().size();
}

void AppendBurstValueCopies(InstrBase const& burst, std::vector<RelocValue const*>& values)
{
    for (auto const& value : InstrCast<InstrBurstWrite>(burst).GetValues()) {
        values.push_back(value.Copy());
    }
}

OptRecord RecordOf(InstrBase const& instr, uint32_t index)
{
    OptRecord record{index, 0, 0, instr.GetSize(), 0, OptRecord::kBarrier};
    InstrBase::Opcode const op = instr.GetOpcode();
    if (op != InstrBase::OP_WRITE && op != InstrBase::OP_BURSTWRITE && op != InstrBase::OP_BURSTWRITEINC) {
        return record;
    }
    auto const& rw = InstrCast<InstrReadWrite>(instr);
    record.ip_id = rw.GetIpId();
    record.reg_id = rw.GetRegId();
    if (op == InstrBase::OP_WRITE) {
        bool const full = InstrCast<InstrWrite>(instr).GetLsbMsb().IsFullRegister();
        record.kind = full ? OptRecord::kFullWrite : OptRecord::kWrite;
        record.num_values = 1;
    } else {
        record.kind = op == InstrBase::OP_BURSTWRITE ? OptRecord::kBurst : OptRecord::kBurstInc;
        record.num_values = static_cast<uint16_t>(NumBurstValues(instr));
    }
    return record;
}

// The registers an entry of the write family writes: `count` registers from `first`. A burst
// without values is taken to cover its first register: every span then starts at its entry's
// register, which makes the order the exchanges end in independent of the order they are made in.
struct RegisterSpan {
    unsigned first;
    unsigned count;

    bool Overlaps(RegisterSpan const& other) const
    {
        return first < other.first + other.count && other.first < first + count;
    }
};

RegisterSpan SpanOf(OptRecord const& record)
{
    if (record.kind != OptRecord::kBurstInc) {
        return {record.reg_id, 1};
    }
    return {record.reg_id, std::max<unsigned>(record.num_values, 1)};
}

// Whether the neighbours `first`, `second` of one run (the same unit, registers other than 0)
// change places: the second targets a lower register, and they write no register in common.
// Ordering by the first register alone could otherwise move an incrementing burst across a write
// to a register of its range and change what that register ends up holding.
bool Exchanges(OptRecord const& first, OptRecord const& second)
{
    RegisterSpan const a = SpanOf(first);
    RegisterSpan const b = SpanOf(second);
    return b.first < a.first && !a.Overlaps(b);
}

// Orders one run by exchanging neighbours until no exchange applies. However the exchanges are
// made, they end in the same order, so each entry is moved left as far as it goes, in turn.
void ExchangeWithinRun(OptRecord* run, std::size_t length)
{
    for (std::size_t k = 1; k < length; ++k) {
        for (std::size_t j = k; j > 0 && Exchanges(run[j - 1], run[j]); --j) {
            std::swap(run[j - 1], run[j]);
        }
    }
}

// Sorts a run stably by register: within a run the positions ascend, so they break ties.
void SortRunByRegister(OptRecord* run, std::size_t length)
{
    std::sort(run, run + length, [](OptRecord const& a, OptRecord const& b) {
        return a.reg_id != b.reg_id ? a.reg_id < b.reg_id : a.index < b.index;
    });
}

// Phase 1. Neighbouring writes of one unit are exchanged while the second one targets a lower,
// non-zero register and the two write no register in common. A barrier, a write of another unit
// or a write to register 0 never moves and nothing passes it, so the list splits into independent
// runs. In a run whose entries write one register each, two entries of different registers never
// share one, so the exchanges leave the run stably sorted by register: sorting it directly gives
// that order in O(n log n). Recorded programs have no bursts before optimising, so this is the
// case of every recorded blob. Returns whether any entry moved.
bool SortWriteRuns(std::vector<OptRecord>& records)
{
    bool moved = false;
    std::size_t i = 0;
    while (i < records.size()) {
        if (!records[i].Sorts()) {
            ++i;
            continue;
        }
        uint8_t const ip_id = records[i].ip_id;
        std::size_t end = i;
        bool single_registers = true;
        bool sorted = true;
        while (end < records.size() && records[end].Sorts() && records[end].ip_id == ip_id) {
            single_registers = single_registers && SpanOf(records[end]).count == 1;
            sorted = sorted && (end == i || records[end - 1].reg_id <= records[end].reg_id);
            ++end;
        }
        if (!single_registers) {
            ExchangeWithinRun(records.data() + i, end - i);
            moved = true;
        } else if (!sorted) {
            SortRunByRegister(records.data() + i, end - i);
            moved = true;
        }
        i = end;
    }
    return moved;
}

// Puts the list in the order of the records, which phase 1 permuted within runs; afterwards the
// record at each position describes the instruction there.
void ApplyOrder(Program::InstrList& list, std::vector<OptRecord>& records)
{
    Program::InstrList run;
    std::size_t i = 0;
    while (i < records.size()) {
        if (records[i].index == i) {
            ++i;
            continue;
        }
        // A permuted run covers positions [i, end) exactly: its records hold the same positions.
        std::size_t end = i;
        std::size_t highest = i;
        do {
            highest = std::max<std::size_t>(highest, records[end].index);
            ++end;
        } while (end <= highest);
        run.clear();
        for (std::size_t k = i; k < end; ++k) {
            run.push_back(std::move(list[records[k].index]));
        }
        for (std::size_t k = i; k < end; ++k) {
            list[k] = std::move(run[k - i]);
            records[k].index = static_cast<uint32_t>(k);
        }
        i = end;
    }
}

// What phase 2 has folded so far: the kind of burst a chain of neighbours has become.
struct Chain {
    enum Kind { kSingle, kBurst, kBurstInc };

    Kind kind = kSingle;
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    std::size_t num_values = 0;
};

// Decides whether `cur` folds into `chain`, and into which kind of burst. A chain of one entry is
// that entry itself; it is a full write or a burst.
bool Folds(Chain const& chain, OptRecord const& cur, Chain::Kind& result)
{
    if (!cur.IsWriteFamily() || cur.ip_id != chain.ip_id) {
        return false;
    }
    // A burst cannot hold more values than its count field: the chain closes at the limit and the
    // next write starts a new one.
    if (chain.num_values + cur.num_values > InstrBurstWrite::kMaxValues) {
        return false;
    }
    bool const cur_full = cur.kind == OptRecord::kFullWrite;
    unsigned const same = chain.reg_id;
    unsigned const following = chain.reg_id + static_cast<unsigned>(chain.num_values);

    switch (chain.kind) {
    case Chain::kSingle:
        if ((cur_full || cur.kind == OptRecord::kBurst) && cur.reg_id == same) {
            result = Chain::kBurst;
            return true;
        }
        if ((cur_full || cur.kind == OptRecord::kBurstInc) && cur.reg_id == same + 1) {
            result = Chain::kBurstInc;
            return true;
        }
        return false;
    case Chain::kBurst:
        if ((cur_full || cur.kind == OptRecord::kBurst) && cur.reg_id == same) {
            result = Chain::kBurst;
            return true;
        }
        return false;
    case Chain::kBurstInc:
        if ((cur_full || cur.kind == OptRecord::kBurstInc) && cur.reg_id == following) {
            result = Chain::kBurstInc;
            return true;
        }
        return false;
    }
    return false;
}

// Returns the number of entries from `first` that fold into one burst (1: none), and that burst's kind.
std::size_t ChainLength(std::vector<OptRecord> const& records, std::size_t first, Chain& chain)
{
    OptRecord const& head = records[first];
    if (head.kind != OptRecord::kFullWrite && head.kind != OptRecord::kBurst &&
        head.kind != OptRecord::kBurstInc) {
        return 1;
    }
    chain.ip_id = head.ip_id;
    chain.reg_id = head.reg_id;
    chain.num_values = head.num_values;
    chain.kind = head.kind == OptRecord::kBurst      ? Chain::kBurst
                 : head.kind == OptRecord::kBurstInc ? Chain::kBurstInc
                                                     : Chain::kSingle;
    std::size_t length = 1;
    Chain::Kind next_kind = chain.kind;
    while (first + length < records.size() && Folds(chain, records[first + length], next_kind)) {
        chain.num_values += records[first + length].num_values;
        chain.kind = next_kind;
        ++length;
    }
    return length;
}

// Appends copies of the values of one write-family instruction, in order.
void AppendValueCopies(InstrBase const& instr, std::vector<RelocValue const*>& values)
{
    if (instr.GetOpcode() == InstrBase::OP_WRITE) {
        values.push_back(InstrCast<InstrWrite>(instr).GetValue().Copy());
    } else {
        AppendBurstValueCopies(instr, values);
    }
}

}  // namespace

// Phase 2. One pass over neighbouring pairs (prev, cur): a matching pair becomes one burst, which
// is then compared with the next entry. The whole chain of merges starting at one entry is found
// on the records first and the resulting burst built once, with the values copied in order; this
// gives the instruction that merging pair by pair would end with, without copying a growing burst
// at every step. The list is compacted in place.
void Program::Optimize()
{
    std::vector<OptRecord> records;
    records.reserve(instructions.size());
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        records.push_back(RecordOf(*instructions[i], static_cast<uint32_t>(i)));
    }
    if (SortWriteRuns(records)) {
        ApplyOrder(instructions, records);
    }

    std::vector<RelocValue const*> values;
    std::size_t kept = 0;
    std::size_t i = 0;
    num_words = 0;
    while (i < records.size()) {
        Chain chain;
        std::size_t const length = ChainLength(records, i, chain);
        if (length == 1) {
            num_words += records[i].size;
            if (kept != i) {
                instructions[kept] = std::move(instructions[i]);
            }
        } else {
            values.clear();
            values.reserve(chain.num_values);
            for (std::size_t k = i; k < i + length; ++k) {
                AppendValueCopies(*instructions[k], values);
            }
            // Replaces the chain's first entry (or a moved-out slot before it); the others go below.
            instructions[kept] = chain.kind == Chain::kBurstInc
                                     ? Make<InstrBurstWriteInc>(chain.ip_id, chain.reg_id, values)
                                     : Make<InstrBurstWrite>(chain.ip_id, chain.reg_id, values);
            num_words += instructions[kept]->GetSize();
        }
        ++kept;
        i += length;
    }
    instructions.erase(instructions.begin() + static_cast<std::ptrdiff_t>(kept), instructions.end());
}

}  // namespace EpochController
