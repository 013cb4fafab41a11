// Tests of the decompression unit driver: formats, codebook packing per codeword size and count, page turns.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ll_zuno.h"
#include "test_recorder.h"

namespace {

using TestRecorder::Asm;
using TestRecorder::AssertionReport;
using TestRecorder::Lines;
using TestRecorder::Text;

// DECUN instance n records as ip 19 + n, with its clock gate at bit 14 + n.
class DecunTest : public RecorderTest {};

std::string Write(uint32_t ip, uint32_t reg, uint32_t value)
{
    char text[64];
    // %x without leading zeros matches the recorder's text, so whole lines compare equal.
    std::snprintf(text, sizeof text, "write %u %u 0x%x", ip, reg, value);
    return text;
}

// Write of word w of codebook slot s of DECUN instance 0.
std::string Slot(uint32_t s, uint32_t w, uint32_t value)
{
    // The codebook area starts at register 512 with two words per slot, so slot s word w is
    // register 512 + 2s + w.
    return Write(19, 512 + 2 * s + w, value);
}

// Bytes 1, 2, 3, ... (wrapping), exactly size of them so that reading past the end is caught.
std::vector<uint8_t> Codebook(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t k = 0; k < size; ++k) {
        // The uint8_t cast wraps 256 to 0. Longer codebooks are therefore compared through
        // codebook[] rather than literal bytes.
        bytes[k] = static_cast<uint8_t>(k + 1);
    }
    return bytes;
}

LL_Decun_Conf Record(uint8_t format_bytes, uint8_t codewords, const std::vector<uint8_t>& codebook)
{
    LL_Decun_Conf conf{};
    conf.nCodevectors = 256;
    conf.nCodewords = codewords;
    conf.nFormatBytes = format_bytes;
    // An empty vector gives nullptr while codebookLen is kept separately, so a length can be
    // claimed with no data behind it.
    conf.codebook = codebook.empty() ? nullptr : codebook.data();
    conf.codebookLen = static_cast<uint32_t>(codebook.size());
    return conf;
}

// The recorded codebook writes: everything between the first CTRL write and BFORMAT.
std::vector<std::string> CodebookWrites()
{
    const std::vector<std::string> lines = Lines();
    EXPECT_GE(lines.size(), 6u);
    // This drops the clock-gate writefield and the first CTRL write at the front, and BFORMAT,
    // DFORMAT and FFORMAT at the back. Page-turn CTRL writes stay in the middle. The size check
    // makes sure at least one line sits between those five fixed lines.
    return std::vector<std::string>(lines.begin() + 2, lines.end() - 3);
}

TEST(DecunRegisterMapTest, BformatConstantsFollowTheFieldLayout)
{
    // BFORMAT holds codevectors − 1 in bits 0-7, codewords − 1 from bit 8 and the last-codeword
    // count from bit 12. For example, 0x123F is 63, 3 − 1 = 2, and 1.
    EXPECT_EQ(ZUNO_DECUN_BFMT_CV64CW3LAST1, 0x123Fu);
    EXPECT_EQ(ZUNO_DECUN_BFMT_CV1CW1LAST0, 0x0000u);
    EXPECT_EQ(ZUNO_DECUN_BFMT_CV256CW8LAST7, 0x77FFu);
    EXPECT_EQ(ZUNO_DECUN_BFMT_CV2CW5LAST4, ZUNO_SET_FIELD(ZUNO_DECUN_BFORMAT_CVS, 1) |
                                               ZUNO_SET_FIELD(ZUNO_DECUN_BFORMAT_CWS, 4) |
                                               ZUNO_SET_FIELD(ZUNO_DECUN_BFORMAT_OSAM, 4));
}

TEST_F(DecunTest, WithoutCodebookOnlyTheFormatsAreWritten)
{
    LL_Decun_Conf conf{};
    conf.nCodevectors = 64;
    conf.nCodewords = 3;
    conf.nLastCodewords = 1;
    conf.nFormatBytes = 1;
    conf.nBatches = 0x405;  // 10 bits: 5
    conf.dualInput = 1;
    conf.cbOverwrite = 1;
    // Instance 1 is ip 20 with gate bit 15. Without a codebook no slot is written.
    ASSERT_EQ(LL_Decun_Init(1, &conf), LL_ZUNO_OK);
    EXPECT_EQ(Text(), Asm({
                          "writefield 0 4 [15] 0x1",
                          "write 20 0 0xc",     // CTRL: DUALIN, OW, page 0
                          "write 20 2 0x123f",  // BFORMAT
                          "write 20 3 0x1",     // DFORMAT: 8-bit codewords
                          "write 20 4 0x5",     // FFORMAT
                      }));
}

TEST_F(DecunTest, SixteenBitCodewordsClearCv8)
{
    LL_Decun_Conf conf{};
    conf.nCodevectors = 1;
    conf.nCodewords = 8;
    conf.nLastCodewords = 7;
    conf.nFormatBytes = 2;
    // Two-byte codewords give DFORMAT 0. BFORMAT 0x7700 is 1 − 1 = 0 codevectors, 8 − 1 = 7
    // codewords and last 7.
    ASSERT_EQ(LL_Decun_Init(0, &conf), LL_ZUNO_OK);
    EXPECT_EQ(Text(), Asm({"writefield 0 4 [14] 0x1", "write 19 0 0x0", "write 19 2 0x7700", "write 19 3 0x0",
                           "write 19 4 0x0"}));
}

TEST_F(DecunTest, PackingPerCodewordSizeAndCount)
{
    struct Row {
        uint8_t format_bytes;
        uint8_t codewords;
        uint32_t len;  // two whole groups
        std::vector<std::string> writes;
    };
    // One-byte codewords pack up to four into a slot's word 0, so 5-7 codewords take two slots.
    // Two-byte codewords fill both words of a slot, up to four codewords, and the rest go to a
    // second slot. With 2 bytes and 6 codewords, the second slot needs only word 0. The 8-codeword
    // rows hold a single group.
    const Row rows[] = {
        {1, 1, 2, {Slot(0, 0, 0x01), Slot(1, 0, 0x02)}},
        {1, 2, 4, {Slot(0, 0, 0x0201), Slot(1, 0, 0x0403)}},
        {1, 3, 6, {Slot(0, 0, 0x030201), Slot(1, 0, 0x060504)}},
        {1, 4, 8, {Slot(0, 0, 0x04030201), Slot(1, 0, 0x08070605)}},
        {1, 5, 10, {Slot(0, 0, 0x04030201), Slot(1, 0, 0x05), Slot(2, 0, 0x09080706), Slot(3, 0, 0x0a)}},
        {1, 6, 12, {Slot(0, 0, 0x04030201), Slot(1, 0, 0x0605), Slot(2, 0, 0x0a090807), Slot(3, 0, 0x0c0b)}},
        {1,
         7,
         14,
         {Slot(0, 0, 0x04030201), Slot(1, 0, 0x070605), Slot(2, 0, 0x0b0a0908), Slot(3, 0, 0x0e0d0c)}},
        {1, 8, 8, {Slot(0, 0, 0x04030201), Slot(1, 0, 0x08070605)}},
        {2, 1, 4, {Slot(0, 0, 0x0201), Slot(1, 0, 0x0403)}},
        {2, 2, 8, {Slot(0, 0, 0x04030201), Slot(1, 0, 0x08070605)}},
        {2, 3, 12, {Slot(0, 0, 0x04030201), Slot(0, 1, 0x0605), Slot(1, 0, 0x0a090807), Slot(1, 1, 0x0c0b)}},
        {2,
         4,
         16,
         {Slot(0, 0, 0x04030201), Slot(0, 1, 0x08070605), Slot(1, 0, 0x0c0b0a09), Slot(1, 1, 0x100f0e0d)}},
        {2,
         5,
         20,
         {Slot(0, 0, 0x04030201), Slot(0, 1, 0x08070605), Slot(1, 0, 0x0a09), Slot(2, 0, 0x0e0d0c0b),
          Slot(2, 1, 0x1211100f), Slot(3, 0, 0x1413)}},
        {2,
         6,
         24,
         {Slot(0, 0, 0x04030201), Slot(0, 1, 0x08070605), Slot(1, 0, 0x0c0b0a09), Slot(2, 0, 0x100f0e0d),
          Slot(2, 1, 0x14131211), Slot(3, 0, 0x18171615)}},
        {2,
         7,
         28,
         {Slot(0, 0, 0x04030201), Slot(0, 1, 0x08070605), Slot(1, 0, 0x0c0b0a09), Slot(1, 1, 0x0e0d),
          Slot(2, 0, 0x1211100f), Slot(2, 1, 0x16151413), Slot(3, 0, 0x1a191817), Slot(3, 1, 0x1c1b)}},
        {2,
         8,
         16,
         {Slot(0, 0, 0x04030201), Slot(0, 1, 0x08070605), Slot(1, 0, 0x0c0b0a09), Slot(1, 1, 0x100f0e0d)}},
    };
    for (const Row& row : rows) {
        // A trailing partial group is neither read nor written.
        const uint32_t group = row.len / 2;
        for (uint32_t extra : {0u, group - 1}) {
            SCOPED_TRACE(std::to_string(row.format_bytes) + " bytes, " + std::to_string(row.codewords) +
                         " codewords, " + std::to_string(extra) + " extra bytes");
            TestRecorder::Reset();
            const std::vector<uint8_t> codebook = Codebook(row.len + extra);
            const LL_Decun_Conf conf = Record(row.format_bytes, row.codewords, codebook);
            ASSERT_EQ(LL_Decun_Init(0, &conf), LL_ZUNO_OK);
            EXPECT_EQ(CodebookWrites(), row.writes);
        }
    }
}

TEST_F(DecunTest, PageTurnsAfterEvery256Slots)
{
    // 300 one-byte slots: the first 256 fill page 0, CTRL's page field turns to 0x10, and the
    // remaining 44 start again at slot 0.
    const std::vector<uint8_t> codebook = Codebook(300);
    const LL_Decun_Conf conf = Record(1, 1, codebook);
    ASSERT_EQ(LL_Decun_Init(0, &conf), LL_ZUNO_OK);
    std::vector<std::string> expected;
    for (uint32_t s = 0; s < 256; ++s) {
        expected.push_back(Slot(s, 0, codebook[s]));
    }
    expected.push_back("write 19 0 0x10");  // CTRL: page 1
    for (uint32_t s = 0; s < 44; ++s) {
        expected.push_back(Slot(s, 0, codebook[256 + s]));
    }
    EXPECT_EQ(CodebookWrites(), expected);
}

TEST_F(DecunTest, TwoSlotCodevectorsAreNeverSplitAcrossPages)
{
    // Five codewords need two slots per codevector. 128 codevectors fill page 0 exactly, so
    // codevector 128 (bytes 641-645, stored as 0x81-0x85) opens page 1. That makes 130 × 2 slot
    // writes plus one turn, 261 lines.
    const std::vector<uint8_t> codebook = Codebook(5 * 130);
    const LL_Decun_Conf conf = Record(1, 5, codebook);
    ASSERT_EQ(LL_Decun_Init(0, &conf), LL_ZUNO_OK);
    const std::vector<std::string> writes = CodebookWrites();
    ASSERT_EQ(writes.size(), 2u * 130u + 1u);
    EXPECT_EQ(writes[255], Slot(255, 0, codebook[5 * 127 + 4]));  // last byte of codevector 127
    EXPECT_EQ(writes[256], "write 19 0 0x10");
    EXPECT_EQ(writes[257], Slot(0, 0, 0x84838281));  // codevector 128 starts page 1
    EXPECT_EQ(writes[258], Slot(1, 0, 0x85));
}

TEST_F(DecunTest, FourPagesHoldTheLargestCodebook)
{
    const std::vector<uint8_t> codebook = Codebook(4 * 256);
    LL_Decun_Conf conf = Record(1, 1, codebook);
    conf.cbOverwrite = 1;
    ASSERT_EQ(LL_Decun_Init(0, &conf), LL_ZUNO_OK);
    std::vector<std::string> turns;
    for (const std::string& line : CodebookWrites()) {
        // Only whole writes to register 0 of ip 19, the CTRL page turns, pass this prefix.
        if (line.compare(0, 11, "write 19 0 ") == 0) {
            turns.push_back(line);
        }
    }
    // OW (0x8) survives every turn. After the fourth page is filled, CTRL is written back to page
    // 0 (0x8).
    EXPECT_EQ(turns, (std::vector<std::string>{"write 19 0 0x18", "write 19 0 0x28", "write 19 0 0x38",
                                               "write 19 0 0x8"}));
}

TEST_F(DecunTest, PageAddressWrapsAfterFourTurnsAndKeepsTheOtherBits)
{
    // Only bits 4-5 count pages. Bits 0-3 and bit 30 must come back unchanged.
    unsigned ctrl = 0x4000000F;  // EN, CLR, DUALIN, OW and CONFCLR stay as they are
    std::vector<unsigned> values;
    for (int turn = 0; turn < 4; ++turn) {
        // The function writes the new CTRL to ip 20 (instance 1) and returns it. The caller passes
        // the result in again for the next turn.
        ctrl = decun_inc_page_addr(1, ctrl);
        values.push_back(ctrl);
    }
    EXPECT_EQ(values, (std::vector<unsigned>{0x4000001F, 0x4000002F, 0x4000003F, 0x4000000F}));
    EXPECT_EQ(Text(), Asm({"write 20 0 0x4000001f", "write 20 0 0x4000002f", "write 20 0 0x4000003f",
                           "write 20 0 0x4000000f"}));
}

TEST_F(DecunTest, LoaderStartsOnThePageOfItsCtrl)
{
    const std::vector<uint8_t> codebook = Codebook(4);
    const LL_Decun_Conf conf = Record(2, 1, codebook);
    // 0x20 names page 2. The loaders write no CTRL themselves and start at slot 0. CB_1byte writes
    // one byte per slot even though this record says two-byte codewords.
    LL_Decun_CB_2byte(0, &conf, 0x20);
    EXPECT_EQ(Text(), Asm({Slot(0, 0, 0x0201), Slot(1, 0, 0x0403)}));
    TestRecorder::Reset();
    LL_Decun_CB_1byte(0, &conf, 0x20);
    EXPECT_EQ(Text(), Asm({Slot(0, 0, 0x01), Slot(1, 0, 0x02), Slot(2, 0, 0x03), Slot(3, 0, 0x04)}));
}

TEST_F(DecunTest, CodewordCountOutsideOneToEightLoadsNothing)
{
    const std::vector<uint8_t> codebook = Codebook(16);
    for (uint8_t codewords : {uint8_t{0}, uint8_t{9}}) {
        SCOPED_TRACE(codewords);
        TestRecorder::Reset();
        LL_Decun_Conf conf = Record(1, codewords, codebook);
        conf.nCodevectors = 1;
        // Codevector count 1 gives 0 in bits 0-7. Codewords − 1 is cut to three bits: 0 wraps to 7
        // and 9 gives 8, which becomes 0. No slot is written.
        ASSERT_EQ(LL_Decun_Init(0, &conf), LL_ZUNO_OK);
        EXPECT_EQ(Text(),
                  Asm({"writefield 0 4 [14] 0x1", "write 19 0 0x0",
                       Write(19, 2, (codewords == 0 ? 7u : 0u) << 8), "write 19 3 0x1", "write 19 4 0x0"}));
    }
}

TEST_F(DecunTest, CodebooksThatDoNotFitAreRejectedAfterTheClockGate)
{
    const std::vector<uint8_t> too_long = Codebook(4 * 256 + 1);
    struct Row {
        const char* name;
        LL_Decun_Conf conf;
    };
    LL_Decun_Conf missing = Record(2, 4, {});
    // Record(2, 4) makes 8-byte groups. A length of 8 claims one whole group with no data, so it
    // is refused, while 7 stays below a group.
    missing.codebookLen = 8;
    const Row rows[] = {
        {"more than four pages", Record(1, 1, too_long)},
        {"missing codebook", missing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestRecorder::Reset();
        EXPECT_EQ(LL_Decun_Init(0, &row.conf), LL_ZUNO_INVALID_PARAM);
        // The refusal comes after the clock gate is switched on and before CTRL is written.
        EXPECT_EQ(Text(), Asm({"writefield 0 4 [14] 0x1"}));
    }
    // Less than one group needs no codebook at all.
    TestRecorder::Reset();
    LL_Decun_Conf partial = Record(2, 4, {});
    partial.codebookLen = 7;
    EXPECT_EQ(LL_Decun_Init(0, &partial), LL_ZUNO_OK);
}

TEST_F(DecunTest, LoaderRefusesToWrapOntoTheFirstPage)
{
    const std::vector<uint8_t> codebook = Codebook(257);
    const LL_Decun_Conf conf = Record(1, 1, codebook);
    // 0x30 names page 3, which leaves a single page of 256 slots for 257 one-slot codevectors.
    EXPECT_DEATH(LL_Decun_CB_1byte(0, &conf, 0x30),
                 AssertionReport("codebook_slots(conf, packing) <= pages_left * ZUNO_DECUN_CB_SLOTS"));
}

TEST_F(DecunTest, OddCodewordSizeFailsAfterLoadingAndBformat)
{
    const std::vector<uint8_t> codebook = Codebook(4);
    LL_Decun_Conf conf = Record(3, 1, codebook);
    // Only the assertion text is checked. A size of 3 bytes is neither of the two accepted sizes.
    EXPECT_DEATH(LL_Decun_Init(0, &conf),
                 AssertionReport("(conf->nFormatBytes == 1) || (conf->nFormatBytes == 2)"));
}

TEST_F(DecunTest, InstanceOutOfRangeRecordsNothing)
{
    const LL_Decun_Conf conf = Record(1, 1, {});
    // Only instances 0 and 1 exist. Both out-of-range calls write nothing.
    EXPECT_EQ(LL_Decun_Init(2, &conf), LL_ZUNO_INVALID_ID);
    EXPECT_EQ(LL_Decun_Init(-1, &conf), LL_ZUNO_INVALID_ID);
    EXPECT_EQ(Text(), "");
}

}  // namespace
