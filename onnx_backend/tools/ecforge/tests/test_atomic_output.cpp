// Tests of AtomicOutput: the target changes only on Commit, the temporary file sits beside it and goes away.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "atomic_output.h"
#include "error_core.h"
#include "io_test_support.h"

namespace {

using EpochController::AtomicOutput;
using EpochController::test::ReadText;
using EpochController::test::TempDirTest;
using EpochController::test::WriteText;

// The names in `dir`, sorted.
std::vector<std::string> Entries(std::string const& dir)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives names in no set order, so they are sorted before being compared
    // with fixed lists. Hidden names such as the temporary file are listed too.
    std::sort(names.begin(), names.end());
    return names;
}

// Only the first message is compared; an error with no messages gives "".
std::string MessageOf(BaseError const& error)
{
    return error.GetMsgs().empty() ? "" : error.GetMsgs().front();
}

using AtomicOutputTest = TempDirTest;

// Until Commit the text sits in a temporary file in the target's own directory, named ".", then
// the target name, then ".". The target keeps its old text until then. Commit replaces it and
// leaves no temporary behind.
TEST_F(AtomicOutputTest, TextGoesToAHiddenFileBesideTheTargetUntilCommit)
{
    std::string const target = Write("out.h", "old\n");
    AtomicOutput out;
    out.Open(target);
    ASSERT_TRUE(out.IsTemporary());
    out.Stream() << "new\n";
    EXPECT_EQ(std::filesystem::path(out.TempPath()).parent_path(), std::filesystem::path(dir));
    // rfind starting at 0 can match only at position 0, so this is a prefix test.
    EXPECT_EQ(std::filesystem::path(out.TempPath()).filename().string().rfind(".out.h.", 0), 0u);
    EXPECT_EQ(ReadText(target), "old\n");
    // Two entries: out.h and the temporary file.
    EXPECT_EQ(Entries(dir).size(), 2u);

    out.Commit();
    // Commit leaves the output closed.
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(ReadText(target), "new\n");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"out.h"});
}

TEST_F(AtomicOutputTest, CommitCreatesAMissingTarget)
{
    AtomicOutput out;
    out.Open(temp.File("fresh.h"));
    out.Stream() << "text\n";
    out.Commit();
    EXPECT_EQ(ReadText(temp.File("fresh.h")), "text\n");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"fresh.h"});
}

// Abandon removes the temporary at once and closes the output. An output destroyed while still
// open, as at the end of this block, does the same, and neither touches the target.
TEST_F(AtomicOutputTest, AbandonAndDestructionKeepTheOldFileAndRemoveTheTemporaryOne)
{
    std::string const target = Write("out.h", "old\n");
    {
        AtomicOutput out;
        out.Open(target);
        out.Stream() << "partial";
        out.Abandon();
        EXPECT_FALSE(out.IsOpen());
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"out.h"});
        // The same object can be opened again after Abandon.
        out.Open(target);
        out.Stream() << "partial";
    }
    EXPECT_EQ(ReadText(target), "old\n");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"out.h"});
}

// Opening an output that is already open abandons the first target. first.h keeps its text and its
// temporary is gone, leaving only the two real files.
TEST_F(AtomicOutputTest, ReopeningAbandonsTheFirstFile)
{
    std::string const first = Write("first.h", "one\n");
    AtomicOutput out;
    out.Open(first);
    out.Stream() << "never";
    out.Open(temp.File("second.h"));
    out.Stream() << "two\n";
    out.Commit();
    EXPECT_EQ(ReadText(first), "one\n");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"first.h", "second.h"}));
}

TEST_F(AtomicOutputTest, ExistingTargetKeepsItsPermissions)
{
    std::string const target = Write("mode.h", "old\n");
    // A mode set by hand before opening must survive Commit, even though the text was written to a
    // new temporary file.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    AtomicOutput out;
    out.Open(target);
    out.Commit();
    struct stat status;
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // st_mode also carries the file type, so masking with 07777 leaves only the permission and
    // special bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(AtomicOutputTest, ALinkKeepsPointingAtTheReplacedFile)
{
    std::string const real = Write("real.h", "old\n");
    std::string const link = temp.File("link.h");
    // The relative target "real.h" resolves in the link's own directory.
    ASSERT_EQ(::symlink("real.h", link.c_str()), 0);
    AtomicOutput out;
    out.Open(link);
    out.Stream() << "new\n";
    out.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadText(real), "new\n");
}

// A failed Open throws "Cannot open file '<target>': <system reason>", leaves the output closed
// and creates nothing. An empty target reports that no such file exists.
TEST_F(AtomicOutputTest, FailuresReportTheTargetAndTheSystemReason)
{
    Write("plain", "x");
    std::filesystem::create_directory(temp.File("dir.h"));
    struct Row {
        std::string target;
        std::string message;
    };
    std::vector<Row> const rows = {
        {temp.File("missing/out.h"),
         "Cannot open file '" + temp.File("missing/out.h") + "': No such file or directory"},
        {temp.File("plain/out.h"), "Cannot open file '" + temp.File("plain/out.h") + "': Not a directory"},
        {temp.File("dir.h"), "Cannot open file '" + temp.File("dir.h") + "': Is a directory"},
        {"", "Cannot open file '': No such file or directory"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.target);
        AtomicOutput out;
        try {
            out.Open(row.target);
            ADD_FAILURE() << "opened";
        } catch (BaseError const& error) {
            EXPECT_EQ(MessageOf(error), row.message);
        }
        EXPECT_FALSE(out.IsOpen());
    }
    // Only the two entries made above remain, so no failed Open left a temporary file.
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"dir.h", "plain"}));
}

// A device is opened for direct writing, so IsTemporary is false. The 65536 bytes sent to
// /dev/full make Commit throw a message with no system reason and close the output. The same
// object then opens /dev/null and commits normally.
TEST_F(AtomicOutputTest, ADeviceIsWrittenDirectlyAndAFailedWriteIsReported)
{
    AtomicOutput out;
    out.Open("/dev/full");
    EXPECT_TRUE(out.IsOpen());
    EXPECT_FALSE(out.IsTemporary());
    out.Stream() << std::string(1 << 16, 'x');
    try {
        out.Commit();
        ADD_FAILURE() << "committed";
    } catch (BaseError const& error) {
        EXPECT_EQ(MessageOf(error), "Cannot write to file '/dev/full'");
    }
    EXPECT_FALSE(out.IsOpen());

    out.Open("/dev/null");
    out.Stream() << "discarded\n";
    out.Commit();
}

// Write passes bytes on as given, including the NUL in "a\0b". Unlike the stream, a failing Write
// throws at once, with the system reason, and closes the output.
TEST_F(AtomicOutputTest, RawWritesPassBytesOnAndReportTheSystemReason)
{
    std::string const target = Write("out.bin", "old\n");
    AtomicOutput out;
    out.Open(target);
    out.Write("a\0b", 3);
    out.Commit();
    EXPECT_EQ(ReadText(target), std::string("a\0b", 3));

    out.Open("/dev/full");
    try {
        out.Write("x", 1);
        ADD_FAILURE() << "written";
    } catch (BaseError const& error) {
        EXPECT_EQ(MessageOf(error), "Cannot write to file '/dev/full': No space left on device");
    }
    EXPECT_FALSE(out.IsOpen());
}

// If the rename at Commit fails, the error names the target with the system reason. Whatever now
// sits at the target stays, and the temporary file is removed.
TEST_F(AtomicOutputTest, ARenameThatFailsKeepsTheTargetAndRemovesTheTemporaryFile)
{
    std::string const target = temp.File("soon_a_dir.h");
    AtomicOutput out;
    out.Open(target);
    out.Stream() << "text\n";
    // A non-empty directory appears in the target's place before the rename.
    std::filesystem::create_directories(target + "/inside");
    try {
        out.Commit();
        ADD_FAILURE() << "committed";
    } catch (BaseError const& error) {
        EXPECT_EQ(MessageOf(error), "Cannot write to file '" + target + "': Is a directory");
    }
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"soon_a_dir.h"});
}

}  // namespace
