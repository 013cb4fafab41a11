// Tests of how a program stores its instructions (built in its pool or taken over from the heap) and
// of encoding into a reused image with its relocations filed in batches.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "assembler_test_util.h"
#include "binary.h"
#include "program.h"

namespace EpochController {
namespace {

using test::ProgramOf;

LsbMsb const kFull(0, 31);

// A recorded-like program built in the program's storage: comments, a label, writes (some of them
// relocatable) that the optimiser folds, a field write and a poll.
void FillRecorded(Program& program, uint32_t seed)
{
    program.Emplace<InstrDebugInfo>("Start Epoch " + std::to_string(seed));
    program.Emplace<InstrLabel>(seed);
    for (uint16_t reg = 9; reg > 1; --reg) {
        program.Emplace<InstrWrite>(3, reg, kFull, RelocValue(seed + reg, reg % 3 == 0 ? "pool_b" : ""));
    }
    for (uint32_t k = 0; k < 5; ++k) {
        program.Emplace<InstrWrite>(4, 7, kFull, RelocValue(k, k % 2 == 0 ? "pool_a" : ""));
    }
    program.Emplace<InstrWriteField>(4, 2, 4, 4, 9);
    program.Emplace<InstrPoll>(4, 8, LsbMsb(0, 0), RelocValue(1), 100);
    program.Emplace<InstrDebugInfo>("End Epoch " + std::to_string(seed));
}

TEST(ProgramStorage, EmplacedInstructionsActLikeAddedOnes)
{
    Program built;
    FillRecorded(built, 1);
    Program const copied(built);  // every instruction a heap copy
    unsigned index = 0;
    EXPECT_TRUE(built.IsEqual(copied, index));
    EXPECT_EQ(built.GetSize(), copied.GetSize());
    EXPECT_EQ(built.ToAsm("", true), copied.ToAsm("", true));

    Program optimized_copy(copied);
    for (Program* program : {&built, &optimized_copy}) {
        program->FixUp();
        program->Optimize();
        program->RemoveDebugInfo();
    }
    EXPECT_TRUE(built.IsEqual(optimized_copy, index)) << "first difference at " << index;
    EXPECT_EQ(built.ToAsm("", true), optimized_copy.ToAsm("", true));
}

TEST(ProgramStorage, SizeFollowsEveryChangeOfTheList)
{
    Program program;
    FillRecorded(program, 2);
    auto const sum_of_sizes = [&program] {
        unsigned words = 0;
        for (auto const& instr : program.GetInstructions()) {
            words += instr->GetSize();
        }
        return words;
    };
    EXPECT_EQ(program.GetSize(), sum_of_sizes());
    program.AddInstr(InstrStop(0));
    program.FixUp();
    EXPECT_EQ(program.GetSize(), sum_of_sizes());
    program.Optimize();
    EXPECT_EQ(program.GetSize(), sum_of_sizes());
    program.RemoveDebugInfo();
    EXPECT_EQ(program.GetSize(), sum_of_sizes());
    program.Clear();
    EXPECT_EQ(program.GetSize(), 0u);
}

// The recorder empties its program and fills it again for every blob: the room is reused.
TEST(ProgramStorage, ClearKeepsTheRoomForTheNextFilling)
{
    Program program;
    InstrBase const* first = &program.Emplace<InstrLabel>(1);
    program.Emplace<InstrWrite>(1, 2, kFull, RelocValue(3));
    program.Clear();
    EXPECT_TRUE(program.GetInstructions().empty());
    EXPECT_EQ(&program.Emplace<InstrLabel>(7), first);
    EXPECT_EQ(program.GetInstructions().front()->ToAsm(), "label 0x7");
}

TEST(ProgramStorage, MovesHandOverTheInstructions)
{
    Program source;
    FillRecorded(source, 3);
    std::string const text = source.ToAsm("", true);
    unsigned const words = source.GetSize();

    Program moved(std::move(source));
    EXPECT_EQ(moved.ToAsm("", true), text);
    EXPECT_EQ(moved.GetSize(), words);
    EXPECT_TRUE(source.GetInstructions().empty());  // NOLINT(bugprone-use-after-move): moved-from state
    EXPECT_EQ(source.GetSize(), 0u);

    Program assigned;
    FillRecorded(assigned, 4);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.ToAsm("", true), text);
    EXPECT_EQ(moved.GetSize(), 0u);  // NOLINT(bugprone-use-after-move)

    // A moved-from program can be filled again.
    moved.Emplace<InstrStop>(0);
    EXPECT_EQ(moved.ToAsm("", false), "stop 0x0\n");
}

// Returns the whole content of an image as text.
std::string Dump(Binary const& binary)
{
    return binary.ToString("");
}

TEST(ProgramStorage, EncodingIntoAUsedImageReplacesItsContents)
{
    Program first;
    FillRecorded(first, 5);
    Program second =
        ProgramOf({";; other", "write 1 2 pool_c(0x4)", "burstwriteinc 1 3 pool_a(0x1) 0x2 pool_c(0x3)"});

    Binary reused;
    first.ToBinary(reused);
    EXPECT_EQ(Dump(reused), Dump(*first.ToBinary()));
    second.ToBinary(reused);
    EXPECT_EQ(Dump(reused), Dump(*second.ToBinary()));
    EXPECT_EQ(reused.GetRelocIdx("pool_b"), Binary::kNoRelocIdx);
    EXPECT_EQ(reused.GetRelocId(1), "pool_c");
    EXPECT_EQ(reused.FindRelocId(1), "pool_c");
    EXPECT_EQ(reused.FindRelocId(3), "pool_a");
    EXPECT_EQ(reused.FindRelocId(4), "");
}

TEST(ProgramStorage, BatchedRelocationsEqualRelocationsFiledOneByOne)
{
    struct Reloc {
        std::string id;
        uint32_t offset;
    };
    // Interleaved identifiers, a repeated offset, offsets out of order, an identifier known before
    // the batch starts.
    std::vector<Reloc> const relocs = {{"b", 1}, {"a", 2}, {"b", 3}, {"b", 3}, {"c", 9},
                                       {"a", 4}, {"c", 5}, {"a", 0}, {"b", 7}};
    Binary one_by_one;
    one_by_one.AddReloc("a", 11);
    for (Reloc const& reloc : relocs) {
        one_by_one.AddReloc(reloc.id, reloc.offset);
    }
    Binary batched;
    batched.AddReloc("a", 11);
    {
        Binary::RelocBatch const batch(batched);
        for (Reloc const& reloc : relocs) {
            batched.AddReloc(reloc.id, reloc.offset);
        }
    }
    EXPECT_EQ(batched.GetRelocTable(), one_by_one.GetRelocTable());
    EXPECT_EQ(batched.RelocTableToString(""),
              "id: a, offsets: [ 0, 2, 4, 11 ]\nid: b, offsets: [ 1, 3, 7 ]\nid: c, offsets: [ 5, 9 ]\n");
}

}  // namespace
}  // namespace EpochController
