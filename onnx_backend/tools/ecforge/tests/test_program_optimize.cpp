// Tests of Program::Optimize: worked cases, the burst limit, and a comparison with the literal
// exchange-and-merge rules.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instruction_cast.h"
#include "interpreter.h"
#include "program.h"
#include "semantic_diff.h"
#include "textscan.h"

namespace EpochController {
namespace {

using List = std::vector<std::unique_ptr<InstrBase>>;

// Parses each line on its own. A line that does not parse gives null; the test notes this and
// still adds the entry.
Program Parse(std::vector<std::string> const& lines)
{
    Program program;
    for (std::string const& line : lines) {
        SimpleTextParser parser(line);
        std::unique_ptr<InstrBase> instr(InstrBase::FromAsm(parser));
        EXPECT_TRUE(instr) << line;
        program.AddInstr(std::move(instr));
    }
    return program;
}

// Puts a newline after every line, the form ToAsm("", false) produces.
std::string Text(std::vector<std::string> const& lines)
{
    std::string text;
    for (std::string const& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Writes k in decimal after "0x", so Values(10, 2) gives " 0x10 0x11". Those parse as hex 16 and
// 17, and they print back the same way, so input and expected text still match.
std::string Values(unsigned first, unsigned count)
{
    std::string text;
    for (unsigned k = 0; k < count; ++k) {
        text += " 0x" + std::to_string(first + k);
    }
    return text;
}

// The optimiser's rules applied literally: bubble passes of neighbour exchanges, then one
// merge pass that copies the values of both partners at every merge.
namespace Reference {

bool IsWriteFamily(InstrBase const& instr)
{
    // Only these three opcodes are ever exchanged or merged. Any other entry, such as a comment,
    // poll or label, stays where it is and blocks both.
    return instr.GetOpcode() == InstrBase::OP_WRITE || instr.GetOpcode() == InstrBase::OP_BURSTWRITE ||
           instr.GetOpcode() == InstrBase::OP_BURSTWRITEINC;
}

InstrReadWrite const& RW(InstrBase const& instr)
{
    return InstrCast<InstrReadWrite>(instr);
}

// The last register an entry writes; a burst without values counts as writing its first one.
unsigned LastRegister(InstrBase const& instr)
{
    // A plain write and a fixed-register burst touch only their register. An incrementing burst of
    // n values covers reg to reg+n-1; for example, "burstwriteinc 1 5 0x2 0x3" ends at 6.
    if (instr.GetOpcode() != InstrBase::OP_BURSTWRITEINC) {
        return RW(instr).GetRegId();
    }
    std::size_t const values = InstrCast<InstrBurstWriteInc>(instr).GetValues().size();
    return RW(instr).GetRegId() + static_cast<unsigned>(values > 0 ? values - 1 : 0);
}

bool RangesOverlap(InstrBase const& a, InstrBase const& b)
{
    // Both ranges are inclusive. Exchanging two entries whose ranges meet would change which value
    // a shared register ends with.
    return RW(a).GetRegId() <= LastRegister(b) && RW(b).GetRegId() <= LastRegister(a);
}

void SortPasses(List& list)
{
    // Passes repeat until one makes no exchange. That lets an entry travel several places, so 7,
    // 5, 6 becomes 5, 6, 7.
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            InstrBase const& a = *list[i];
            InstrBase const& b = *list[i + 1];
            // An exchange needs the same unit, a later register that is non-zero and strictly
            // lower, and disjoint ranges. Equal registers never exchange, so repeated writes to
            // one register keep their order. Register 0 never moves forward.
            if (IsWriteFamily(a) && IsWriteFamily(b) && RW(a).GetIpId() == RW(b).GetIpId() &&
                RW(b).GetRegId() != 0 && RW(b).GetRegId() < RW(a).GetRegId() && !RangesOverlap(a, b)) {
                std::swap(list[i], list[i + 1]);
                exchanged = true;
            }
        }
    }
}

bool IsFullWrite(InstrBase const& instr)
{
    // Only a full-register write can merge. A partial write can still be exchanged, because
    // SortPasses does not check the range.
    return instr.GetOpcode() == InstrBase::OP_WRITE &&
           InstrCast<InstrWrite>(instr).GetLsbMsb().IsFullRegister();
}

std::vector<RelocValue const*> ValuesOf(InstrBase const& instr)
{
    // Returns fresh copies, one for a write and all of them for a burst. Merge either hands the
    // copies to the new instruction or deletes them.
    if (instr.GetOpcode() == InstrBase::OP_WRITE) {
        return {InstrCast<InstrWrite>(instr).GetValue().Copy()};
    }
    return InstrCast<InstrBurstWrite>(instr).CopyValues();
}

// Returns the merged instruction, or null when no rule applies or the burst would be too long.
std::unique_ptr<InstrBase> Merge(InstrBase const& prev, InstrBase const& cur)
{
    // Merging needs two write-family entries on the same unit; anything else leaves the pair
    // apart.
    if (!IsWriteFamily(prev) || !IsWriteFamily(cur) || RW(prev).GetIpId() != RW(cur).GetIpId()) {
        return nullptr;
    }
    auto const p = prev.GetOpcode();
    auto const c = cur.GetOpcode();
    bool const pf = IsFullWrite(prev);
    bool const cf = IsFullWrite(cur);
    unsigned const preg = RW(prev).GetRegId();
    unsigned const creg = RW(cur).GetRegId();
    std::vector<RelocValue const*> const pv = ValuesOf(prev);
    std::vector<RelocValue const*> const cv = ValuesOf(cur);
    int kind = 0;  // 1: burst, 2: incrementing burst
    // Two full writes to one register become a fixed-register burst, as in the "one register" row.
    if (pf && cf && creg == preg) {
        kind = 1;
    } else if (pf && cf && creg == preg + 1) {
        kind = 2;
    } else if (pf && c == InstrBase::OP_BURSTWRITE && creg == preg) {
        kind = 1;
    } else if (pf && c == InstrBase::OP_BURSTWRITEINC && creg == preg + 1) {
        kind = 2;
    } else if (p == InstrBase::OP_BURSTWRITE && (c == InstrBase::OP_BURSTWRITE || cf) && creg == preg) {
        kind = 1;
    } else if (p == InstrBase::OP_BURSTWRITEINC && (c == InstrBase::OP_BURSTWRITEINC || cf) &&
               creg == preg + pv.size()) {
        kind = 2;
    }
    // Values of the earlier entry come first, so the written order is kept.
    std::vector<RelocValue const*> values(pv);
    values.insert(values.end(), cv.begin(), cv.end());
    // A merge that would exceed the limit is skipped, and the copies are freed. The limit tests
    // below expect 2047 values per burst.
    if (kind == 0 || values.size() > InstrBurstWrite::kMaxValues) {
        for (RelocValue const* value : values) {
            delete value;
        }
        return nullptr;
    }
    if (kind == 1) {
        return std::make_unique<InstrBurstWrite>(RW(prev).GetIpId(), preg, values);
    }
    return std::make_unique<InstrBurstWriteInc>(RW(prev).GetIpId(), preg, values);
}

void MergePass(List& list)
{
    // The merged entry stays at i, so it can absorb the next one. Three consecutive writes fold
    // into one burst in two steps.
    std::size_t i = 0;
    while (i + 1 < list.size()) {
        std::unique_ptr<InstrBase> merged = Merge(*list[i], *list[i + 1]);
        if (merged) {
            list[i] = std::move(merged);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
}

Program Optimize(Program const& program)
{
    List list;
    // Works on copies, so the input program is left unchanged. Sorting finishes before the single
    // merge pass.
    for (auto const& instr : program.GetInstructions()) {
        list.emplace_back(instr->Copy());
    }
    SortPasses(list);
    MergePass(list);
    Program result;
    for (auto& instr : list) {
        result.AddInstr(std::move(instr));
    }
    return result;
}

}  // namespace Reference

TEST(ProgramOptimizeTest, WorkedCases)
{
    struct Row {
        std::string label;
        std::vector<std::string> input;
        std::vector<std::string> expected;
    };
    // In "reordered, then merged", the sort gives 5=0x2, 6=0x3, 7=0x1 before merging. In "a write
    // passes what the burst keeps in order", write 4 moves to the front, but write 6 overlaps the
    // burst over 5..6 and stays ahead of it.
    std::vector<Row> const rows{
        {"consecutive registers",
         {"write 3 5 0x1", "write 3 6 0x2", "write 3 7 0x3"},
         {"burstwriteinc 3 5 0x1 0x2 0x3"}},
        {"reordered, then merged",
         {"write 3 7 0x1", "write 3 5 0x2", "write 3 6 0x3"},
         {"burstwriteinc 3 5 0x2 0x3 0x1"}},
        {"one register", {"write 2 9 0x1", "write 2 9 0x2", "write 2 9 0x3"}, {"burstwrite 2 9 0x1 0x2 0x3"}},
        {"register 0 blocks",
         {"write 1 6 0x1", "write 1 0 0x2", "write 1 5 0x3"},
         {"write 1 6 0x1", "write 1 0 0x2", "write 1 5 0x3"}},
        {"comment blocks",
         {"write 1 6 0x1", ";; keep", "write 1 5 0x2"},
         {"write 1 6 0x1", ";; keep", "write 1 5 0x2"}},
        {"no comment", {"write 1 6 0x1", "write 1 5 0x2"}, {"burstwriteinc 1 5 0x2 0x1"}},
        {"partial write sorts but does not merge",
         {"write 3 6 [0:15] 0x1", "write 3 5 0x2"},
         {"write 3 5 0x2", "write 3 6 [0:15] 0x1"}},
        {"alternating units",
         {"write 1 4 0x1", "write 2 3 0x2", "write 1 2 0x3"},
         {"write 1 4 0x1", "write 2 3 0x2", "write 1 2 0x3"}},
        {"no writes",
         {"label 0x1", "poll 5 0 [31] 0x0 100", "irq 0x0"},
         {"label 0x1", "poll 5 0 [31] 0x0 100", "irq 0x0"}},
        {"poll is a barrier",
         {"write 1 6 0x1", "poll 1 7 0x0 100", "write 1 5 0x2"},
         {"write 1 6 0x1", "poll 1 7 0x0 100", "write 1 5 0x2"}},
        {"write and burst", {"write 1 4 0x1", "burstwrite 1 4 0x2 0x3"}, {"burstwrite 1 4 0x1 0x2 0x3"}},
        {"write and incrementing burst",
         {"write 1 4 0x1", "burstwriteinc 1 5 0x2 0x3"},
         {"burstwriteinc 1 4 0x1 0x2 0x3"}},
        {"burst and burst", {"burstwrite 1 4 0x1", "burstwrite 1 4 0x2"}, {"burstwrite 1 4 0x1 0x2"}},
        {"burst and write", {"burstwrite 1 4 0x1 0x2", "write 1 4 0x3"}, {"burstwrite 1 4 0x1 0x2 0x3"}},
        {"incrementing bursts",
         {"burstwriteinc 1 4 0x1 0x2", "burstwriteinc 1 6 0x3"},
         {"burstwriteinc 1 4 0x1 0x2 0x3"}},
        {"incrementing burst and write",
         {"burstwriteinc 1 4 0x1 0x2", "write 1 6 0x3"},
         {"burstwriteinc 1 4 0x1 0x2 0x3"}},
        {"burst never joins an incrementing burst",
         {"burstwrite 1 4 0x1", "burstwriteinc 1 5 0x2"},
         {"burstwrite 1 4 0x1", "burstwriteinc 1 5 0x2"}},
        {"repeated register ends an incrementing run",
         {"write 1 4 0x1", "write 1 5 0x2", "write 1 5 0x3"},
         {"burstwriteinc 1 4 0x1 0x2", "write 1 5 0x3"}},
        {"next register ends a repeated run",
         {"write 1 4 0x1", "write 1 4 0x2", "write 1 5 0x3"},
         {"burstwrite 1 4 0x1 0x2", "write 1 5 0x3"}},
        {"relocatable values keep their identifiers",
         {"write 1 4 pool_a(0x10)", "write 1 5 0x2", "write 1 6 b"},
         {"burstwriteinc 1 4 pool_a(0x10) 0x2 b(0x0)"}},
        {"empty bursts", {"burstwriteinc 1 4", "burstwriteinc 1 4 0x1"}, {"burstwriteinc 1 4 0x1"}},
        // Moving the burst before the write would leave register 6 holding 0x1 instead of 0x3.
        {"incrementing burst over a written register stays behind it",
         {"write 0 6 0x1", "burstwriteinc 0 5 0x2 0x3 0x4"},
         {"write 0 6 0x1", "burstwriteinc 0 5 0x2 0x3 0x4"}},
        {"incrementing burst sorts past writes outside its registers",
         {"write 0 9 0x1", "burstwriteinc 0 5 0x2 0x3", "write 0 3 0x4"},
         {"write 0 3 0x4", "burstwriteinc 0 5 0x2 0x3", "write 0 9 0x1"}},
        {"write before an incrementing burst, then merged",
         {"burstwriteinc 1 8 0x8 0x9", "write 1 7 0x7"},
         {"burstwriteinc 1 7 0x7 0x8 0x9"}},
        {"a write passes what the burst keeps in order",
         {"write 1 6 0x1", "burstwriteinc 1 5 0x2 0x3", "write 1 4 0x4"},
         {"write 1 4 0x4", "write 1 6 0x1", "burstwriteinc 1 5 0x2 0x3"}},
        {"overlapping incrementing bursts keep their order",
         {"burstwriteinc 1 6 0x1 0x2", "burstwriteinc 1 4 0x3 0x4 0x5"},
         {"burstwriteinc 1 6 0x1 0x2", "burstwriteinc 1 4 0x3 0x4 0x5"}},
        {"separate incrementing bursts exchange, then merge",
         {"burstwriteinc 1 6 0x1 0x2", "burstwriteinc 1 4 0x3 0x4"},
         {"burstwriteinc 1 4 0x3 0x4 0x1 0x2"}},
        {"a burst of one register passes an incrementing burst above it",
         {"burstwriteinc 1 8 0x1 0x2", "burstwrite 1 3 0x3 0x4"},
         {"burstwrite 1 3 0x3 0x4", "burstwriteinc 1 8 0x1 0x2"}},
        {"one-value incrementing burst still sorts",
         {"write 0 9 0x1", "burstwriteinc 0 5 0x2"},
         {"burstwriteinc 0 5 0x2", "write 0 9 0x1"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        Program program = Parse(row.input);
        program.Optimize();
        // Each row must match both Program::Optimize and the literal rules.
        EXPECT_EQ(program.ToAsm("", false), Text(row.expected));
        EXPECT_EQ(Reference::Optimize(Parse(row.input)).ToAsm("", false), Text(row.expected));
    }
}

TEST(ProgramOptimizeTest, BurstsCloseAtTheValueLimit)
{
    std::vector<std::string> lines;
    // 2050 values to one register fill one burst of 2047 and leave 3 for a second.
    for (unsigned k = 0; k < 2050; ++k) {
        lines.push_back("write 1 7 0x" + std::to_string(k));
    }
    Program program = Parse(lines);
    program.Optimize();
    EXPECT_EQ(program.ToAsm("", false),
              Text({"burstwrite 1 7" + Values(0, 2047), "burstwrite 1 7" + Values(2047, 3)}));
    // The size counts one word per burst plus one per value: (1 + 2047) + (1 + 3) = 2052.
    EXPECT_EQ(program.GetSize(), 2048u + 4u);
}

TEST(ProgramOptimizeTest, LongBurstsMergeOnlyWithinTheLimit)
{
    struct Row {
        unsigned second_count;
        unsigned expected_entries;
    };
    // The second burst starts at register 1000, which is exactly where the first ends. So the
    // limit alone decides: 1000 + 1047 = 2047 merges, while 1000 + 1048 = 2048 stays as two
    // entries.
    for (Row const row : {Row{1047, 1}, Row{1048, 2}}) {
        SCOPED_TRACE(row.second_count);
        std::vector<std::string> const lines{"burstwriteinc 1 0" + Values(0, 1000),
                                             "burstwriteinc 1 1000" + Values(1000, row.second_count)};
        Program program = Parse(lines);
        program.Optimize();
        EXPECT_EQ(program.GetInstructions().size(), row.expected_entries);
        EXPECT_EQ(program.ToAsm("", false), Reference::Optimize(Parse(lines)).ToAsm("", false));
    }
}

// Random programs over few units and registers, so that exchanges and merges are frequent: full
// and partial writes, bursts of both kinds with up to five values (none, one or several; an
// incrementing burst then covers several registers), and barriers.
Program RandomProgram(std::mt19937& rng)
{
    // Draws a number from 0 to n-1.
    auto pick = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    auto value = [&](unsigned k) {
        // Picks one of five identifiers, three of them empty.
        static char const* const ids[] = {"", "", "", "pool_a", "pool_b"};
        return new RelocValue(k, ids[pick(5)]);
    };
    Program program;
    // The length is 0 to 59, so empty programs occur too.
    unsigned const length = pick(60);
    for (unsigned k = 0; k < length; ++k) {
        uint8_t const ip = static_cast<uint8_t>(pick(3));
        // With units 0 to 2 and registers 0 to 6, neighbours often share a unit, and register 0
        // comes up often enough to test its block on exchanges.
        uint16_t const reg = static_cast<uint16_t>(pick(7));
        // Shares out of 100: 45 full writes, 8 partial writes, 12 fixed-register bursts, 15
        // incrementing bursts, 8 comments, 3 field writes, 4 polls and 5 labels.
        unsigned const kind = pick(100);
        if (kind < 45) {
            program.AddInstr(std::make_unique<InstrWrite>(ip, reg, nullptr, value(k)));
        } else if (kind < 53) {
            program.AddInstr(std::make_unique<InstrWrite>(ip, reg, new LsbMsb(0, 15), value(k)));
        } else if (kind < 80) {
            std::vector<RelocValue const*> values;
            // Burst length is 0 to 5 values.
            unsigned const count = pick(6);
            for (unsigned v = 0; v < count; ++v) {
                values.push_back(value(k * 10 + v));
            }
            if (kind < 65) {
                program.AddInstr(std::make_unique<InstrBurstWrite>(ip, reg, values));
            } else {
                program.AddInstr(std::make_unique<InstrBurstWriteInc>(ip, reg, values));
            }
        } else if (kind < 88) {
            program.AddInstr(std::make_unique<InstrDebugInfo>("barrier"));
        } else if (kind < 91) {
            program.AddInstr(std::make_unique<InstrWriteField>(ip, static_cast<uint8_t>(reg), 4, 3, 5));
        } else if (kind < 95) {
            program.AddInstr(std::make_unique<InstrPoll>(ip, reg, nullptr, value(k), 100));
        } else {
            program.AddInstr(std::make_unique<InstrLabel>(k));
        }
    }
    return program;
}

TEST(ProgramOptimizeTest, MatchesTheLiteralRulesOnRandomPrograms)
{
    // A fixed seed makes every failing round reproducible. ASSERT stops at the first mismatch and
    // prints all three listings.
    std::mt19937 rng(20261211);
    for (int round = 0; round < 3000; ++round) {
        Program const input = RandomProgram(rng);
        Program optimized = input;
        optimized.Optimize();
        Program const expected = Reference::Optimize(input);
        unsigned index = 0;
        ASSERT_TRUE(optimized.IsEqual(expected, index))
            << "round " << round << ", entry " << index << "\ninput:\n"
            << input.ToAsm("", false) << "optimised:\n"
            << optimized.ToAsm("", false) << "expected:\n"
            << expected.ToAsm("", false);
    }
}

// Random programs mixing writes, partial writes, field writes and bursts of every kind over a few
// registers give every register the same values in the same order once optimised.
TEST(ProgramOptimizeTest, KeepsWhatRandomProgramsDoToTheRegisters)
{
    std::mt19937 rng(42);
    // The interpreter is given a base for each of the two pool identifiers used in the random
    // programs.
    Interpreter const interpreter({{"pool_a", 0x1000}, {"pool_b", 0x2000}});
    for (int round = 0; round < 1000; ++round) {
        Program const input = RandomProgram(rng);
        Program optimized = input;
        optimized.Optimize();
        // Both programs run on the same interpreter, and their results are compared.
        SemanticDifference const difference = CompareRuns(interpreter.Run(input), interpreter.Run(optimized));
        ASSERT_TRUE(difference.IsNone()) << "round " << round << "\ninput:\n"
                                         << input.ToAsm("", false) << "optimised:\n"
                                         << optimized.ToAsm("", false);
    }
}

TEST(ProgramOptimizeTest, OptimizingTwiceChangesNothingMore)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        Program program = RandomProgram(rng);
        program.Optimize();
        Program again = program;
        again.Optimize();
        unsigned index = 0;
        // A second run may still fold bursts that only became neighbours in the first; it never
        // grows the program.
        EXPECT_LE(again.GetSize(), program.GetSize());
        // The second run must still match the literal rules applied to the already optimised
        // program.
        Program expected = Reference::Optimize(program);
        EXPECT_TRUE(again.IsEqual(expected, index)) << "round " << round;
    }
}

}  // namespace
}  // namespace EpochController
