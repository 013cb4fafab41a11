// Hostile ends of a recording and hostile header names: a termination signal removes the temporary
// header and still ends the run by that signal; a header name of any legal length gets a temporary
// name that fits the directory.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "ecscribe.h"
#include "header_file.h"
#include "recorder_internal.h"
#include "recorder_state.h"
#include "recorder_test_support.h"

namespace {

using EcscribeTest::ReadFile;
using EcscribeTest::WriteFile;

using EcscribeTest::HiddenFiles;
using EcscribeTest::kEarlierHeader;
using EcscribeTest::kOneSramPool;
using EcscribeTest::RecordOneBlob;

using HeaderSignalsDeathTest = EcscribeTest::InTempDir;
using HeaderNames = EcscribeTest::InTempDir;

TEST_F(HeaderSignalsDeathTest, ATerminationSignalRemovesTheTemporaryHeaderAndEndsTheRunByIt)
{
    for (int const signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        WriteFile("net_ecblobs.h", kEarlierHeader);
        Ecscribe::StartSession("net_ecblobs.h", "net", kOneSramPool);
        std::string const temp = Ecscribe::os.TempPath();
        ASSERT_TRUE(std::filesystem::exists(temp));
        EXPECT_EXIT(
            {
                RecordOneBlob();
                std::raise(signal);
            },
            ::testing::KilledBySignal(signal), "^Error: The blob header 'net_ecblobs.h' was not written\n$");
        EXPECT_FALSE(std::filesystem::exists(temp));
        EXPECT_EQ(ReadFile("net_ecblobs.h"), kEarlierHeader);
        Ecscribe::AbandonUnfinishedHeader();
        EXPECT_TRUE(HiddenFiles().empty());
    }
}

TEST_F(HeaderSignalsDeathTest, AnIgnoredSignalStaysIgnored)
{
    // A recording started under nohup keeps running through a hangup. The child starts afresh, so that
    // the recorder meets the ignored signal when it installs its handlers.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto const previous = std::signal(SIGHUP, SIG_IGN);
    EXPECT_EXIT(
        {
            Ecscribe::StartSession("net_ecblobs.h", "net", kOneSramPool);
            RecordOneBlob();
            std::raise(SIGHUP);
            ec_trace_all_blobs_done();
            std::exit(std::filesystem::exists("net_ecblobs.h") && HiddenFiles().empty() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "^$");
    std::signal(SIGHUP, previous);
}

TEST_F(HeaderNames, AnyLegalHeaderNameGetsATemporaryNameThatFits)
{
    for (std::size_t const length :
         {std::size_t{1}, std::size_t{200}, std::size_t{240}, std::size_t{254}, std::size_t{255}}) {
        SCOPED_TRACE(length);
        std::string const name = std::string(length - 1, 'h') + "x";
        WriteFile(name, kEarlierHeader);
        Ecscribe::StartSession(name, "net", kOneSramPool);
        ASSERT_EQ(HiddenFiles().size(), 1u);
        EXPECT_LE(HiddenFiles()[0].size(), 255u);
        EXPECT_EQ(ReadFile(name), kEarlierHeader);
        RecordOneBlob();
        ec_trace_all_blobs_done();
        EXPECT_NE(ReadFile(name).find("bool LL_ZUNO_EC_Inference_Init_net(void)"), std::string::npos);
        EXPECT_TRUE(HiddenFiles().empty());
        std::filesystem::remove(name);
    }
}

}  // namespace
