// The library's instruction sources built once more with one extra row (extra_instruction_rows.def):
// the new instruction is read, encoded, decoded and printed by the library as it stands.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "binary.h"
#include "error_core.h"
#include "instruction_codec.h"
#include "instruction_set.h"
#include "instructions.h"
#include "textscan.h"

namespace EpochController {
namespace {

using TestOp = InstrGenLabelOf<InstrBase::OP_TESTOP>;

// The one word of "testop <label>": the label above the opcode.
uint32_t TestOpWord(uint32_t label)
{
    // The word is the label in its operand field ORed with opcode 20 in the opcode field;
    // IsARowOfTheTable expects 20 as the row's opcode, so this helper and the table agree.
    return Operands::kLabel.field.Put(label) | kOpcodeField.Put(20);
}

TEST(ExtraInstructionRow, IsARowOfTheTable)
{
    // The assert ends the test before `row` is dereferenced when no row is found.
    InstrInfo const* const row = FindInstruction(InstrBase::OP_TESTOP);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(static_cast<int>(row->opcode), 20);
    // The mixed-case spelling "TestOp" is accepted for lookup, while the mnemonic printed back is
    // lower case.
    EXPECT_EQ(InstrBase::MnemonicToOpcode("TestOp"), InstrBase::OP_TESTOP);
    EXPECT_EQ(InstrBase::OpcodeToMnemonic(InstrBase::OP_TESTOP), "testop");
    // One word, matching the single word TestOpWord produces.
    EXPECT_EQ(TestOp(3).GetSize(), 1);
}

TEST(ExtraInstructionRow, TheInstructionClassesReadEncodeDecodeAndPrintIt)
{
    // Zero, a small value and the largest value the label field holds test both ends of the
    // field's range.
    for (uint32_t const label : {0u, 7u, Operands::kLabel.field.Max()}) {
        TestOp const built(label);
        std::string const line = built.ToAsm();
        SimpleTextParser parser(line);
        // Each label makes a full text round trip: printed, read back and compared with IsEqual.
        std::unique_ptr<InstrBase> const read(InstrBase::FromAsm(parser));
        ASSERT_NE(read, nullptr) << line;
        EXPECT_TRUE(read->IsEqual(&built)) << line;

        Binary binary;
        read->ToBinary(binary);
        EXPECT_EQ(binary.GetProgram(), std::vector<uint32_t>{TestOpWord(label)});
        // FromBinary moves `pos` past the words it consumes, so a one-word instruction leaves it
        // at 1.
        unsigned pos = 0;
        std::unique_ptr<InstrBase> const decoded(InstrBase::FromBinary(binary, pos));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(pos, 1u);
        EXPECT_TRUE(decoded->IsEqual(&built));
        EXPECT_EQ(decoded->ToAsm(), line);
        // The decoder must build the TestOp class itself, not just some instruction that compares
        // equal.
        EXPECT_NE(dynamic_cast<TestOp const*>(decoded.get()), nullptr);
    }
    // The label prints in hexadecimal, so 7 appears as 0x7.
    EXPECT_EQ(TestOp(7).ToAsm(), "testop 0x7");
}

TEST(ExtraInstructionRow, TheRecordCodecHandlesIt)
{
    RecordStore store;
    InstrRecord record;
    // An upper-case mnemonic goes through the record codec rather than the instruction classes.
    SimpleTextParser parser("TESTOP 0x2a");
    ASSERT_TRUE(ParseRecord(parser, record, store));
    EXPECT_EQ(record.opcode, InstrBase::OP_TESTOP);
    EXPECT_EQ(record.Get(Member::kLabel), 0x2au);

    std::vector<uint32_t> words;
    std::vector<RelocMark> relocs;
    EncodeRecord(record, store, words, relocs);
    EXPECT_EQ(words, std::vector<uint32_t>{TestOpWord(0x2a)});
    // A label operand produces no relocation marks.
    EXPECT_TRUE(relocs.empty());

    Binary binary;
    binary.AddWord(words[0]);
    unsigned pos = 0;
    InstrRecord decoded;
    ASSERT_TRUE(DecodeRecord(binary, pos, decoded, store));
    std::string text;
    // Record printing gives the same lower-case text as the instruction class.
    AppendRecordAsm(text, decoded, store);
    EXPECT_EQ(text, "testop 0x2a");
}

TEST(ExtraInstructionRow, ItsOperandIsReadWithTheRowsMessages)
{
    SimpleTextParser parser("testop");
    try {
        std::unique_ptr<InstrBase> const read(InstrBase::FromAsm(parser));
        // Reaching this line means a line without its label was accepted.
        ADD_FAILURE() << "read " << read->ToAsm();
    } catch (BaseError const& error) {
        // The message names the operand "label", so the reader takes its wording from the new row.
        EXPECT_NE(error.ToString().find("Expected an unsigned integer value (label)"), std::string::npos)
            << error.ToString();
    }
}

}  // namespace
}  // namespace EpochController
