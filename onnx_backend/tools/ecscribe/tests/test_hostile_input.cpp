// Inputs the recorder refuses: one row per reproducer, recorded in this process with a stop action that
// throws. Each row checks the exact report and that the earlier header stays as it was, with no other file
// left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ecscribe.h"
#include "ll_zuno_binding.h"
#include "recorder_internal.h"
#include "recorder_stop.h"
#include "recorder_test_support.h"

namespace {

using EcscribeTest::ReadFile;
using EcscribeTest::WriteFile;

// Named without a directory, so it resolves against whatever directory the row has made current.
std::string const kHeader = "testnet_ecblobs.h";
std::string const kEarlierHeader = "/* the header of an earlier, complete run */\n";
std::string const kNotWritten = "Error: The blob header 'testnet_ecblobs.h' was not written\n";

// A single relocatable, per-inference SRAM pool, which lets the later rows get past the table
// checks.
mpool_reloc_info_t const kGoodPools[] = {
    {"SRAM", "_mem_pool_SRAM_testnet", 0x34000000u, 0, 1},
    {nullptr, nullptr, 0u, 0, 0},
};

void Start(mpool_reloc_info_t const* pools, std::string const& network = "testnet")
{
    Ecscribe::StartSession(kHeader, network, pools);
}

// A complete blob of one empty epoch; ending it writes its two debug listings, which the
// duplicate-name rows expect to find left behind.
void EmptyBlob(char const* name)
{
    ec_trace_start_blob(name);
    ec_trace_start_epoch(1);
    ec_trace_end_epoch(1);
    ec_trace_end_blob(name);
}

// One refused input: how to reach it and the StopReport it must produce.
struct Row {
    std::string finding;
    std::function<void()> record;  // stops before ec_trace_all_blobs_done
    std::string function;
    std::string message;
    // False for findings in ec_trace_init, which stops before the header is opened and so adds no
    // note.
    bool header_opened;             // the stop also reports the header it leaves unwritten
    // Sorted or not; the test adds the header and debug_ and sorts before comparing.
    std::vector<std::string> left;  // the listings the directory holds afterwards
};

std::vector<Row> const& Rows()
{
    // The tables are static because the lambdas below hand their addresses to StartSession after
    // Rows returns.
    static mpool_reloc_info_t const duplicate[] = {
        {"SRAM", "_mem_pool_SRAM_a", 0x34000000u, 0, 0},
        {"FLASH", "_mem_pool_FLASH", 0x70000000u, 1, 0},
        {"SRAM", "_mem_pool_SRAM_b", 0x34100000u, 0, 1},
        {nullptr, nullptr, 0u, 0, 0},
    };
    static mpool_reloc_info_t const empty_name[] = {
        {"SRAM", "_mem_pool_SRAM", 0x34000000u, 0, 0},
        {"", "_mem_pool_", 0x34100000u, 0, 1},
        {nullptr, nullptr, 0u, 0, 0},
    };
    static mpool_reloc_info_t const space[] = {
        {"AXI RAM", "_mem_pool_AXI_RAM", 0x34000000u, 1, 0},
        {nullptr, nullptr, 0u, 0, 0},
    };
    static mpool_reloc_info_t const quote[] = {
        {"Q\"X", "_mem_pool_QX", 0x34000000u, 0, 0},
        {nullptr, nullptr, 0u, 0, 0},
    };
    static mpool_reloc_info_t const newline[] = {
        {"SRAM", "_mem_pool_SRAM", 0x34000000u, 0, 0},
        {"X\n#error injected", "_mem_pool_X", 0x34100000u, 0, 0},
        {nullptr, nullptr, 0u, 0, 0},
    };
    static mpool_reloc_info_t const base_symbol[] = {
        {"SRAM", "_mem_pool_SRAM + 4", 0x34000000u, 0, 0},
        {nullptr, nullptr, 0u, 0, 0},
    };
    static std::vector<Row> const rows = {
        {"two rows of one name",
         [] { Start(duplicate); },
         "ec_trace_init",
         "mpool_reloc_info[0] and mpool_reloc_info[2] have the same name 'SRAM'",
         false,
         {}},
        {"a relocatable row without a name",
         [] { Start(empty_name); },
         "ec_trace_init",
         "mpool_reloc_info[1] has an empty name",
         false,
         {}},
        {"a pool name with a space",
         [] { Start(space); },
         "ec_trace_init",
         "the name 'AXI RAM' of mpool_reloc_info[0] is not a C identifier",
         false,
         {}},
        {"a pool name with a quote",
         [] { Start(quote); },
         "ec_trace_init",
         "the name 'Q\"X' of mpool_reloc_info[0] is not a C identifier",
         false,
         {}},
        {"a pool name with a line feed",
         [] { Start(newline); },
         "ec_trace_init",
         "the name 'X\\n#error injected' of mpool_reloc_info[1] is not a C identifier",
         false,
         {}},
        {"a base symbol that is an expression",
         [] { Start(base_symbol); },
         "ec_trace_init",
         "the base symbol '_mem_pool_SRAM + 4' of mpool_reloc_info[0] is not a C identifier",
         false,
         {}},
        {"a network name with a dash",
         [] { Start(kGoodPools, "my-net"); },
         "ec_trace_init",
         "the network name 'my-net' is not a C identifier",
         false,
         {}},
        {"a blob name with a space",
         [] {
             Start(kGoodPools);
             ec_trace_start_blob("_ec blob");
         },
         "ec_trace_start_blob",
         "the blob name '_ec blob' is not a C identifier",
         true,
         {}},
        {"an empty blob name",
         [] {
             Start(kGoodPools);
             ec_trace_start_blob("");
         },
         "ec_trace_start_blob",
         "the blob name '' is not a C identifier",
         true,
         {}},
        {"a blob ended under a name that is not a C identifier",
         [] {
             Start(kGoodPools);
             ec_trace_start_blob("_ec_blob_1");
             // The end name is checked as an identifier before it is compared with the started
             // blob.
             ec_trace_end_blob("_ec blob_1");
         },
         "ec_trace_end_blob",
         "the blob name '_ec blob_1' is not a C identifier",
         true,
         {}},
        {"a blob name with a slash",
         [] {
             Start(kGoodPools);
             ec_trace_start_blob("_ec_blob_1");
             // The debug listings are named debug_<blob>.s; this name would give
             // debug_/../../escaped.s, which the empty debug_ directory made below turns into a
             // path that climbs out of the row's directory.
             ec_trace_end_blob("/../../escaped");
         },
         "ec_trace_end_blob",
         "the blob name '/../../escaped' is not a C identifier",
         true,
         {}},
        {"two blobs of one name",
         [] {
             Start(kGoodPools);
             EmptyBlob("_ec_blob_1");
             // The first blob ended cleanly, so the clash with an already recorded name is found
             // at the start of the second.
             ec_trace_start_blob("_ec_blob_1");
         },
         "ec_trace_start_blob",
         "the blob name '_ec_blob_1' is used twice",
         true,
         {"debug__ec_blob_1.s", "debug__ec_blob_1_initial.s"}},
        {"a blob ended under the name of an earlier one",
         [] {
             Start(kGoodPools);
             EmptyBlob("_ec_blob_1");
             ec_trace_start_blob("_ec_blob_2");
             // Ending under a name already in use is refused even though it differs from the blob
             // actually started.
             ec_trace_end_blob("_ec_blob_1");
         },
         "ec_trace_end_blob",
         "the blob name '_ec_blob_1' is used twice",
         true,
         {"debug__ec_blob_1.s", "debug__ec_blob_1_initial.s"}},
        {"a relocatable write at a base address no pool has",
         [] {
             Start(kGoodPools);
             ec_trace_start_blob("_ec_blob_12");
             ec_trace_start_epoch(12);
             // 0x12345678 is not the base of any pool in kGoodPools; the report names the current
             // blob and epoch.
             ec_trace_reg_write_reloc(5, 2, 0x12345678u, 0x40u);
         },
         "ec_trace_reg_write_reloc",
         "no memory pool of mpool_reloc_info has the base address 0x12345678 (blob '_ec_blob_12', epoch 12)",
         true,
         {}},
    };
    // Built once; every call returns the same vector.
    return rows;
}

// The names in the current directory, sorted.
std::vector<std::string> Entries()
{
    std::vector<std::string> names;
    // Only the top level is listed; a listing that escaped into a subdirectory would show up in
    // the is_empty check instead.
    for (auto const& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Swaps the stop action for one that throws RecordingStopped, so every finding can be caught in
// this process and the next row can run.
class HostileInput : public EcscribeTest::InTempDir {
  protected:
    void SetUp() override
    {
        InTempDir::SetUp();
        // Keeps the action in force before the test, so TearDown can restore it for the tests that
        // follow.
        previous_action = Ecscribe::SetStopAction(Ecscribe::ThrowStop);
    }
    void TearDown() override
    {
        Ecscribe::SetStopAction(previous_action);
        InTempDir::TearDown();
    }

  private:
    Ecscribe::StopAction previous_action = nullptr;
};

TEST_F(HostileInput, EveryFindingStopsWithItsReportAndWritesNoHeader)
{
    for (Row const& row : Rows()) {
        SCOPED_TRACE(row.finding);
        // Each row works in a directory of its own, below the test's, so that an escape would show.
        std::filesystem::path const work = std::filesystem::path(Dir()) / "work";
        // Cleared first, so files left by the previous row do not count against this one.
        std::filesystem::remove_all(work);
        // Created empty so that the escaping blob name resolves to a real path.
        std::filesystem::create_directories(work / "debug_");
        std::filesystem::current_path(work);
        WriteFile(kHeader, kEarlierHeader);
        try {
            row.record();
            // Reached only if record returns, i.e. the input was accepted.
            ADD_FAILURE() << "the recording did not stop";
        } catch (Ecscribe::RecordingStopped const& stopped) {
            Ecscribe::StopReport const& report = stopped.report;
            EXPECT_EQ(report.kind, Ecscribe::StopKind::kUserError);
            EXPECT_EQ(report.function, row.function);
            EXPECT_EQ(report.message, row.message);
            // "<file>:<line>: <function>: <message>" on one line, then the note on the header.
            std::string const line = ": " + row.function + ": " + row.message;
            std::size_t const at = report.text.find(line);
            ASSERT_NE(at, std::string::npos) << report.text;
            // The first line feed must come right after the message, so the whole report before it
            // stays on one line.
            EXPECT_EQ(report.text.find('\n'), at + line.size());
            // The note on the header follows only when the header was opened.
            EXPECT_EQ(report.text.substr(at), line + "\n" + (row.header_opened ? kNotWritten : ""));
        }
        // The earlier header must survive every finding untouched.
        EXPECT_EQ(ReadFile(kHeader), kEarlierHeader);
        std::vector<std::string> expected = row.left;
        expected.push_back(kHeader);
        expected.push_back("debug_");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(), expected);
        // An empty debug_ shows that no listing was written through the escaping name.
        EXPECT_TRUE(std::filesystem::is_empty(work / "debug_"));
        // Back in the test's directory, whose only entry must be work, so nothing reached the
        // parent of the run directory.
        std::filesystem::current_path(Dir());
        EXPECT_EQ(Entries(), std::vector<std::string>{"work"})
            << "nothing is written outside the run directory";
    }
}

}  // namespace
