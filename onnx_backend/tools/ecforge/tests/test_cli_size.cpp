// Tests of `ecforge size`: the table of a blob header (golden file), its JSON document, binaries and
// assembly beside a header, the HTML page's contents, and bad input.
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
using ::testing::Not;

// Each test works in a fresh shell directory that holds the test network's header, the CLI test
// program and that program assembled to program.bin.
class CliSizeTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The header is copied under the name testnet_ecblobs.h, which is the name the expected
        // tables and JSON report as the file.
        EpochController::test::WriteText(shell.File("testnet_ecblobs.h"), ReadText(ECFORGE_TESTNET_HEADER));
        EpochController::test::WriteText(shell.File("program.s"), ReadText(DataFile("cli/program.s")));
        // ASSERT stops the test in SetUp when assembling fails, since several tests measure
        // program.bin.
        ASSERT_EQ(Sh("ecforge asm program.s -o program.bin").exit_code, 0);
    }

    ToolOutcome Sh(std::string const& command) const { return shell.Run(command); }

    EpochController::test::ToolShell shell;
};

// Flash is the constant array, RAM the runtime copy plus the previous bases (4 bytes each) and, for a
// blob relocated per inference, its relocation-table pointer (4 bytes) and the padding to 8 bytes; the
// relocation kinds come from the init functions.
TEST_F(CliSizeTest, TheTableOfAHeaderMatchesTheGoldenFile)
{
    ToolOutcome const outcome = Sh("ecforge size testnet_ecblobs.h --epochs");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, ReadText(DataFile("cli/testnet_size.golden")));
    EXPECT_EQ(outcome.err, "");
}

TEST_F(CliSizeTest, JsonHasItsDocumentedShape)
{
    ToolOutcome const outcome = Sh("ecforge size testnet_ecblobs.h --json");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    nlohmann::json const json = nlohmann::json::parse(outcome.out);
    // The header holds five blobs. Index 2 is _ec_blob_6, a relocatable blob whose first
    // relocation applies per inference. Its RAM is 72 bytes of runtime copy plus 12 of previous
    // bases plus the 4-byte relocation-table pointer, which gives 88, already a multiple of 8.
    ASSERT_EQ(json["blobs"].size(), 5u);
    nlohmann::json const& blob = json["blobs"][2];
    EXPECT_EQ(blob["name"], "_ec_blob_6");
    EXPECT_EQ(blob["file"], "testnet_ecblobs.h");
    EXPECT_EQ(blob["blob"], "_ec_blob_6");
    EXPECT_EQ(blob["relocatable"], true);
    EXPECT_EQ(blob["flash_bytes"], 176);
    EXPECT_EQ(blob["runtime_copy_bytes"], 72);
    EXPECT_EQ(blob["previous_base_bytes"], 12);
    EXPECT_EQ(blob["ram_bytes"], 88);
    EXPECT_EQ(blob["words"], 16);
    EXPECT_EQ(blob["epochs"], 1);
    EXPECT_EQ(blob["epoch_words"], nlohmann::json::parse(R"([{"epoch": 6, "first_word": 0, "words": 16}])"));
    EXPECT_EQ(blob["relocations"][0],
              nlohmann::json::parse(R"({"symbol": "ACT_INF", "index": 0, "kind": "per_inference", "words": 1,
                                        "base_symbol": "_mem_pool_ACT_INF_testnet"})"));
    EXPECT_EQ(blob["relocations"][2]["kind"], "network_init");
    // The totals add up across the blobs: the six relocations split into 2 per inference and 4 at
    // network init, with none left unapplied or unclassified.
    EXPECT_EQ(json["total"], nlohmann::json::parse(R"({"flash_bytes": 456, "ram_bytes": 144,
        "runtime_copy_bytes": 128, "previous_base_bytes": 12, "words": 47, "epochs": 7,
        "relocations": {"all": 6, "per_inference": 2, "network_init": 4, "not_applied": 0, "unclassified": 0}})"));
}

// A binary or assembly input on its own says nothing of when its relocations apply; its runtime copy
// is the array the recorder would declare for it.
TEST_F(CliSizeTest, BinariesAndAssemblyAreMeasuredBesideHeaders)
{
    ToolOutcome const outcome = Sh("ecforge size program.bin program.s testnet_ecblobs.h --blob _ec_blob_9");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    // The Total row sums each column: flash 264 + 264 + 104 = 632, RAM 128 + 128 + 32 = 288, words
    // 30 + 30 + 6 = 66, epochs 1 + 1 + 2 = 4 and relocations 2 + 2 + 2 = 6. The binary and the
    // assembly show '-' for per-inference and net-init and add nothing to those two totals.
    EXPECT_EQ(
        outcome.out,
        "Blob                              Flash       RAM      Copy     Bases     Words    Epochs    Relocs"
        "   Per-inf  Net-init\n"
        "program.bin                         264       128       128         0        30         1         2"
        "         -         -\n"
        "program.s                           264       128       128         0        30         1         2"
        "         -         -\n"
        "testnet_ecblobs.h(_ec_blob_9)       104        32        32         0         6         2         2"
        "         0         2\n"
        "Total                               632       288       288         0        66         4         6"
        "         0         2\n");
    nlohmann::json const json = nlohmann::json::parse(Sh("ecforge size program.bin --json").out);
    // A binary alone has no blob name, so its blob is null in JSON and both of its relocations
    // count as unclassified.
    EXPECT_EQ(json["blobs"][0]["blob"], nullptr);
    EXPECT_EQ(json["blobs"][0]["relocations"][0]["kind"], "unclassified");
    EXPECT_EQ(json["total"]["relocations"]["unclassified"], 2);
}

TEST_F(CliSizeTest, ThePageHoldsTheTablesAndChartsAndFetchesNothing)
{
    ToolOutcome const outcome = Sh("ecforge size testnet_ecblobs.h --html sizes.html");
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    // Writing the page still prints the same table on the standard output.
    EXPECT_EQ(outcome.out, Sh("ecforge size testnet_ecblobs.h").out);
    std::string const page = ReadText(shell.File("sizes.html"));
    EXPECT_THAT(page, ::testing::StartsWith("<!DOCTYPE html>\n"));
    EXPECT_THAT(page, HasSubstr("<svg id=\"memory-chart\""));
    EXPECT_THAT(page, HasSubstr("<title>epoch 6: 16 words from word 0</title>"));
    EXPECT_THAT(page, HasSubstr("<td>_ec_blob_6</td><td>SRAM_NET</td><td>2</td><td>network init</td>"));
    EXPECT_THAT(page, HasSubstr("<th>Total</th><th>456</th><th>144</th>"));
    // The page must load nothing from elsewhere: no URL, script, stylesheet link or src attribute
    // appears in it.
    for (std::string const fetch : {"http:", "https:", "<script", "<link", " src="}) {
        EXPECT_THAT(page, Not(HasSubstr(fetch)));
    }
    // Names are escaped.
    ASSERT_EQ(Sh("cp program.bin 'a<b>&.bin' && ecforge size 'a<b>&.bin' --html odd.html").exit_code, 0);
    EXPECT_THAT(ReadText(shell.File("odd.html")), HasSubstr("<td>a&lt;b&gt;&amp;.bin</td>"));
}

TEST_F(CliSizeTest, BadInputIsReportedAndWritesNoPage)
{
    // The array lacks a comma between its two values; the caret sits under column 29, the first
    // character of 0x2.
    EpochController::test::WriteText(shell.File("damaged.c"), "const uint64_t a [] = { 0x1 0x2 };\n");
    struct Row {
        std::string command;
        std::string err;
    };
    std::vector<Row> const rows{
        // A wrong --blob is wrong usage: test_cli_blob_choice.cpp.
        {"ecforge size testnet_ecblobs.h damaged.c --html page.html",
         "ecforge: damaged.c:1:29: error: Expected either ',' or '}' instead of '0'\n"
         "const uint64_t a [] = { 0x1 0x2 };\n"
         "                            ^\n"},
        {"ecforge size missing.h --html page.html",
         "ecforge: error: Cannot open file 'missing.h': No such file or directory\n"},
        {"ecforge size testnet_ecblobs.h --html no/such/dir/page.html",
         "ecforge: error: Cannot open file 'no/such/dir/page.html': No such file or directory\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.command);
        ToolOutcome const outcome = Sh(row.command);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.err, row.err);
        EXPECT_EQ(outcome.out, "");
        // No row leaves a page behind, not even the first, where the header is readable and only
        // the second input is bad.
        EXPECT_FALSE(shell.Exists("page.html"));
    }
}

}  // namespace
