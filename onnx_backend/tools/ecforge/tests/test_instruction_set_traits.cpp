// Tests of the traits read off the instruction set table: which rows name a unit register.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "instruction_set.h"

namespace EpochController {
namespace {

// Checks AddressesUnitRegister on every row of kInstructionSet: the first eight mnemonics must
// report true, the other nine false.
TEST(InstructionSetTraits, RowsWithAnIpIdOperandAddressAUnitRegister)
{
    struct Case {
        char const* mnemonic;
        bool addresses_unit_register;
    };
    Case const cases[] = {
        {"write", true}, {"writefield", true}, {"burstwrite", true}, {"burstwriteinc", true},
        {"poll", true},  {"load", true},       {"loadclr", true},    {"store", true},
        {"mod", false},  {"modclr", false},    {"wfi", false},       {"wft", false},
        {"irq", false},  {"irqna", false},     {"label", false},     {"restart", false},
        {"stop", false},
    };
    // The case table must have as many rows as kInstructionSet, so a row added to the set without
    // a case here fails.
    ASSERT_EQ(std::size(cases), std::size(kInstructionSet));
    for (Case const& c : cases) {
        InstrInfo const* found = nullptr;
        for (InstrInfo const& info : kInstructionSet) {
            // Mnemonics are compared as strings, not as pointers; with a duplicate mnemonic, found
            // would hold the last match.
            if (std::string(info.mnemonic) == c.mnemonic) {
                found = &info;
            }
        }
        // A case whose mnemonic is in no row of the set fails here.
        ASSERT_NE(found, nullptr) << c.mnemonic;
        EXPECT_EQ(AddressesUnitRegister(*found), c.addresses_unit_register) << c.mnemonic;
    }
}

}  // namespace
}  // namespace EpochController
