// Tests of the ec_trace_* recording calls: the instructions each call appends and the precondition stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ecforge.h"
#include "ecscribe.h"
#include "ll_zuno_binding.h"
#include "recorder_internal.h"
#include "recorder_state.h"
#include "recorder_test_support.h"

namespace {

using EcscribeTest::ReadFile;

// The assembly text of every instruction recorded so far, one entry per instruction.
std::vector<std::string> Recorded()
{
    // Comments and instructions alike, in the order they were recorded.
    std::vector<std::string> texts;
    for (auto const& instr : Ecscribe::tracer.GetInstructions()) {
        texts.push_back(instr->ToAsm());
    }
    return texts;
}

class Recording : public EcscribeTest::InTempDir {
  protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        // No pool table is passed here, so the relocatable-write tests below depend on the table
        // this call uses.
        ec_trace_init("testnet_ecblobs.h", "testnet");
    }
};

using RecordingDeathTest = Recording;

TEST_F(Recording, EmptyOneEpochBlobRecordsSixInstructions)
{
    ec_trace_start_blob("_ec_blob_1");
    ec_trace_start_epoch(1);
    ec_trace_end_epoch(1);
    // Four entries before the end of the blob; ec_trace_end_blob adds irq 0x0 and the End Blob
    // comment, giving the six lines of the initial listing.
    EXPECT_EQ(Recorded(), (std::vector<std::string>{";; Start Blob '_ec_blob_1'", ";; Start Epoch 1",
                                                    "label 0x1", ";; End Epoch 1"}));
    ec_trace_end_blob("_ec_blob_1");
    EXPECT_EQ(ReadFile("debug__ec_blob_1_initial.s"),
              ";; Start Blob '_ec_blob_1'\n;; Start Epoch 1\nlabel 0x1\n"
              ";; End Epoch 1\nirq 0x0\n;; End Blob '_ec_blob_1'\n");
    // The plain listing drops every comment and keeps only label and irq.
    EXPECT_EQ(ReadFile("debug__ec_blob_1.s"), "label 0x1\nirq 0x0\n");
    // Ending a blob empties the instruction list and files the blob in blobs_info.
    EXPECT_TRUE(Ecscribe::tracer.GetInstructions().empty());
    ASSERT_EQ(Ecscribe::blobs_info.size(), 1u);
    EXPECT_EQ(Ecscribe::blobs_info[0].blob_name, "_ec_blob_1");
    EXPECT_EQ(Ecscribe::blobs_info[0].runtime_size, 0u);
    EXPECT_TRUE(Ecscribe::blobs_info[0].inference_relocs.empty());
    EXPECT_TRUE(Ecscribe::blobs_info[0].network_relocs.empty());
}

TEST_F(Recording, EpochNumbersAreWrittenInDecimalAndLabelledInHexadecimal)
{
    ec_trace_start_epoch(0);
    // An end epoch records no label, so the full 32-bit number is accepted there.
    ec_trace_end_epoch(4294967295u);
    // 134217727 is 2^27 - 1, the largest label that fits, written as 0x7ffffff.
    ec_trace_start_epoch(134217727u);
    EXPECT_EQ(Recorded(),
              (std::vector<std::string>{";; Start Epoch 0", "label 0x0", ";; End Epoch 4294967295",
                                        ";; Start Epoch 134217727", "label 0x7ffffff"}));
}

TEST_F(RecordingDeathTest, EpochNumberBeyondTheLabelFieldStops)
{
    // 4294967295 needs 32 bits, beyond the 27 the label holds.
    EXPECT_DEATH(ec_trace_start_epoch(4294967295u), "label >= \\(1 << 27\\)");
}

TEST_F(Recording, RegisterAccessesRecordTheirInstructions)
{
    ec_trace_reg_write(5, 2, 0x1234);
    ec_trace_reg_writefield(0, 4, 3, 1, 1);
    ec_trace_reg_writefield(0x100, 0x104, 0x103, 0x102, 0x1ff);
    // The third and fourth arguments are the low bit and the bit count: low bit 31 with one bit
    // gives [31], and low bit 4 with eight bits gives [4:11] in the next call; every poll text
    // ends in 100.
    ec_trace_reg_poll(6, 0, 31, 1, 0);
    ec_trace_reg_poll(7, 3, 4, 8, 0x5a);
    ec_trace_comment("Block ECFORGE optimizations to move reg writes pass this point");
    // A comment of two lines becomes one entry whose every line starts with ;;.
    ec_trace_comment(std::string("two\nlines"));
    EXPECT_EQ(Recorded(),
              (std::vector<std::string>{
                  "write 5 2 0x1234", "writefield 0 4 [3] 0x1", "writefield 0 4 [3:4] 0xff",
                  "poll 6 0 [31] 0x0 100", "poll 7 3 [4:11] 0x5a 100",
                  ";; Block ECFORGE optimizations to move reg writes pass this point", ";; two\n;; lines"}));
}

TEST_F(RecordingDeathTest, InstructionLimitsStop)
{
    EXPECT_DEATH(ec_trace_reg_poll(6, 0, 5, 0, 0), "msb < lsb");
    EXPECT_DEATH(ec_trace_reg_write(64, 0, 0), "ip_id >= \\(1 << 6\\)");
    EXPECT_DEATH(ec_trace_reg_write(1, 1024, 0), "reg_id >= \\(1 << 10\\)");
    // writefield holds the register in 5 bits, while write accepts up to 10.
    EXPECT_DEATH(ec_trace_reg_writefield(0, 32, 0, 1, 0), "reg_id >= \\(1 << 5\\)");
}

TEST_F(Recording, BindingRecordsWritesAtTheirUnitAndRegister)
{
    uintptr_t const base = get_ec_zuno_base();
    // By the expected text, an offset of 0x8008 records unit 8, register 2, and 0x1E008 records
    // unit 30, register 2.
    ec_trace_write(base + 0x5000 + 3 * 0x1000 + 8, 0xabc);
    ec_trace_write(base + 0x1E008, 7);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"write 8 2 0xabc", "write 30 2 0x7"}));
}

TEST_F(Recording, EpochEndWaitPollsEveryOutputStreamEngineInOrder)
{
    // Mask 0 polls nothing.
    ec_trace_wait_epoch_end(0);
    EXPECT_TRUE(Recorded().empty());
    // 258 is 0x102, bits 1 and 8, which poll units 6 and 13 in ascending order.
    ec_trace_wait_epoch_end(258);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"poll 6 0 [31] 0x0 100", "poll 13 0 [31] 0x0 100"}));
}

TEST_F(Recording, RelocatableWritesAreResolvedByThePoolTable)
{
    struct Row {
        uint32_t base;
        uint32_t offset;
        std::string expected;
    };
    std::vector<Row> const rows = {
        {0x70000000u, 0x40u, "write 7 2 0x70000040"},      // absolute pool: plain value
        {0x34000000u, 0x80u, "write 7 2 SRAM_NET(0x80)"},  // network-init pool
        {0x34100000u, 0x10u, "write 7 2 SRAM_INF(0x10)"},  // per-inference pool
        {0x34300000u, 0x20u, "write 7 2 SPAN_A(0x20)"},    // shared base: the earlier row wins
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.expected);
        // Cleared between rows, so each row sees only its own write.
        Ecscribe::tracer.Clear();
        ec_trace_write_reloc(get_ec_zuno_base() + 0x5000 + 0x2000 + 8, row.base, row.offset);
        EXPECT_EQ(Recorded(), std::vector<std::string>{row.expected});
    }
}

TEST_F(Recording, AbsolutePoolWriteEqualsAPlainWriteAndWraps)
{
    // 0x70000000 + 0x90000010 overflows 32 bits and wraps to 0x10, the value the plain write
    // gives.
    ec_trace_reg_write_reloc(9, 4, 0x70000000u, 0x90000010u);
    ec_trace_reg_write(9, 4, 0x00000010u);
    auto const& instructions = Ecscribe::tracer.GetInstructions();
    ASSERT_EQ(instructions.size(), 2u);
    EXPECT_TRUE(instructions[0]->IsEqual(instructions[1].get()));
}

TEST_F(Recording, UnknownBaseIsAbsoluteWhenTheTerminatorSaysSo)
{
    mpool_reloc_info_t const pools[] = {
        {"SRAM", "_mem_pool_SRAM", 0x34000000u, 0, 0},
        {nullptr, nullptr, 0u, 1, 0},
    };
    // Called with its own table, bypassing the one ec_trace_init set up.
    Ecscribe::RecordRelocWrite(pools, 5, 2, 0x20000000u, 4);
    EXPECT_EQ(Recorded(), std::vector<std::string>{"write 5 2 0x20000004"});
}

TEST_F(RecordingDeathTest, UnknownBaseStops)
{
    // Under the table ec_trace_init uses, an unmatched base stops the recording.
    EXPECT_DEATH(
        ec_trace_reg_write_reloc(5, 2, 0x12345678u, 0),
        "ec_trace_reg_write_reloc: no memory pool of mpool_reloc_info has the base address 0x12345678");
}

TEST_F(Recording, BlobMayStartAfterCommentsOnly)
{
    ec_trace_comment("outside any blob");
    ec_trace_start_blob("_ec_blob_2");
    // The comment recorded before the blob does not trip the GetSize check that a register write
    // trips in the next test.
    EXPECT_EQ(Recorded().size(), 2u);
}

TEST_F(RecordingDeathTest, SecondBlobStartWithoutEndStops)
{
    ec_trace_start_blob("_ec_blob_1");
    ec_trace_reg_write(5, 0, 1);
    EXPECT_DEATH(ec_trace_start_blob("_ec_blob_2"),
                 "ec_trace_start_blob: Assertion `tracer.GetSize\\(\\) == 0' failed");
}

TEST_F(RecordingDeathTest, UnsupportedOperationStops)
{
    EXPECT_DEATH(ec_trace_unsupported(),
                 "ec_trace_unsupported: the calling driver operation has no Epoch Controller "
                 "form and cannot be recorded");
}

TEST_F(RecordingDeathTest, NullTextsStop)
{
    EXPECT_DEATH(ec_trace_comment(static_cast<char const*>(nullptr)),
                 "ec_trace_comment: Assertion `text != NULL' failed");
    EXPECT_DEATH(ec_trace_start_blob(nullptr), "ec_trace_start_blob: Assertion `blob_name != NULL' failed");
    EXPECT_DEATH(ec_trace_end_blob(nullptr), "ec_trace_end_blob: Assertion `blob_name != NULL' failed");
    EXPECT_DEATH(ec_trace_init(nullptr, "testnet"),
                 "ec_trace_init: Assertion `header_file_name != NULL' failed");
}

TEST(RecordingWithoutInitDeathTest, HeaderWritingStops)
{
    // A fresh process: this one has initialised the recorder in earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style re-runs the test binary, so the child has never called ec_trace_init.
    EXPECT_EXIT(ec_trace_all_blobs_done(), ::testing::ExitedWithCode(1),
                "^Error: The blob header is not open: ec_trace_init has not been called\n$");
}

TEST_F(RecordingDeathTest, HeaderWritingAfterItsEndStops)
{
    // The first call writes and closes the header; only a second call is refused, with exit status
    // 1.
    ec_trace_all_blobs_done();
    EXPECT_EXIT(ec_trace_all_blobs_done(), ::testing::ExitedWithCode(1),
                "^Error: The blob header 'testnet_ecblobs.h' is closed: ec_trace_all_blobs_done has written "
                "its end\n$");
}

}  // namespace
