// Tests of the semantic comparison: reports of each kind of difference, and the optimiser checked against it
// on random programs.
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "assembler_test_util.h"
#include "interpreter.h"
#include "program.h"
#include "semantic_diff.h"

namespace EpochController::test {
namespace {

// Runs each program in a fresh interpreter and formats only the first difference CompareRuns
// returns, naming the two sides "a.s" and "b.s".
std::string Report(Program const& a, Program const& b)
{
    RunResult const run_a = Interpreter().Run(a);
    RunResult const run_b = Interpreter().Run(b);
    return SemanticDiffReport(CompareRuns(run_a, run_b), run_a, "a.s", "b.s");
}

// One table case: the name becomes the scoped trace, a and b are the assembly lines of the two
// programs, and report is the exact text expected.
struct DiffRow {
    std::string name;
    std::vector<std::string> a;
    std::vector<std::string> b;
    std::string report;
};

TEST(SemanticDiff, ReportsTheFirstDifferenceInUserTerms)
{
    // The word offsets in these reports advance by two for each write and by one for each label,
    // so in "a different value" the label is at word 0, the first write at word 1 and the second
    // at word 3. In the burst row, burstwriteinc 3 12 0x1 0x2 writes 0x1 to register 12 and 0x2 to
    // register 13. Each register then sees the same values in the same order as in a (12: 0x1 then
    // 0x5; 13: 0x2), and comments are not events, so both programs count as equal.
    std::vector<DiffRow> const rows = {
        {"identical",
         {"label 0x1", "write 3 12 0x10", "irq 0x0"},
         {"label 0x1", "write 3 12 0x10", "irq 0x0"},
         "The programs are equivalent: 1 register write, 2 other events, 1 register not zero at the end\n"},
        {"empty programs",
         {},
         {},
         "The programs are equivalent: 0 register writes, 0 other events, 0 registers not "
         "zero at the end\n"},
        {"writes to different registers in another order, comments, bursts",
         {";; one", "write 3 13 0x2", "write 3 12 0x1", "write 3 12 0x5", "writefield 0 1 [0:7] 0x9"},
         {"burstwriteinc 3 12 0x1 0x2", ";; two", "writefield 0 1 [0:7] 0x9", "burstwrite 3 12 0x5"},
         "The programs are equivalent: 4 register writes, 0 other events, 3 registers not zero at the end\n"},
        {"a different value",
         {"label 0x1", "write 3 12 0x10", "write 3 12 0x11"},
         {"label 0x1", "write 3 12 0x10", "write 3 12 0x12"},
         "The programs differ at unit 3 register 12: write 2 of that register after event 1 (label 0x1)\n"
         "  a.s: 0x11 from the write at word 3\n"
         "  b.s: 0x12 from the write at word 3\n"},
        {"two writes of one register swapped",
         {"write 3 12 0x1", "write 3 12 0x2"},
         {"write 3 12 0x2", "write 3 12 0x1"},
         "The programs differ at unit 3 register 12: write 1 of that register before the first event\n"
         "  a.s: 0x1 from the write at word 0\n"
         "  b.s: 0x2 from the write at word 0\n"},
        {"a write missing in the second program",
         {"write 3 12 0x1", "write 0 0 0x1", "irq 0x0"},
         {"write 0 0 0x1", "irq 0x0"},
         "The programs differ at unit 3 register 12: write 1 of that register before the first event\n"
         "  a.s: 0x1 from the write at word 0\n"
         "  b.s: no such write (the register is written 0 times there)\n"},
        {"an extra write in the second program",
         {"label 0x0", "write 0 0 0x1"},
         {"label 0x0", "write 0 0 0x1", "burstwrite 0 0 0x1"},
         "The programs differ at unit 0 register 0: write 2 of that register after event 1 (label 0x0)\n"
         "  a.s: no such write (the register is written 1 time there)\n"
         "  b.s: 0x1 from the burstwrite at word 3\n"},
        {"a write moved across an event",
         {"write 1 1 0x1", "poll 1 2 [0] 0x1 100"},
         {"poll 1 2 [0] 0x1 100", "write 1 1 0x1"},
         "The programs differ at unit 1 register 1: write 1 of that register before the first event\n"
         "  a.s: 0x1 from the write at word 0\n"
         "  b.s: no such write (the register is written 0 times there)\n"},
        {"a different event",
         {"label 0x1", "irq 0x0"},
         {"label 0x2", "irq 0x0"},
         "The programs differ at event 1:\n"
         "  a.s: word 0: label 0x1\n"
         "  b.s: word 0: label 0x2\n"},
        {"a poll with another interval",
         {"poll 5 0 [31] 0x1 100"},
         {"poll 5 0 [31] 0x1 200"},
         "The programs differ at event 1:\n"
         "  a.s: word 0: poll 5 0 [31] 0x1 100 (taken as satisfied)\n"
         "  b.s: word 0: poll 5 0 [31] 0x1 200 (taken as satisfied)\n"},
        {"an event only in the first program",
         {"label 0x1", "load 1 2", "irq 0x0"},
         {"label 0x1", "irq 0x0"},
         "The programs differ at event 2:\n"
         "  a.s: word 1: load 1 2 (not executed on the host)\n"
         "  b.s: word 1: irq 0x0\n"},
        {"the second program ends early",
         {"label 0x1", "stop 0x0"},
         {"label 0x1"},
         "The programs differ at event 2:\n"
         "  a.s: word 1: stop 0x0 (end of the run)\n"
         "  b.s: none (the run ends after 1 event)\n"},
        {"writes after a stop do not count",
         {"stop 0x0", "write 0 1 0x1"},
         {"stop 0x0"},
         "The programs are equivalent: 0 register writes, 1 other event, 0 registers not zero at the end\n"},
        {"the same offset from another symbol",
         {"write 0 1 pool_a(0x4)"},
         {"write 0 1 pool_b(0x4)"},
         "The programs differ at unit 0 register 1: write 1 of that register before the first event\n"
         "  a.s: pool_a(0x4) from the write at word 0\n"
         "  b.s: pool_b(0x4) from the write at word 0\n"},
        {"a relocatable and an absolute value",
         {"write 0 1 pool_a(0x4)"},
         {"write 0 1 0x4"},
         "The programs differ at unit 0 register 1: write 1 of that register before the first event\n"
         "  a.s: pool_a(0x4) from the write at word 0\n"
         "  b.s: 0x4 from the write at word 0\n"},
    };
    // SCOPED_TRACE tags any failure with the row name, so a failure points to its case even though
    // every row runs in one test.
    for (DiffRow const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Report(ProgramOf(row.a), ProgramOf(row.b)), row.report);
    }
}

// Register 7 gets 0x1 then 0x2 in a, and 0x1 then 0x3 from the burst in b. The first writes match,
// so the difference is write 2. The burst sits at word 1, right after the one-word label.
TEST(SemanticDiff, DescribesTheDifferenceInItsFields)
{
    RunResult const a = Interpreter().Run(ProgramOf({"label 0x1", "write 2 7 0x1", "write 2 7 0x2"}));
    RunResult const b = Interpreter().Run(ProgramOf({"label 0x1", "burstwrite 2 7 0x1 0x3"}));
    SemanticDifference const difference = CompareRuns(a, b);
    EXPECT_EQ(difference.kind, SemanticDifference::Kind::kWrite);
    EXPECT_EQ(difference.unit, 2);
    EXPECT_EQ(difference.reg, 7);
    EXPECT_EQ(difference.write_number, 2u);
    EXPECT_EQ(difference.event_number, 1u);
    EXPECT_EQ(difference.after_event, "label 0x1");
    ASSERT_TRUE(difference.a.present && difference.b.present);
    EXPECT_EQ(difference.a.event.new_value.ToString(), "0x2");
    EXPECT_EQ(difference.b.event.new_value.ToString(), "0x3");
    EXPECT_EQ(difference.b.event.word_offset, 1u);
}

TEST(SemanticDiff, ComparesFinalStatesToo)
{
    // Runs with equal write sequences end equal; a state changed behind the trace still shows.
    RunResult const a = Interpreter().Run(ProgramOf({"write 4 9 0x1"}));
    // The copy keeps a's whole trace, so the two runs differ only in the register table: 0x5 set
    // directly against the 0x1 that was written.
    RunResult b = a;
    b.registers.Set(4, 9, RegisterValue{0x5, ""});
    SemanticDifference const difference = CompareRuns(a, b);
    EXPECT_EQ(difference.kind, SemanticDifference::Kind::kFinalState);
    EXPECT_EQ(SemanticDiffReport(difference, a, "a.s", "b.s"),
              "The programs differ in the final value of unit 4 register 9:\n  a.s: 0x1\n  b.s: 0x5\n");
}

// Only a's run continues past event 1, and the first write to register 1 differs (0x1 against
// 0x9). The expected list puts the write differences at their place among the event differences
// and the final-value differences last, here for registers 1, 4 and 5. The write to register 4
// after a's irq shows up only as a final value.
TEST(SemanticDiff, VisitsEveryDifferenceInTheOrderOfTheFirst)
{
    RunResult const a = Interpreter().Run(ProgramOf(
        {"write 3 1 0x1", "write 3 2 0x2", "label 0x1", "write 3 3 0x3", "irq 0x0", "write 3 4 0x4"}));
    RunResult const b = Interpreter().Run(
        ProgramOf({"write 3 1 0x9", "write 3 2 0x2", "label 0x2", "write 3 3 0x3", "write 3 5 0x5"}));
    std::vector<std::string> seen;
    // Returning true from the callback asks for the next difference, so all seven are collected.
    ForEachDifference(a, b, [&](SemanticDifference const& difference) {
        seen.push_back(SemanticDiffReport(difference, a, "a.s", "b.s"));
        return true;
    });
    std::vector<std::string> const expected{
        "The programs differ at unit 3 register 1: write 1 of that register before the first event\n"
        "  a.s: 0x1 from the write at word 0\n  b.s: 0x9 from the write at word 0\n",
        "The programs differ at event 1:\n  a.s: word 4: label 0x1\n  b.s: word 4: label 0x2\n",
        "The programs differ at unit 3 register 5: write 1 of that register after event 1 (label 0x1)\n"
        "  a.s: no such write (the register is written 0 times there)\n  b.s: 0x5 from the write at word 7\n",
        "The programs differ at event 2:\n  a.s: word 7: irq 0x0\n  b.s: none (the run ends after 1 event)\n",
        "The programs differ in the final value of unit 3 register 1:\n  a.s: 0x1\n  b.s: 0x9\n",
        "The programs differ in the final value of unit 3 register 4:\n  a.s: 0x4\n  b.s: 0x0\n",
        "The programs differ in the final value of unit 3 register 5:\n  a.s: 0x0\n  b.s: 0x5\n",
    };
    EXPECT_EQ(seen, expected);
    // CompareRuns gives the same difference that ForEachDifference visits first.
    EXPECT_EQ(SemanticDiffReport(CompareRuns(a, b), a, "a.s", "b.s"), expected.front());

    unsigned calls = 0;
    // The callback returns true on the first call (calls becomes 1) and false on the second (calls
    // becomes 2). Visiting stops there, although more differences remain.
    ForEachDifference(a, b, [&](SemanticDifference const&) { return ++calls < 2; });
    EXPECT_EQ(calls, 2u);
}

TEST(SemanticDiff, FirstDifferenceOfTheExampleProgramsMatchesTheGoldenReport)
{
    // ECFORGE_IO_TEST_DATA_DIR must name the directory that holds the two example programs and the
    // golden report.
    std::string const data = std::string(ECFORGE_IO_TEST_DATA_DIR) + "/";
    Program a;
    Program b;
    a.FromAsm(data + "interp_blob.s");
    b.FromAsm(data + "interp_swapped.s");
    RunResult const run_a = Interpreter().Run(a);
    RunResult const run_b = Interpreter().Run(b);
    std::ifstream golden(data + "interp_diff_swapped.golden");
    // Reads the whole golden file into one string. The extra parentheses around the first iterator
    // stop the declaration from being parsed as a function.
    std::string const expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(SemanticDiffReport(CompareRuns(run_a, run_b), run_a, "interp_blob.s", "interp_swapped.s"),
              expected);
}

// Random programs of the shape the recorder produces: runs of full writes to a few units and
// registers (register 0 included, some values relocatable), field writes, polls, partial writes,
// labels, comments as barriers, and instructions the host does not execute.
class RandomProgram {
  public:
    // A fixed seed makes each program reproducible, so a seed named in a failure trace can be
    // rebuilt exactly.
    explicit RandomProgram(unsigned seed) : random(seed) {}

    // Each of the length steps draws a kind from 0 to 99. That gives 60% full writes to registers
    // 0-11, 6% relocatable writes to registers 20-23, 6% field writes, 4% partial writes, 4%
    // polls, 8% comments, 4% labels, 2% loads, 1% irq, and 5% runs of 0 to 5 writes. The
    // instruction count can therefore differ from length.
    Program Make(unsigned length)
    {
        Program program;
        for (unsigned i = 0; i < length; ++i) {
            unsigned const kind = Pick(100);
            uint8_t const unit = static_cast<uint8_t>(Pick(4));
            if (kind < 60) {
                uint16_t const reg = static_cast<uint16_t>(Pick(12));
                program.AddInstr(InstrWrite(unit, reg, nullptr, new RelocValue(Value())));
            } else if (kind < 66) {
                // Relocatable values go to registers that no partial write touches.
                uint16_t const reg = static_cast<uint16_t>(20 + Pick(4));
                program.AddInstr(InstrWrite(unit, reg, nullptr,
                                            new RelocValue(Value() & 0xFFFF, Pick(2) ? "pool_a" : "pool_b")));
            } else if (kind < 72) {
                uint8_t const lsb = static_cast<uint8_t>(Pick(32));
                // The width runs from 1 to min(8, 32 - lsb), so the field never passes bit 31. For
                // example, lsb 30 allows a width of 1 or 2. The value drawn below fits in width
                // bits, at most 255.
                uint8_t const width = static_cast<uint8_t>(1 + Pick(std::min(8u, 32u - lsb)));
                program.AddInstr(InstrWriteField(unit, static_cast<uint8_t>(Pick(12)), lsb, width,
                                                 static_cast<uint8_t>(Pick(1u << width))));
            } else if (kind < 76) {
                uint8_t const lsb = static_cast<uint8_t>(Pick(32));
                uint8_t const msb = static_cast<uint8_t>(lsb + Pick(32 - lsb));
                // msb ranges from lsb to 31. The all-ones case is written out because 1u << 32 is
                // undefined. For example, lsb 4 and msb 7 give the mask 0xF, which keeps the value
                // within the four field bits.
                uint32_t const field = msb - lsb == 31 ? 0xFFFFFFFFu : (1u << (msb - lsb + 1)) - 1;
                program.AddInstr(InstrWrite(unit, static_cast<uint16_t>(Pick(12)), new LsbMsb(lsb, msb),
                                            new RelocValue(Value() & field)));
            } else if (kind < 80) {
                // A poll of bit 0 that waits for 0 or 1, with interval 100.
                program.AddInstr(InstrPoll(unit, static_cast<uint16_t>(Pick(12)), new LsbMsb(0, 0),
                                           new RelocValue(Pick(2)), 100));
            } else if (kind < 88) {
                // The step index makes each comment text distinct.
                program.AddInstr(InstrDebugInfo("comment " + std::to_string(i)));
            } else if (kind < 92) {
                program.AddInstr(InstrLabel(Pick(8)));
            } else if (kind < 94) {
                program.AddInstr(InstrLoad(unit, static_cast<uint16_t>(Pick(12)), nullptr));
            } else if (kind < 95) {
                program.AddInstr(InstrIRQ(0));
            } else {
                // Long runs of one unit give the optimiser bursts to build.
                uint16_t const first = static_cast<uint16_t>(Pick(12));
                // The run writes registers first, first+1 and first+2 modulo 12, so first 11
                // touches 11, 0 and 1. These are near neighbours for burst building.
                for (unsigned k = Pick(6); k > 0; --k) {
                    program.AddInstr(InstrWrite(unit, static_cast<uint16_t>((first + Pick(3)) % 12), nullptr,
                                                new RelocValue(Value())));
                }
            }
        }
        return program;
    }

  private:
    // Uniform in [0, bound - 1]. Every caller here passes a bound of at least 1.
    unsigned Pick(unsigned bound) { return std::uniform_int_distribution<unsigned>(0, bound - 1)(random); }
    // Small values repeat often, so that equal writes occur.
    uint32_t Value() { return Pick(2) ? Pick(4) : static_cast<uint32_t>(random()); }

    // Pick and Value share this engine, so the order of the draws in Make decides what each seed
    // produces.
    std::mt19937 random;
};

TEST(SemanticDiff, OptimisedRandomProgramsAreEquivalent)
{
    unsigned shortened = 0;
    // Lengths are 20 + seed % 120, which covers 20 to 139 steps over the 300 seeds.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Program const recorded = RandomProgram(seed).Make(20 + seed % 120);
        Program optimised = recorded;
        optimised.Optimize();
        optimised.RemoveDebugInfo();
        // Counts the programs that the optimiser and comment removal made smaller. The final check
        // uses this count to show the optimiser was really exercised.
        shortened += optimised.GetSize() < recorded.GetSize() ? 1 : 0;
        RunResult const before = Interpreter().Run(recorded);
        RunResult const after = Interpreter().Run(optimised);
        SemanticDifference const difference = CompareRuns(before, after);
        // ASSERT stops at the first failing seed and prints the full report between the recorded
        // and optimised runs.
        ASSERT_TRUE(difference.IsNone()) << SemanticDiffReport(difference, before, "recorded", "optimised");
        // The encoded form runs the same.
        std::unique_ptr<Binary> const binary = optimised.ToBinary();
        // The encoded binary of the optimised program must also match the recorded run, which
        // checks the encoding as well as the optimiser.
        ASSERT_TRUE(CompareRuns(before, Interpreter().Run(*binary)).IsNone());
    }
    // The programs give the optimiser work.
    EXPECT_GT(shortened, 250u);
}

TEST(SemanticDiff, OptimisedLongRunsOfOneRegisterAreEquivalent)
{
    // More writes than one burst holds.
    Program recorded;
    // Writes the values 0, 1, 2 and so on, so every write of register 5 carries a different value.
    // Any write lost at a burst boundary would show as a write difference.
    for (uint32_t i = 0; i < 2 * InstrBurstWrite::kMaxValues + 10; ++i) {
        recorded.AddInstr(InstrWrite(1, 5, nullptr, new RelocValue(i)));
    }
    Program optimised = recorded;
    optimised.Optimize();
    // 2 * kMaxValues + 10 values need at least three bursts, and the bound allows no more than
    // three instructions.
    EXPECT_LT(optimised.GetInstructions().size(), 4u);
    EXPECT_TRUE(CompareRuns(Interpreter().Run(recorded), Interpreter().Run(optimised)).IsNone());
}

// Swaps the first two neighbouring full writes of one register that write different values: the
// mistake an optimiser must never make.
bool SwapTwoWritesOfOneRegister(Program const& program, Program& broken)
{
    auto const& instructions = program.GetInstructions();
    // Returns the write only when it is an InstrWrite covering the whole register. Field writes,
    // partial writes and every other instruction give null.
    auto const full_write = [](InstrBase const& instr) -> InstrWrite const* {
        auto const* write = dynamic_cast<InstrWrite const*>(&instr);
        return write != nullptr && write->GetLsbMsb().IsFullRegister() ? write : nullptr;
    };
    for (std::size_t i = 0; i + 1 < instructions.size(); ++i) {
        InstrWrite const* first = full_write(*instructions[i]);
        InstrWrite const* second = full_write(*instructions[i + 1]);
        // A pair qualifies when it has the same unit (GetIpId) and register but a different value.
        // Swapping equal values would leave the register's sequence unchanged, so nothing would be
        // caught.
        if (first != nullptr && second != nullptr && first->GetIpId() == second->GetIpId() &&
            first->GetRegId() == second->GetRegId() && !first->GetValue().IsEqual(second->GetValue())) {
            // Clearing first lets the output program start empty even if it held instructions
            // before.
            broken.Clear();
            for (std::size_t k = 0; k < instructions.size(); ++k) {
                // Maps position i to i + 1 and position i + 1 to i; all other positions keep their
                // place.
                std::size_t const from = k == i ? i + 1 : k == i + 1 ? i : k;
                broken.AddInstr(*instructions[from]);
            }
            return true;
        }
    }
    // No adjacent qualifying pair was found; broken is left as it was.
    return false;
}

TEST(SemanticDiff, CatchesABrokenOptimisationOfRandomPrograms)
{
    unsigned caught = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Program const recorded = RandomProgram(seed).Make(20 + seed % 120);
        Program broken;
        // Programs without a qualifying pair are skipped and do not count as caught.
        if (!SwapTwoWritesOfOneRegister(recorded, broken)) {
            continue;
        }
        // The broken program is optimised too, so the swap must still be caught after Optimize has
        // merged writes into bursts.
        broken.Optimize();
        SemanticDifference const difference =
            CompareRuns(Interpreter().Run(recorded), Interpreter().Run(broken));
        EXPECT_EQ(difference.kind, SemanticDifference::Kind::kWrite);
        ++caught;
    }
    // More than 100 of the 300 seeds must yield a swap, so the check runs on many programs.
    EXPECT_GT(caught, 100u);
}

TEST(SemanticDiff, CatchesAReorderAcrossAnOverlappingBurst)
{
    // Exchanging these two by their first registers changes the order of the writes to register 6.
    std::string const report = Report(ProgramOf({"write 0 6 0x1", "burstwriteinc 0 5 0x2 0x3 0x4"}),
                                      ProgramOf({"burstwriteinc 0 5 0x2 0x3 0x4", "write 0 6 0x1"}));
    // burstwriteinc 0 5 writes 0x2, 0x3 and 0x4 to registers 5, 6 and 7. Register 6 therefore gets
    // 0x1 then 0x3 in a, but 0x3 then 0x1 in b.
    EXPECT_EQ(report,
              "The programs differ at unit 0 register 6: write 1 of that register before the first event\n"
              "  a.s: 0x1 from the write at word 0\n"
              "  b.s: 0x3 from the burstwriteinc at word 0\n");
}

}  // namespace
}  // namespace EpochController::test
