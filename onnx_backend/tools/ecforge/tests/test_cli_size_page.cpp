// Tests of the printable size page of `ecforge size --html` (values written on the bars, the scale of the
// flash and RAM chart, series left out, the title) and of the flash and RAM budgets.
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_test_support.h"

namespace {

using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kRamFill[] = "fill=\"#d9822b\"";
constexpr char kOverFill[] = "fill=\"#c0392b\"";

// An assembly program of one epoch with `count` writes, two words each.
std::string OneEpoch(unsigned count)
{
    std::string text = "label 0x1\n";
    for (unsigned i = 0; i < count; ++i) {
        text += "write 3 " + std::to_string(i % 1000) + " 0x" + std::to_string(i) + "\n";
    }
    return text + "stop 0x0\n";
}

// Returns the width of the bar whose tooltip is `tooltip` on `page`, or -1.
int BarWidth(std::string const& page, std::string const& tooltip)
{
    std::smatch match;
    std::regex const bar("<rect x=\"[0-9]+\" y=\"[0-9]+\" width=\"([0-9]+)\"[^>]*><title>" + tooltip +
                         "</title>");
    return std::regex_search(page, match, bar) ? std::atoi(match[1].str().c_str()) : -1;
}

class CliSizePageTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        EpochController::test::WriteText(shell.File("testnet_ecblobs.h"), ReadText(ECFORGE_TESTNET_HEADER));
        EpochController::test::WriteText(shell.File("tiny.s"), OneEpoch(0));
        EpochController::test::WriteText(shell.File("big.s"), OneEpoch(1500));
        ASSERT_EQ(Sh("ecforge asm tiny.s --no-header -o tiny.bin && ecforge asm big.s -o big.bin").exit_code,
                  0);
    }

    ToolOutcome Sh(std::string const& command) const { return shell.Run(command); }
    std::string Page(std::string const& arguments, int exit_code = 0) const
    {
        ToolOutcome const outcome = Sh("ecforge size " + arguments + " --html page.html");
        EXPECT_EQ(outcome.exit_code, exit_code) << outcome.err;
        return ReadText(shell.File("page.html"));
    }

    EpochController::test::ToolShell shell;
};

// A printed page cannot show tooltips: every bar's value is text beside it, in bytes and KiB.
TEST_F(CliSizePageTest, EveryBarCarriesItsValueAsText)
{
    std::string const page = Page("testnet_ecblobs.h");
    for (std::string const value : {"176 B (0.17 KiB) flash", "88 B (0.09 KiB) RAM", "16 B (0.02 KiB) flash",
                                    "16 words from word 0", "18 words from word 1", "2 words from word 4"}) {
        EXPECT_THAT(page, HasSubstr("<text class=\"value\" x=")) << value;
        EXPECT_THAT(page, HasSubstr(">" + value + "</text>")) << value;
    }
    EXPECT_THAT(page, HasSubstr("<th>Flash KiB</th><th>RAM KiB</th>"));
    EXPECT_THAT(page, HasSubstr("<th>0.45 KiB</th><th>0.14 KiB</th></tr>"));
    EXPECT_THAT(page, HasSubstr("Linear scale."));
}

// Each epoch is a labelled row of its own: a blob of one epoch shows one bar named after it, and no
// axis that runs from an epoch to itself.
TEST_F(CliSizePageTest, EpochsAreLabelledRows)
{
    std::string const page = Page("testnet_ecblobs.h --blob _ec_blob_9");
    EXPECT_THAT(page, HasSubstr(">epoch 9</text>"));
    EXPECT_THAT(page, HasSubstr(">epoch 10</text>"));
    EXPECT_THAT(page, HasSubstr("<title>epoch 10: 2 words from word 4</title>"));
    EXPECT_EQ(BarWidth(page, "epoch 9: 4 words from word 0"), 560);
    EXPECT_EQ(BarWidth(page, "epoch 10: 2 words from word 4"), 280);
    std::string const single = Page("testnet_ecblobs.h --blob _ec_blob_6");
    EXPECT_THAT(single, Not(HasSubstr("text-anchor=\"end\">epoch")));
    EXPECT_EQ(BarWidth(single, "epoch 6: 16 words from word 0"), 560);
}

// Programs that differ by orders of magnitude get a logarithmic axis on which the small one is seen.
TEST_F(CliSizePageTest, SizesOfDifferentMagnitudesGetALogarithmicAxis)
{
    std::string const page = Page("big.bin tiny.bin");
    EXPECT_THAT(page, HasSubstr("Logarithmic scale"));
    for (std::string const tick : {">1 B</text>", ">16 B</text>", ">256 B</text>", ">4 KiB</text>"}) {
        EXPECT_THAT(page, HasSubstr(tick));
    }
    int const tiny = BarWidth(page, "tiny.bin: 16 bytes of flash");
    int const big = BarWidth(page, "big.bin: [0-9]+ bytes of flash");
    EXPECT_GE(tiny, 100) << "a 16-byte program is seen beside a 12 KiB one";
    EXPECT_GT(big, tiny);
    EXPECT_THAT(Page("big.bin big.s"), HasSubstr("Linear scale."));
}

// A series that is zero for every program, such as RAM of programs without relocations, is left out.
TEST_F(CliSizePageTest, AnEmptySeriesIsLeftOut)
{
    std::string const page = Page("tiny.bin");
    EXPECT_THAT(page, Not(HasSubstr(kRamFill)));
    EXPECT_THAT(page, Not(HasSubstr("RAM</text>")));
    EXPECT_THAT(page, HasSubstr("(no program takes RAM)"));
    EXPECT_THAT(page, HasSubstr(">16 B (0.02 KiB) flash</text>"));
    EXPECT_THAT(Page("testnet_ecblobs.h"), HasSubstr(kRamFill));
}

// The title names the file, not the path it was read by; the path is said once below.
TEST_F(CliSizePageTest, TheTitleNamesTheFile)
{
    std::string const page = Page("\"$PWD/testnet_ecblobs.h\" \"$PWD/tiny.bin\"");
    EXPECT_THAT(page, HasSubstr("<title>EC program sizes: testnet_ecblobs.h, tiny.bin</title>"));
    EXPECT_THAT(page, HasSubstr("<h1>EC program sizes: testnet_ecblobs.h, tiny.bin</h1>"));
    EXPECT_THAT(page, HasSubstr("<td>testnet_ecblobs.h(_ec_blob_6)</td>"));
    std::string const directory = shell.File("");
    std::size_t const first = page.find(directory);
    ASSERT_NE(first, std::string::npos);
    EXPECT_THAT(page.substr(0, first), HasSubstr("<p class=\"inputs\">Read from "));
    EXPECT_EQ(page.find(directory + "testnet", page.find("</p>", first)), std::string::npos);
}

struct BudgetCase {
    std::string options;
    int exit_code;
    std::string lines;  // what follows the table and an empty line
};

TEST_F(CliSizePageTest, BudgetsAreReportedAndFailTheCommandWhenExceeded)
{
    std::vector<BudgetCase> const cases{
        {"--flash-budget 456", 0,
         "Flash 456 B (0.45 KiB) of the budget of 456 B (0.45 KiB): fits, 0 B left\n"},
        {"--flash-budget 455", 1, "Flash 456 B (0.45 KiB) of the budget of 455 B (0.44 KiB): over by 1 B\n"},
        {"--ram-budget 1K", 0, "RAM 144 B (0.14 KiB) of the budget of 1024 B (1.00 KiB): fits, 880 B left\n"},
        {"--ram-budget 100 --flash-budget 1KiB", 1,
         "Flash 456 B (0.45 KiB) of the budget of 1024 B (1.00 KiB): fits, 568 B left\n"
         "RAM 144 B (0.14 KiB) of the budget of 100 B (0.10 KiB): over by 44 B\n"},
        {"--flash-budget 1M --ram-budget 2MiB", 0,
         "Flash 456 B (0.45 KiB) of the budget of 1048576 B (1024.0 KiB): fits, 1048120 B left\n"
         "RAM 144 B (0.14 KiB) of the budget of 2097152 B (2048.0 KiB): fits, 2097008 B left\n"},
    };
    std::string const table = Sh("ecforge size testnet_ecblobs.h").out;
    for (BudgetCase const& c : cases) {
        SCOPED_TRACE(c.options);
        ToolOutcome const outcome = Sh("ecforge size testnet_ecblobs.h " + c.options);
        EXPECT_EQ(outcome.exit_code, c.exit_code);
        EXPECT_EQ(outcome.out, table + "\n" + c.lines);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(CliSizePageTest, ABudgetExceededIsMarkedOnThePageAndInJson)
{
    std::string const page = Page("testnet_ecblobs.h --flash-budget 100 --ram-budget 1K", 1);
    EXPECT_THAT(page, HasSubstr("<h2>Budgets</h2>"));
    EXPECT_THAT(page, HasSubstr("<th>Total</th><th class=\"over\">456</th><th>144</th>"));
    EXPECT_THAT(page, HasSubstr("<th class=\"over\">0.45 KiB</th><th>0.14 KiB</th>"));
    EXPECT_THAT(page, HasSubstr("<td class=\"over\">over by 356 B</td>"));
    EXPECT_THAT(page, HasSubstr("<td>fits, 880 B left</td>"));
    EXPECT_THAT(page, HasSubstr(kOverFill));
    EXPECT_THAT(page, HasSubstr(">budget 100 B (0.10 KiB)</text>"));
    EXPECT_THAT(Page("testnet_ecblobs.h --flash-budget 456"), Not(HasSubstr(kOverFill)));
    EXPECT_THAT(Page("testnet_ecblobs.h"), Not(HasSubstr("Budgets")));

    ToolOutcome const json = Sh("ecforge size testnet_ecblobs.h --json --flash-budget 100 --ram-budget 1K");
    EXPECT_EQ(json.exit_code, 1);
    EXPECT_EQ(nlohmann::json::parse(json.out)["budgets"], nlohmann::json::parse(R"([
                  {"memory": "flash", "budget_bytes": 100, "used_bytes": 456, "exceeded": true},
                  {"memory": "ram", "budget_bytes": 1024, "used_bytes": 144, "exceeded": false}])"));
    EXPECT_FALSE(nlohmann::json::parse(Sh("ecforge size testnet_ecblobs.h --json").out).contains("budgets"));
}

TEST_F(CliSizePageTest, ABudgetThatIsNoByteCountIsWrongUsage)
{
    for (std::string const value :
         {"12Q", "K", "1.5K", "-4", "0x100", "4 K", "99999999999999999999", "18014398509481984K"}) {
        SCOPED_TRACE(value);
        ToolOutcome const outcome = Sh("ecforge size testnet_ecblobs.h --flash-budget='" + value + "'");
        EXPECT_EQ(outcome.exit_code, 2);
        EXPECT_THAT(outcome.err, HasSubstr("is no byte count such as 4096, 64K or 2MiB"));
        EXPECT_EQ(outcome.out, "");
    }
}

}  // namespace
