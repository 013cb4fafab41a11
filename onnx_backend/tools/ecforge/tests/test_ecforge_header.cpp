// The umbrella header alone is enough to use every type the library's operations return or throw.
#include "ecforge.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

namespace EpochController {
namespace {

// The umbrella header alone must supply every type named below, so each library call's result is
// both used and inspected.
TEST(EcforgeHeader, EveryReturnedTypeIsComplete)
{
    Program program;
    // The relocated value prints as the identifier followed by its addend in parentheses, giving
    // "pool(0x10)".
    program.AddInstr(InstrWrite(3, 12, new LsbMsb(0, 31), new RelocValue(0x10, "pool")));
    EXPECT_EQ(program.GetInstructions().front()->ToAsm(), "write 3 12 pool(0x10)");

    std::unique_ptr<Binary> const binary = program.ToBinary();
    BinaryFile const file = binary->GetBinaryFile(false);
    EXPECT_TRUE(file.IsComplete());

    // The interpreter resolves "pool" to 0x100 and adds the addend 0x10, so register 3 field 12
    // ends at 0x110.
    RunResult const run = Interpreter({{"pool", 0x100}}).Run(*binary);
    ASSERT_EQ(run.events.size(), 1u);
    EXPECT_EQ(run.registers.Get(3, 12).value, 0x110u);

    SemanticDifference const difference = CompareRuns(run, run);
    EXPECT_TRUE(difference.IsNone());

    try {
        // An empty file name fails when the file is opened, with exactly one message.
        Binary().FromFile("");
        ADD_FAILURE() << "reading a file without name succeeded";
    } catch (BaseError const& error) {
        EXPECT_EQ(error.GetMsgs(), std::list<std::string>{"Cannot open file ''"});
    }
}

}  // namespace
}  // namespace EpochController
