// Tests of how the blob header reaches its file: whole after ec_trace_all_blobs_done or not at all, and the
// warnings a session gives on its memory-pool table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ecscribe.h"
#include "recorder_internal.h"
#include "recorder_state.h"
#include "recorder_stop.h"
#include "recorder_test_support.h"

namespace {

using EcscribeTest::ReadFile;
using EcscribeTest::WriteFile;

using EcscribeTest::HiddenFiles;
using EcscribeTest::kEarlierHeader;
using EcscribeTest::kOneSramPool;
using EcscribeTest::RecordOneBlob;

using HeaderFile = EcscribeTest::InTempDir;
using HeaderFileDeathTest = EcscribeTest::InTempDir;

TEST_F(HeaderFile, TheHeaderReplacesTheEarlierOneOnlyAfterItsLastLine)
{
    // An earlier header stands in the directory, so the test can see when it is replaced.
    WriteFile("net_ecblobs.h", kEarlierHeader);
    Ecscribe::StartSession("net_ecblobs.h", "net", kOneSramPool);
    RecordOneBlob();
    // Mid-recording the output goes only to a hidden temporary file; the earlier header stays as
    // it was.
    EXPECT_EQ(ReadFile("net_ecblobs.h"), kEarlierHeader);
    ASSERT_EQ(HiddenFiles().size(), 1u);
    // The temporary name begins with a dot, the header name and a dot, so it stays in the header's
    // directory.
    EXPECT_EQ(HiddenFiles()[0].rfind(".net_ecblobs.h.", 0), 0u);

    ec_trace_all_blobs_done();
    std::string const header = ReadFile("net_ecblobs.h");
    // The last lines of the extern "C" block, present only when the header was written to its end.
    std::string const closing = "#ifdef __cplusplus\n}\n#endif\n\n";
    // Keeps substr in range, so a short or empty header fails here rather than throwing.
    ASSERT_GT(header.size(), closing.size());
    EXPECT_EQ(header.substr(header.size() - closing.size()), closing);
    // The temporary file is gone once its content has replaced the header.
    EXPECT_TRUE(HiddenFiles().empty());
}

TEST_F(HeaderFileDeathTest, AnAbortOutsideTheRecorderRemovesTheTemporaryFile)
{
    WriteFile("net_ecblobs.h", kEarlierHeader);
    Ecscribe::StartSession("net_ecblobs.h", "net", kOneSramPool);
    // Taken in the parent before the child dies, so it names the file the child's session used.
    std::string const temp = Ecscribe::os.TempPath();
    // The label field holds 27 bits: the assembler's fatal report aborts the process.
    EXPECT_DEATH(ec_trace_start_epoch(0xFFFFFFFFu),
                 "label >= \\(1 << 27\\).*\nError: The blob header 'net_ecblobs.h' was not written\n");
    // The abort is reported by the assembler, not the recorder, yet the temporary file is still
    // removed and the note printed.
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(ReadFile("net_ecblobs.h"), kEarlierHeader);
}

// No earlier header here, so the check below also shows that an unfinished run creates none.
TEST_F(HeaderFileDeathTest, AnExitBeforeTheEndRemovesTheTemporaryFileAndSaysSo)
{
    Ecscribe::StartSession("net_ecblobs.h", "net", kOneSramPool);
    std::string const temp = Ecscribe::os.TempPath();
    // An exit with status 0 still counts as unfinished when ec_trace_all_blobs_done was not
    // called; the anchored pattern allows only the note on stderr.
    EXPECT_EXIT(
        {
            RecordOneBlob();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^Error: The blob header 'net_ecblobs.h' was not written\n$");
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_FALSE(std::filesystem::exists("net_ecblobs.h"));
}

TEST_F(HeaderFileDeathTest, ARecorderStopRemovesTheTemporaryFileAndSaysSo)
{
    WriteFile("net_ecblobs.h", kEarlierHeader);
    Ecscribe::StartSession("net_ecblobs.h", "net", kOneSramPool);
    std::string const temp = Ecscribe::os.TempPath();
    // The recorder's own stop prints its reason first, then the note on the unwritten header.
    EXPECT_DEATH(ec_trace_unsupported(), "ec_trace_unsupported: the calling driver operation has no Epoch "
                                         "Controller form and cannot be recorded\n"
                                         "Error: The blob header 'net_ecblobs.h' was not written\n$");
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(ReadFile("net_ecblobs.h"), kEarlierHeader);
}

TEST_F(HeaderFile, RowsSharingABaseWarnWhenTheEarlierRowChangesWhatIsRecorded)
{
    struct Row {
        std::string label;
        // The fields are name, base symbol, base address, an absolute flag and a per-inference
        // flag, as the warnings below read them.
        std::vector<mpool_reloc_info_t> pools;  // without the terminator
        std::string warnings;
    };
    // A warning is given only when the first row of a base would record something other than a
    // later row; two absolute rows of one base record the same value and stay silent.
    std::vector<Row> const rows = {
        {"two absolute rows record the same value",
         {{"AXISRAM2", "_a", 0x34100000u, 1, 0}, {"AXISRAM2_3", "_b", 0x34100000u, 1, 1}},
         ""},
        {"an absolute row hides a relocatable one",
         {{"FLASH", "_a", 0x70000000u, 1, 0}, {"SRAM", "_b", 0x70000000u, 0, 0}},
         "Warning: mpool_reloc_info[0] 'FLASH' and mpool_reloc_info[1] 'SRAM' share the base address "
         "0x70000000: writes there record absolute values only\n"},
        {"a relocatable row hides an absolute one",
         {{"SRAM", "_a", 0x34000000u, 0, 0}, {"FLASH", "_b", 0x34000000u, 1, 0}},
         "Warning: mpool_reloc_info[0] 'SRAM' and mpool_reloc_info[1] 'FLASH' share the base address "
         "0x34000000: writes there record values relative to 'SRAM' only\n"},
        {"two relocatable rows, one per inference",
         {{"SPAN_A", "_a", 0x34300000u, 0, 0}, {"SPAN_B", "_b", 0x34300000u, 0, 1}},
         "Warning: mpool_reloc_info[0] 'SPAN_A' and mpool_reloc_info[1] 'SPAN_B' share the base address "
         "0x34300000: writes there record values relative to 'SPAN_A' only\n"},
        {"each hidden row is named once, with the row that hides it",
         {{"A", "_a", 0x1000u, 1, 0},
          {"B", "_b", 0x2000u, 0, 0},
          {"C", "_c", 0x1000u, 0, 0},
          {"D", "_d", 0x1000u, 1, 0},
          {"E", "_e", 0x2000u, 0, 0}},
         "Warning: mpool_reloc_info[0] 'A' and mpool_reloc_info[2] 'C' share the base address 0x00001000: "
         "writes there record absolute values only\n"
         "Warning: mpool_reloc_info[1] 'B' and mpool_reloc_info[4] 'E' share the base address 0x00002000: "
         "writes there record values relative to 'B' only\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        std::vector<mpool_reloc_info_t> pools = row.pools;
        // The table is read up to a row with null pointers, so each copy gets one appended.
        pools.push_back({nullptr, nullptr, 0u, 0, 0});
        ::testing::internal::CaptureStderr();
        // Warnings are printed by StartSession itself, before anything is recorded.
        Ecscribe::StartSession("net_ecblobs.h", "net", pools.data());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.warnings);
    }
}

}  // namespace
