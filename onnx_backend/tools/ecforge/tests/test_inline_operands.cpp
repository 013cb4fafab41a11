// Tests of instructions that hold their bit range and value themselves: built from operands or from
// objects handed over, they are the same instruction, and copies are independent of the original.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "instructions.h"
#include "program.h"

namespace EpochController {
namespace {

// Each case builds one instruction twice: once from heap-allocated range and value objects, once
// from plain operands. The first case passes nullptr for the range and still must equal an
// explicit LsbMsb(0, 31), so a missing range stands for bits 0 to 31.
TEST(InlineOperandsTest, OperandConstructorsBuildWhatTheTakeOverOnesBuild)
{
    struct Case {
        std::unique_ptr<InstrBase> from_objects;
        std::unique_ptr<InstrBase> from_operands;
    };
    Case cases[] = {
        {std::make_unique<InstrWrite>(3, 12, nullptr, new RelocValue(0x10)),
         std::make_unique<InstrWrite>(3, 12, LsbMsb(0, 31), RelocValue(0x10))},
        {std::make_unique<InstrWrite>(63, 1023, new LsbMsb(4, 7), new RelocValue(5, "pool_a")),
         std::make_unique<InstrWrite>(63, 1023, LsbMsb(4, 7), RelocValue(5, "pool_a"))},
        {std::make_unique<InstrPoll>(5, 0, new LsbMsb(31, 31), new RelocValue(0), 100),
         std::make_unique<InstrPoll>(5, 0, LsbMsb(31, 31), RelocValue(0), 100)},
    };
    // A matching pair must agree on IsEqual, printed text and size in words; agreement on only one
    // of these is not enough.
    for (Case const& c : cases) {
        EXPECT_TRUE(c.from_objects->IsEqual(c.from_operands.get()));
        EXPECT_EQ(c.from_objects->ToAsm(), c.from_operands->ToAsm());
        EXPECT_EQ(c.from_objects->GetSize(), c.from_operands->GetSize());
    }
    // This differs from the first case only by the symbol "pool_a" on the same value 0x10, so
    // IsEqual has to compare symbol names as well as numbers.
    InstrWrite const other_value(3, 12, LsbMsb(0, 31), RelocValue(0x10, "pool_a"));
    EXPECT_FALSE(cases[0].from_operands->IsEqual(&other_value));
}

TEST(InlineOperandsTest, CopiesOwnTheirOperands)
{
    auto original = std::make_unique<InstrMod>(new LsbMsb(4, 7), new RelocValue(5, "pool_a"));
    // Copy must give the copy range and value objects of its own. The address checks show this
    // directly.
    std::unique_ptr<InstrMod> const copy(original->Copy());
    EXPECT_NE(&copy->GetLsbMsb(), &original->GetLsbMsb());
    EXPECT_NE(&copy->GetValue(), &original->GetValue());
    // Destroying the original before printing the copy makes any operand still shared between them
    // a read of freed memory.
    original.reset();
    EXPECT_EQ(copy->ToAsm(), "mod [4:7] pool_a(0x5)");

    Program program;
    {
        InstrWrite const caller_owned(3, 12, nullptr, new RelocValue(1, "pool_b"));
        // caller_owned is destroyed at the closing brace, so the program must hold its own
        // instruction for the listing below to print.
        program.AddInstr(caller_owned);
    }
    EXPECT_EQ(program.ToAsm("", false), "write 3 12 pool_b(0x1)\n");
}

}  // namespace
}  // namespace EpochController
