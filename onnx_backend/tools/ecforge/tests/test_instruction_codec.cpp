// The record codec on its own: records read from text and decoded from words without instruction
// objects, the words and relocation marks of the encoder, and the fatal reports of records that
// break a word field.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assembler_test_util.h"
#include "binary.h"
#include "instruction_codec.h"
#include "textscan.h"

namespace EpochController {
namespace {

using test::FatalReport;
using test::MakeBinary;

// Reads one line into a record and interns its symbols into `store`. A refused line is reported as
// a test failure naming the line, and the default record is returned.
InstrRecord ParsedRecord(std::string const& line, RecordStore& store)
{
    SimpleTextParser parser(line);
    InstrRecord record;
    EXPECT_TRUE(ParseRecord(parser, record, store)) << line;
    return record;
}

// Appends to an empty string, so the result is the whole printed line and can be compared with the
// input as is.
std::string Printed(InstrRecord const& record, RecordStore const& store)
{
    std::string text;
    AppendRecordAsm(text, record, store);
    return text;
}

TEST(InstrCodec, LinesRoundTripThroughRecordsAndWords)
{
    struct Row {
        std::string line;
        std::vector<uint32_t> words;
        // A position is the index of a value word among the instruction's words. In "burstwriteinc
        // 2 8 0x1 b(0x2) a(0x3) b(0x4)", b is interned first as 1 and a as 2, giving {1,2}, {2,3}
        // and {1,4}. The unnamed 0x1 at word 1 gets no mark.
        std::vector<RelocMark> relocs;  // symbols as interned in reading order, from 1
    };
    std::vector<Row> const rows = {
        {"write 3 12 0x10", {0x0C0C7C00, 0x10}, {}},
        {"write 3 12 [0:7] pool_a(0x40)", {0x0C0C1C00, 0x40}, {{1, 1}}},
        {"poll 5 0 [31] 0x0 100", {0x14007FE4, 100, 0}, {}},
        {"writefield 0 4 [3] 0x1", {0x00802061}, {}},
        {"burstwriteinc 2 8 0x1 b(0x2) a(0x3) b(0x4)", {0x08080083, 1, 2, 3, 4}, {{1, 2}, {2, 3}, {1, 4}}},
        {"mod [4:7] 0x5", {0x00001C87, 5}, {}},
        {"wfi 2 1000", {0x0007D04A}, {}},
        {"wft 1 0x3 5", {0x00000A2B, 3}, {}},
        {"label 0x7", {0x000000FD}, {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.line);
        RecordStore store;
        InstrRecord const record = ParsedRecord(row.line, store);
        EXPECT_EQ(record.Words(), row.words.size());
        EXPECT_EQ(Printed(record, store), row.line);

        std::vector<uint32_t> words;
        std::vector<RelocMark> relocs;
        EncodeRecord(record, store, words, relocs);
        EXPECT_EQ(words, row.words);
        ASSERT_EQ(relocs.size(), row.relocs.size());
        for (std::size_t i = 0; i < relocs.size(); ++i) {
            EXPECT_EQ(relocs[i].symbol, row.relocs[i].symbol);
            EXPECT_EQ(relocs[i].position, row.relocs[i].position);
        }

        // Behind another instruction: the relocation table lists the value words where they are.
        Binary binary = MakeBinary({0x000000FD});
        // The binary already holds one label word, so each value word lands one word later. That
        // is why the lookup uses 1 + position and decoding starts at pos 1.
        EncodeRecord(record, store, binary);
        for (RelocMark const& mark : relocs) {
            EXPECT_EQ(binary.FindRelocId(1 + mark.position), store.symbols.Name(mark.symbol));
        }
        // A fresh store keeps decoding from finding symbols that were interned while reading the
        // text.
        RecordStore decoded_store;
        InstrRecord decoded;
        unsigned pos = 1;
        ASSERT_TRUE(DecodeRecord(binary, pos, decoded, decoded_store));
        EXPECT_EQ(pos, binary.GetProgram().size());
        EXPECT_EQ(Printed(decoded, decoded_store), row.line);
    }
}

TEST(InstrCodec, RecordsNameTheirOperandsByField)
{
    RecordStore store;
    InstrRecord const write = ParsedRecord("write 3 12 [0:7] pool_a(0x40)", store);
    EXPECT_EQ(write.Get(Member::kIpId), 3u);
    EXPECT_EQ(write.Get(Member::kRegId), 12u);
    EXPECT_EQ(write.Get(Member::kMsb), 7u);
    EXPECT_EQ(store.symbols.Name(write.GetValue(Member::kValue).symbol), "pool_a");
    EXPECT_FALSE(write.Has(Member::kLabel));
    // writefield's record holds the last bit of its field, as its text does.
    InstrRecord const field = ParsedRecord("writefield 0 4 [3:10] 0x1", store);
    EXPECT_EQ(field.Get(Member::kMsb), 10u);
}

TEST(InstrCodec, ASymbolIsKeptOnce)
{
    SymbolTable symbols;
    // The empty name gets kNone rather than an entry of its own. Interning "a" again returns its
    // first id, so Size stays at 3: one more than a and b.
    EXPECT_EQ(symbols.Intern(""), SymbolTable::kNone);
    uint32_t const a = symbols.Intern("a");
    uint32_t const b = symbols.Intern("b");
    EXPECT_EQ(symbols.Intern("a"), a);
    EXPECT_NE(a, b);
    EXPECT_EQ(symbols.Name(b), "b");
    EXPECT_EQ(symbols.Size(), 3u);
}

TEST(InstrCodec, UnassignedCodesAndBadWordsAreNoRecord)
{
    RecordStore store;
    InstrRecord record;
    unsigned pos = 0;
    // An unassigned code returns false and leaves pos at 0. The next word has a known code whose
    // MSB lies below its LSB, and decoding throws, naming offset 0. An unknown mnemonic such as
    // "nop" is likewise refused by returning false, not by throwing.
    EXPECT_FALSE(DecodeRecord(MakeBinary({20}), pos, record, store));
    EXPECT_EQ(pos, 0u);
    try {
        DecodeRecord(MakeBinary({0x04022125}), pos, record, store);
        ADD_FAILURE();
    } catch (BaseError const& error) {
        EXPECT_EQ(test::Messages(error), "Cannot decode instruction at offset 0: MSB 8 is below LSB 9");
    }
    SimpleTextParser parser("nop 1");
    EXPECT_FALSE(ParseRecord(parser, record, store));
}

// Each row takes a valid record and sets one member to a value its word field cannot hold.
// EncodeRecord must then abort with a report quoting the failed check. For writefield with LSB 3,
// MSB 2 gives width 0; MSB 11 gives width 9, and 9 - 1 = 8 does not fit in 3 bits.
TEST(InstrCodecDeathTest, RecordsThatBreakAFieldAreFatal)
{
    struct Row {
        std::string line;
        Member member;
        uint32_t value;
        std::string expression;
    };
    std::vector<Row> const rows = {
        {"writefield 0 4 [3] 0x1", Member::kIpId, 64, "(ip_id & 0x3f) != ip_id"},
        {"writefield 0 4 [3] 0x1", Member::kRegId, 32, "(reg_id & 0x1f) != reg_id"},
        {"writefield 0 4 [3] 0x1", Member::kMsb, 2, "width == 0"},
        {"writefield 0 4 [3] 0x1", Member::kMsb, 11, "((width - 1) & 0x07) != (width - 1)"},
        {"write 0 0 0x1", Member::kRegId, 1024, "(reg_id & 0x3ff) != reg_id"},
        {"write 0 0 0x1", Member::kMsb, 32, "(msb & 0x1f) != msb"},
        {"burstwrite 0 0", Member::kValues, 2048, "values.size() >= (1 << 11)"},
        {"wfi 0 0", Member::kIrqId, 16, "(irq_id & 0xf) != irq_id"},
        {"wft 0 0x0 0", Member::kTimeout, 1u << 23, "(timeout & 0x7fffff) != timeout"},
        {"stop 0x0", Member::kLabel, 1u << 27, "(label & 0x7ffffff) != label"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.expression);
        RecordStore store;
        InstrRecord record = ParsedRecord(row.line, store);
        // Set skips the reader's range checks; this is how values the reader refuses reach the
        // encoder.
        record.Set(row.member, row.value);
        EXPECT_DEATH(
            {
                std::vector<uint32_t> words;
                std::vector<RelocMark> relocs;
                EncodeRecord(record, store, words, relocs);
            },
            FatalReport(row.expression));
    }
}

}  // namespace
}  // namespace EpochController
