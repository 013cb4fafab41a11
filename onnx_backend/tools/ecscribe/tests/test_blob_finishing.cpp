// Tests of whole recordings: the blob header and listings of the test network, finishing and file errors.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "blob_finishing.h"
#include "ecforge.h"
#include "ecscribe.h"
#include "recorder_state.h"
#include "recorder_test_support.h"
#include "testnet_blobs.h"

namespace {

using EcscribeTest::ExpectMatchesGolden;
using EcscribeTest::ReadFile;
using EcscribeTest::WriteFile;

// These are the same five first epochs that testnet_blob handles.
std::vector<std::string> const kBlobs = {"_ec_blob_1", "_ec_blob_3", "_ec_blob_6", "_ec_blob_9",
                                         "_ec_blob_12"};

// Each blob has an initial listing and a final listing. Since blob names start with an underscore,
// the file names show a double one, as in debug__ec_blob_1.s.
std::vector<std::string> OutputFiles()
{
    std::vector<std::string> files = {"testnet_ecblobs.h"};
    for (std::string const& blob : kBlobs) {
        files.push_back("debug_" + blob + "_initial.s");
        files.push_back("debug_" + blob + ".s");
    }
    return files;
}

using TestNetwork = EcscribeTest::InTempDir;
using TestNetworkDeathTest = EcscribeTest::InTempDir;

TEST_F(TestNetwork, HeaderAndListingsMatchTheirGoldenFiles)
{
    // The whole session runs inside the test's temporary directory, so the files are read from
    // there.
    trace_testnet();
    for (std::string const& file : OutputFiles()) {
        SCOPED_TRACE(file);
        ExpectMatchesGolden(ReadFile(file), file);
    }
}

TEST_F(TestNetwork, BlobInfoClassifiesEveryRelocationSymbol)
{
    trace_testnet();
    ASSERT_EQ(Ecscribe::blobs_info.size(), kBlobs.size());
    struct Expected {
        std::string name;
        bool relocatable;
        std::vector<std::string> inference;
        std::vector<std::string> network;
    };
    std::vector<Expected> const expected = {
        {"_ec_blob_1", false, {}, {}},
        {"_ec_blob_3", false, {}, {}},
        {"_ec_blob_6", true, {"SRAM_INF", "ACT_INF"}, {"SRAM_NET"}},
        {"_ec_blob_9", true, {}, {"SRAM_NET", "SPAN_A"}},
        {"_ec_blob_12", true, {}, {"SRAM_NET"}},
    };
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k].name);
        Ecscribe::blob_info const& info = Ecscribe::blobs_info[k];
        EXPECT_EQ(info.blob_name, expected[k].name);
        // A nonzero runtime size is what marks a blob as relocatable.
        EXPECT_EQ(info.runtime_size != 0, expected[k].relocatable);
        EXPECT_EQ(info.inference_relocs, expected[k].inference);
        EXPECT_EQ(info.network_relocs, expected[k].network);
    }
    // Ending the last blob must leave the recorded program empty, as it is between blobs.
    EXPECT_TRUE(Ecscribe::tracer.GetInstructions().empty());
}

TEST_F(TestNetwork, SecondRunOverwritesHeaderAndListings)
{
    for (std::string const& file : OutputFiles()) {
        // The 100000 bytes of filler show whether a run truncates its files. Any run of 100
        // leftover x's found below means the old content survived.
        WriteFile(file, std::string(100000, 'x'));
    }
    trace_testnet();
    std::vector<std::string> first;
    for (std::string const& file : OutputFiles()) {
        first.push_back(ReadFile(file));
        EXPECT_EQ(first.back().find('x' + std::string(99, 'x')), std::string::npos) << file;
    }
    // A second run in the same directory must reproduce every file byte for byte.
    trace_testnet();
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_EQ(ReadFile(OutputFiles()[k]), first[k]) << OutputFiles()[k];
    }
}

TEST(BlobFinishing, RuntimeSizeHoldsTheTwoLeadingWordsAndTheProgram)
{
    struct Row {
        uint64_t words;
        uint32_t size;
    };
    // Every row fits rounding (words + 2) up to an even count and halving it. For example, 11
    // words give 13, rounded up to 14, so 7.
    for (Row const& row : std::vector<Row>{{0, 1}, {1, 2}, {2, 2}, {10, 6}, {11, 7}}) {
        SCOPED_TRACE(row.words);
        EXPECT_EQ(Ecscribe::RuntimeSize(row.words), row.size);
    }
}

TEST(BlobFinishing, ClassificationFollowsPoolTableOrder)
{
    mpool_reloc_info_t const pools[] = {
        {"Z_NET", "_z", 0x1000u, 0, 0}, {"B_INF", "_b", 0x2000u, 0, 1},  {"A_INF", "_a", 0x3000u, 0, 1},
        {"ABS", "_abs", 0x4000u, 1, 0}, {"UNUSED", "_u", 0x5000u, 0, 0}, {"ABS_INF", "_ai", 0x6000u, 1, 1},
        {nullptr, nullptr, 0u, 0, 0},
    };
    EpochController::Binary binary;
    // By the rule checked above, 11 words give the runtime size of 7 expected below.
    for (uint32_t k = 0; k < 11; ++k) {
        binary.AddWord(k);
    }
    // The symbols are added out of table order and include a symbol with no row. The expectations
    // show that the result follows table order: B_INF comes before A_INF, ABS and NO_ROW are
    // dropped, ABS_INF joins inference, and UNUSED never appears.
    for (char const* symbol : {"A_INF", "ABS", "B_INF", "Z_NET", "NO_ROW", "ABS_INF"}) {
        binary.AddReloc(symbol, 1);
    }
    Ecscribe::blob_info const info = Ecscribe::ClassifyRelocations("_ec_blob_7", binary, pools);
    EXPECT_EQ(info.blob_name, "_ec_blob_7");
    EXPECT_EQ(info.runtime_size, 7u);
    EXPECT_EQ(info.inference_relocs, (std::vector<std::string>{"B_INF", "A_INF", "ABS_INF"}));
    EXPECT_EQ(info.network_relocs, std::vector<std::string>{"Z_NET"});
}

// The test network's pool table hides SPAN_B behind SPAN_A on purpose; every session warns about it.
std::string const kSpanWarning =
    "^Warning: mpool_reloc_info\\[4\\] 'SPAN_A' and mpool_reloc_info\\[5\\] 'SPAN_B' share the base "
    "address 0x34300000: writes there record values relative to 'SPAN_A' only\n";

TEST_F(TestNetworkDeathTest, HeaderThatCannotBeOpenedStopsWithItsName)
{
    // The child's standard error must hold exactly the pool-table warning followed by the open
    // error; the ^ and $ anchors allow nothing else.
    EXPECT_EXIT(ec_trace_init("missing_dir/testnet_ecblobs.h", "testnet"), ::testing::ExitedWithCode(1),
                kSpanWarning +
                    "Error: Cannot open file 'missing_dir/testnet_ecblobs.h': No such file or directory\n$");
}

TEST_F(TestNetworkDeathTest, HeaderThatCannotBeWrittenStopsWithItsName)
{
    // /dev/full can be opened, but every write to it fails, so this stop comes from writing rather
    // than opening.
    EXPECT_EXIT(ec_trace_init("/dev/full", "testnet"), ::testing::ExitedWithCode(1),
                kSpanWarning + "Error: Cannot write to file '/dev/full'\n$");
}

TEST_F(TestNetworkDeathTest, BlobSectionThatCannotBeWrittenStopsWithTheHeaderName)
{
    ec_trace_init("testnet_ecblobs.h", "testnet");
    // ec_trace_init ran in the parent, so its warning does not appear in the children's output
    // below. Each EXPECT_EXIT forks from this state, with the header stream on /dev/full.
    Ecscribe::os.Open("/dev/full");
    ASSERT_TRUE(Ecscribe::os.IsOpen());
    EXPECT_EXIT(trace_ec__ec_blob_1(), ::testing::ExitedWithCode(1),
                "^Error: Cannot write to file '/dev/full'\n$");
    EXPECT_EXIT(trace_ec__ec_blob_6(), ::testing::ExitedWithCode(1),
                "^Error: Cannot write to file '/dev/full'\n$");
    EXPECT_EXIT(ec_trace_all_blobs_done(), ::testing::ExitedWithCode(1),
                "^Error: Cannot write to file '/dev/full'\n$");
}

TEST_F(TestNetworkDeathTest, UnwritableListingShowsTheErrorReportAndAborts)
{
    ec_trace_init("testnet_ecblobs.h", "testnet");
    // A directory under the listing's name makes the listing impossible to open. That input error
    // escapes to the entry point and aborts, and the note on the abandoned header follows the
    // report.
    std::filesystem::create_directory("debug__ec_blob_1_initial.s");
    EXPECT_EXIT(trace_ec__ec_blob_1(), ::testing::KilledBySignal(SIGABRT),
                "^Cannot open file 'debug__ec_blob_1_initial.s' \\(pos 0\\)\n"
                "Error: The blob header 'testnet_ecblobs.h' was not written\n$");
}

}  // namespace
