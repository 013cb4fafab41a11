// Tests of choosing a blob with --blob: a header of several blobs without it, a name the header lacks, and
// the option without any C source are wrong usage (exit 2) in every subcommand that takes it; and the
// relocation symbols that `blobs` lists for a C array agree with its image's relocation table.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using ::testing::HasSubstr;

constexpr char kBlobs[] = "_ec_blob_1, _ec_blob_3, _ec_blob_6, _ec_blob_9, _ec_blob_12";

class CliBlobChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        EpochController::test::WriteText(shell.File("testnet_ecblobs.h"), ReadText(ECFORGE_TESTNET_HEADER));
        EpochController::test::WriteText(shell.File("program.s"), ReadText(DataFile("cli/program.s")));
    }

    ToolOutcome Sh(std::string const& command) const { return shell.Run(command); }

    EpochController::test::ToolShell shell;
};

struct Misuse {
    std::string command;  // after "ecforge "
    std::string err;
};

TEST_F(CliBlobChoiceTest, AWrongBlobChoiceIsWrongUsage)
{
    std::string const several =
        std::string("ecforge: error: 'testnet_ecblobs.h' holds 5 blobs: choose one with "
                    "--blob (") +
        kBlobs + ")\n";
    std::string const unknown =
        std::string("ecforge: error: Blob '_ec_blob_2' is not in 'testnet_ecblobs.h', which holds ") +
        kBlobs + "\n";
    std::string const unused =
        "ecforge: error: --blob _ec_blob_3 chooses a blob of a C source, but no input is one\n";
    std::vector<Misuse> misuses;
    for (std::string const command :
         {"asm testnet_ecblobs.h -o out.bin", "disasm testnet_ecblobs.h", "dump testnet_ecblobs.h",
          "convert testnet_ecblobs.h -o out.s", "run testnet_ecblobs.h", "diff testnet_ecblobs.h program.s",
          "annotate testnet_ecblobs.h"}) {
        misuses.push_back({command, several});
        misuses.push_back({command + " --blob _ec_blob_2", unknown});
    }
    for (std::string const command :
         {"asm program.s -o out.bin", "disasm program.s", "dump program.s", "convert program.s -o out.s",
          "run program.s", "diff program.s program.s", "annotate program.s", "check program.s",
          "size program.s --html page.html"}) {
        misuses.push_back({command + " --blob _ec_blob_3", unused});
    }
    misuses.push_back({"check testnet_ecblobs.h --blob _ec_blob_2", unknown});
    misuses.push_back({"size testnet_ecblobs.h --blob _ec_blob_2 --html page.html", unknown});
    for (Misuse const& misuse : misuses) {
        SCOPED_TRACE(misuse.command);
        ToolOutcome const outcome = Sh("ecforge " + misuse.command);
        EXPECT_EQ(outcome.exit_code, 2);
        EXPECT_EQ(outcome.err, misuse.err);
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(shell.Exists("out.bin") || shell.Exists("out.s") || shell.Exists("page.html"));
    }
}

// A C array that SaveC wrote has no relocation defines; its image's table still names the symbols, as
// dump --headers counts them.
TEST_F(CliBlobChoiceTest, BlobsListsTheSymbolsOfTheImagesRelocationTable)
{
    ASSERT_EQ(Sh("ecforge asm program.s -o x.c").exit_code, 0);
    EXPECT_THAT(Sh("ecforge dump --headers x.c").out,
                ::testing::ContainsRegex("relocation +[0-9]+ +[0-9]+ +2 symbols\n"));
    ToolOutcome const listed = Sh("ecforge blobs x.c");
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_THAT(listed.out, ::testing::EndsWith("  pool_a, pool_b\n"));
    nlohmann::json const json = nlohmann::json::parse(Sh("ecforge blobs x.c --json").out);
    EXPECT_EQ(json["blobs"][0]["relocations"], nlohmann::json::parse(R"([
        {"symbol": "pool_a", "index": 0, "base_symbol": "", "kind": "unclassified"},
        {"symbol": "pool_b", "index": 1, "base_symbol": "", "kind": "unclassified"}])"));
    // A header's defines still give the kinds and base symbols; a blob without relocations lists none.
    std::string const header = Sh("ecforge blobs testnet_ecblobs.h").out;
    EXPECT_THAT(header, HasSubstr("  ACT_INF, SRAM_INF, SRAM_NET\n"));
    EXPECT_THAT(header, ::testing::ContainsRegex("_ec_blob_1 [^\n]* -\n"));
}

}  // namespace
