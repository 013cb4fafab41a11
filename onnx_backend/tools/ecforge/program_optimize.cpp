// Program::Optimize: orders the register writes of each run by register, then folds neighbours into bursts.
#include <algorithm>
#include <memory>
#include <vector>

#include "instruction_cast.h"
#include "program.h"

namespace EpochController {

namespace {

bool IsWriteFamily(InstrBase const& instr)
{
    InstrBase::Opcode const op = instr.GetOpcode();
    return op == InstrBase::OP_WRITE || op == InstrBase::OP_BURSTWRITE || op == InstrBase::OP_BURSTWRITEINC;
}

// A write that replaces the whole register, the only kind of single write that joins a burst.
InstrWrite const* AsFullWrite(InstrBase const& instr)
{
    if (instr.GetOpcode() != InstrBase::OP_WRITE) {
        return nullptr;
    }
    auto const& write = InstrCast<InstrWrite>(instr);
    return write.GetLsbMsb().IsFullRegister() ? &write : nullptr;
}

// The registers an entry of the write family writes: `count` registers from `first`. A burst
// without values is taken to cover its first register: every span then starts at its entry's
// register, which makes the order the exchanges end in independent of the order they are made in.
struct RegisterSpan {
    unsigned first;
    std::size_t count;

    bool Overlaps(RegisterSpan const& other) const
    {
        return first < other.first + other.count && other.first < first + count;
    }
};

RegisterSpan SpanOf(InstrBase const& instr)
{
    unsigned const reg_id = InstrCast<InstrReadWrite>(instr).GetRegId();
    if (instr.GetOpcode() != InstrBase::OP_BURSTWRITEINC) {
        return {reg_id, 1};
    }
    return {reg_id, std::max<std::size_t>(InstrCast<InstrBurstWriteInc>(instr).GetValues().size(), 1)};
}

// Whether the neighbours `first`, `second` of one run (the same unit, registers other than 0)
// change places: the second targets a lower register, and they write no register in common.
// Ordering by the first register alone could otherwise move an incrementing burst across a write
// to a register of its range and change what that register ends up holding.
bool Exchanges(InstrBase const& first, InstrBase const& second)
{
    RegisterSpan const a = SpanOf(first);
    RegisterSpan const b = SpanOf(second);
    return b.first < a.first && !a.Overlaps(b);
}

// Orders one run by exchanging neighbours until no exchange applies. However the exchanges are
// made, they end in the same order, so each entry is moved left as far as it goes, in turn.
void ExchangeWithinRun(Program::InstrList& list, std::size_t begin, std::size_t end)
{
    for (std::size_t k = begin + 1; k < end; ++k) {
        for (std::size_t j = k; j > begin && Exchanges(*list[j - 1], *list[j]); --j) {
            std::swap(list[j - 1], list[j]);
        }
    }
}

// One entry of a run being sorted: its register and its position in the run.
struct RunEntry {
    uint16_t reg_id;
    uint32_t index;

    // Equal registers keep their order: the sort is stable by register.
    bool operator<(RunEntry const& other) const
    {
        return reg_id != other.reg_id ? reg_id < other.reg_id : index < other.index;
    }
};

// Sorts the run [begin, end) stably by register. The sort works on compact records of register and
// position rather than on the instructions, which lie scattered on the heap, and each instruction
// is then moved once to its place; a run already in order, the usual case, moves nothing.
void SortRunByRegister(Program::InstrList& list, std::size_t begin, std::size_t end,
                       std::vector<RunEntry>& order)
{
    order.clear();
    bool sorted = true;
    for (std::size_t k = begin; k < end; ++k) {
        uint16_t const reg_id = InstrCast<InstrReadWrite>(*list[k]).GetRegId();
        sorted = sorted && (order.empty() || order.back().reg_id <= reg_id);
        order.push_back({reg_id, static_cast<uint32_t>(k - begin)});
    }
    if (sorted) {
        return;
    }
    std::sort(order.begin(), order.end());
    Program::InstrList moved;
    moved.reserve(end - begin);
    for (RunEntry const& entry : order) {
        moved.push_back(std::move(list[begin + entry.index]));
    }
    std::move(moved.begin(), moved.end(), list.begin() + static_cast<std::ptrdiff_t>(begin));
}

// Phase 1. Neighbouring writes of one unit are exchanged while the second one targets a lower,
// non-zero register and the two write no register in common. A barrier, a write of another unit
// or a write to register 0 never moves and nothing passes it, so the list splits into independent
// runs. In a run whose entries write one register each, two entries of different registers never
// share one, so the exchanges leave the run stably sorted by register: sorting it directly gives
// that order in O(n log n). Recorded programs have no bursts before optimising, so this is the
// case of every recorded blob.
void SortWriteRuns(Program::InstrList& list)
{
    std::vector<RunEntry> order;
    auto const reg_of = [](std::unique_ptr<InstrBase> const& instr) {
        return InstrCast<InstrReadWrite>(*instr).GetRegId();
    };
    auto const sortable = [&reg_of](std::unique_ptr<InstrBase> const& instr) {
        return IsWriteFamily(*instr) && reg_of(instr) != 0;
    };
    std::size_t i = 0;
    while (i < list.size()) {
        if (!sortable(list[i])) {
            ++i;
            continue;
        }
        uint8_t const ip_id = InstrCast<InstrReadWrite>(*list[i]).GetIpId();
        std::size_t end = i;
        bool single_registers = true;
        while (end < list.size() && sortable(list[end]) &&
               InstrCast<InstrReadWrite>(*list[end]).GetIpId() == ip_id) {
            single_registers = single_registers && SpanOf(*list[end]).count == 1;
            ++end;
        }
        if (single_registers) {
            SortRunByRegister(list, i, end, order);
        } else {
            ExchangeWithinRun(list, i, end);
        }
        i = end;
    }
}

// What phase 2 has folded so far: the first instruction of a chain and the kind of burst the
// chain has become.
struct Chain {
    enum Kind { kSingle, kBurst, kBurstInc };

    std::size_t first = 0;  // position of the chain's first instruction
    std::size_t count = 0;  // instructions folded into the chain
    Kind kind = kSingle;
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    std::size_t num_values = 0;
};

// The number of values an instruction would contribute to a burst.
std::size_t NumValues(InstrBase const& instr)
{
    if (instr.GetOpcode() == InstrBase::OP_WRITE) {
        return 1;
    }
    return InstrCast<InstrBurstWrite>(instr).GetValues().size();
}

// Decides whether `cur` folds into `chain`, and into which kind of burst. A chain holding one
// instruction stands for that instruction itself.
bool Folds(Chain const& chain, InstrBase const& prev_first, InstrBase const& cur, Chain::Kind& result)
{
    if (!IsWriteFamily(cur) || !IsWriteFamily(prev_first)) {
        return false;
    }
    auto const& cur_rw = InstrCast<InstrReadWrite>(cur);
    if (cur_rw.GetIpId() != chain.ip_id) {
        return false;
    }
    // A burst cannot hold more values than its count field: the chain closes at the limit and the
    // next write starts a new one.
    if (chain.num_values + NumValues(cur) > InstrBurstWrite::kMaxValues) {
        return false;
    }
    bool const cur_full = AsFullWrite(cur) != nullptr;
    InstrBase::Opcode const cur_op = cur.GetOpcode();
    unsigned const same = chain.reg_id;
    unsigned const following = chain.reg_id + chain.num_values;

    switch (chain.kind) {
    case Chain::kSingle: {
        if (AsFullWrite(prev_first) == nullptr) {
            return false;
        }
        if (cur_full && cur_rw.GetRegId() == same) {
            result = Chain::kBurst;
            return true;
        }
        if (cur_full && cur_rw.GetRegId() == same + 1) {
            result = Chain::kBurstInc;
            return true;
        }
        if (cur_op == InstrBase::OP_BURSTWRITE && cur_rw.GetRegId() == same) {
            result = Chain::kBurst;
            return true;
        }
        if (cur_op == InstrBase::OP_BURSTWRITEINC && cur_rw.GetRegId() == same + 1) {
            result = Chain::kBurstInc;
            return true;
        }
        return false;
    }
    case Chain::kBurst:
        if ((cur_full || cur_op == InstrBase::OP_BURSTWRITE) && cur_rw.GetRegId() == same) {
            result = Chain::kBurst;
            return true;
        }
        return false;
    case Chain::kBurstInc:
        if ((cur_full || cur_op == InstrBase::OP_BURSTWRITEINC) && cur_rw.GetRegId() == following) {
            result = Chain::kBurstInc;
            return true;
        }
        return false;
    }
    return false;
}

// Appends copies of the values of one write-family instruction, in order.
void AppendValueCopies(InstrBase const& instr, std::vector<RelocValue const*>& values)
{
    if (instr.GetOpcode() == InstrBase::OP_WRITE) {
        values.push_back(InstrCast<InstrWrite>(instr).GetValue().Copy());
        return;
    }
    for (auto const& value : InstrCast<InstrBurstWrite>(instr).GetValues()) {
        values.push_back(value.Copy());
    }
}

// Builds the burst that replaces the `chain.count` instructions from `chain.first`.
std::unique_ptr<InstrBase> BuildBurst(Chain const& chain, Program::InstrList const& list)
{
    std::vector<RelocValue const*> values;
    values.reserve(chain.num_values);
    for (std::size_t k = 0; k < chain.count; ++k) {
        AppendValueCopies(*list[chain.first + k], values);
    }
    if (chain.kind == Chain::kBurstInc) {
        return std::make_unique<InstrBurstWriteInc>(chain.ip_id, chain.reg_id, values);
    }
    return std::make_unique<InstrBurstWrite>(chain.ip_id, chain.reg_id, values);
}

// Phase 2. One pass over neighbouring pairs (prev, cur): a matching pair becomes one burst, which
// is then compared with the next entry. The whole chain of merges starting at one instruction is
// found first and the resulting burst built once, with the values copied in order; this gives
// the instruction that merging pair by pair would end with, without copying a growing burst at
// every step.
void FoldIntoBursts(Program::InstrList& list)
{
    Program::InstrList result;
    result.reserve(list.size());
    std::size_t i = 0;
    while (i < list.size()) {
        InstrBase const& first = *list[i];
        Chain chain;
        chain.first = i;
        chain.count = 1;
        if (IsWriteFamily(first)) {
            auto const& rw = InstrCast<InstrReadWrite>(first);
            chain.ip_id = rw.GetIpId();
            chain.reg_id = rw.GetRegId();
            chain.num_values = NumValues(first);
            chain.kind = first.GetOpcode() == InstrBase::OP_BURSTWRITE      ? Chain::kBurst
                         : first.GetOpcode() == InstrBase::OP_BURSTWRITEINC ? Chain::kBurstInc
                                                                            : Chain::kSingle;
            Chain::Kind next_kind = chain.kind;
            while (i + chain.count < list.size() && Folds(chain, first, *list[i + chain.count], next_kind)) {
                chain.num_values += NumValues(*list[i + chain.count]);
                chain.kind = next_kind;
                ++chain.count;
            }
        }
        if (chain.count == 1) {
            result.push_back(std::move(list[i]));
        } else {
            result.push_back(BuildBurst(chain, list));
        }
        i += chain.count;
    }
    list = std::move(result);
}

}  // namespace

void Program::Optimize()
{
    SortWriteRuns(instructions);
    FoldIntoBursts(instructions);
}

}  // namespace EpochController
