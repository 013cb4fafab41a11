// Temporary working directories, file reading and golden-file comparison for the recorder tests.
#include "recorder_test_support.h"

#include "header_file.h"
#include "recorder_state.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace EcscribeTest {

void InTempDir::SetUp()
{
    // The directory is saved before it is changed, so TearDown can return to it.
    previous = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "ecscribe_test_XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern must be a mutable
    // string. On failure, ASSERT_NE returns from SetUp before the directory is entered.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::filesystem::current_path(dir);
}

void InTempDir::TearDown()
{
    // A recording left unfinished by the test leaves nothing behind, and says nothing at exit.
    Ecscribe::AbandonUnfinishedHeader();
    // This restores the default table, so a test that pointed Pools at a table of its own does not
    // leave it there for the next test.
    Ecscribe::Pools = mpool_reloc_info;
    std::filesystem::current_path(previous);
    // Removal errors are ignored, so that cleanup never fails a test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string ReadFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    // EXPECT rather than ASSERT lets the function return a value. On failure it returns an empty
    // string, so the caller's comparison reports the difference too.
    EXPECT_TRUE(in.is_open()) << "cannot read " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(std::string const& path, std::string const& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out.is_open()) << "cannot write " << path;
    out << content;
}

void ExpectMatchesGolden(std::string const& actual, std::string const& name)
{
    std::string const path = std::string(ECSCRIBE_TEST_DATA_DIR) + "/" + name;
    // Only the presence of the variable matters. Any value, even an empty one, rewrites the golden
    // file and skips the comparison.
    if (std::getenv("ECSCRIBE_UPDATE_GOLDEN") != nullptr) {
        WriteFile(path, actual);
        return;
    }
    EXPECT_EQ(actual, ReadFile(path)) << "differs from golden file " << path;
}

// The last row, with a null name, is the terminator where the pool-table walks stop.
mpool_reloc_info_t const kOneSramPool[] = {
    {"SRAM", "_mem_pool_SRAM_net", 0x34000000u, 0, 1},
    {nullptr, nullptr, 0u, 0, 0},
};

std::string const kEarlierHeader = "/* the header of an earlier, complete run */\n";

std::vector<std::string> HiddenFiles()
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(".")) {
        std::string const name = entry.path().filename().string();
        // directory_iterator never yields "." or "..", so every name here is non-empty and every
        // match is a real file.
        if (name[0] == '.') {
            names.push_back(name);
        }
    }
    return names;
}

void RecordOneBlob()
{
    // Calls must nest with the epoch inside the blob, each end call matching its start call.
    ec_trace_start_blob("_ec_blob_1");
    ec_trace_start_epoch(1);
    ec_trace_end_epoch(1);
    ec_trace_end_blob("_ec_blob_1");
}

}  // namespace EcscribeTest
