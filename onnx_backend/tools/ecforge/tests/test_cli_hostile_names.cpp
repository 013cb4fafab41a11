// File names that are no UTF-8, hold control characters or markup: every JSON document of the tool
// stays valid UTF-8 that a strict parser reads back, and the size page shows them escaped, as a user
// meets them (the tool run on files of such names).
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using EpochController::test::WriteText;

constexpr char kFffd[] = "\xEF\xBF\xBD";  // U+FFFD, what an ill-formed part becomes

struct Row {
    std::string name;  // the file's name, as bytes
    std::string json;  // the name as a JSON string value reads back
    std::string html;  // the name as the page's source holds it
};

std::vector<Row> const kRows{
    {"plain.c", "plain.c", "plain.c"},
    {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.c", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.c",
     "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.c"},
    {"latin1 \xE9t\xE9.c", std::string("latin1 ") + kFffd + "t" + kFffd + ".c",
     std::string("latin1 ") + kFffd + "t" + kFffd + ".c"},
    {"\xFF\xFE.c", std::string(kFffd) + kFffd + ".c", std::string(kFffd) + kFffd + ".c"},
    // A sequence cut short is one ill-formed part; an overlong form and a surrogate are one per byte.
    {"cut \xE2\x82.c", std::string("cut ") + kFffd + ".c", std::string("cut ") + kFffd + ".c"},
    {"overlong \xC0\xAF.c", std::string("overlong ") + kFffd + kFffd + ".c",
     std::string("overlong ") + kFffd + kFffd + ".c"},
    {"surrogate \xED\xA0\x80.c", std::string("surrogate ") + kFffd + kFffd + kFffd + ".c",
     std::string("surrogate ") + kFffd + kFffd + kFffd + ".c"},
    {"beyond \xF4\x90\x80\x80.c", std::string("beyond ") + kFffd + kFffd + kFffd + kFffd + ".c",
     std::string("beyond ") + kFffd + kFffd + kFffd + kFffd + ".c"},
    {"bell\x07 escape\x1B[31m tab\t line\nfeed del\x7F c1\xC2\x85.c",
     "bell\x07 escape\x1B[31m tab\t line\nfeed del\x7F c1\xC2\x85.c",
     "bell\\u0007 escape\\u001b[31m tab\\u0009 line\\u000afeed del\\u007f c1\\u0085.c"},
    {"<b onclick=\"x\">&amp;'<i>.c", "<b onclick=\"x\">&amp;'<i>.c",
     "&lt;b onclick=&quot;x&quot;&gt;&amp;amp;&#39;&lt;i&gt;.c"},
    {"<title><script>\xFF<!--.c", std::string("<title><script>") + kFffd + "<!--.c",
     std::string("&lt;title&gt;&lt;script&gt;") + kFffd + "&lt;!--.c"},
};

class CliHostileNamesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        assembly = ReadText(DataFile("cli/plain.s"));
        WriteText(shell.File("plain.s"), assembly);
        ASSERT_EQ(shell.Run("ecforge convert plain.s -o array.c").exit_code, 0);
        c_array = ReadText(shell.File("array.c"));
    }

    // Runs `args` on the one file of `directory`, named by a glob as a user's shell names it.
    nlohmann::json Json(std::string const& directory, std::string const& args) const
    {
        ToolOutcome const outcome = shell.Run("cd " + directory + " && ecforge " + args);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        try {
            return nlohmann::json::parse(outcome.out);  // strict: ill-formed UTF-8 throws
        } catch (nlohmann::json::exception const& error) {
            ADD_FAILURE() << args << ": " << error.what();
            return nlohmann::json();
        }
    }

    EpochController::test::ToolShell shell;
    std::string assembly;  // a program is named after its file
    std::string c_array;   // a header's file is named beside its blobs
};

TEST_F(CliHostileNamesTest, JsonAndHtmlCarryEveryNameAsValidUtf8)
{
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        Row const& row = kRows[i];
        SCOPED_TRACE(row.json);
        std::string const directory = "s" + std::to_string(i);
        std::string const header_directory = "c" + std::to_string(i);
        ASSERT_EQ(shell.Run("mkdir " + directory + " " + header_directory).exit_code, 0);
        WriteText(shell.File(directory + "/" + row.name), assembly);
        WriteText(shell.File(header_directory + "/" + row.name), c_array);

        EXPECT_EQ(Json(directory, "run --json *")["program"], row.json);
        nlohmann::json const diff = Json(directory, "diff --json * *");
        EXPECT_EQ(diff["a"], row.json);
        EXPECT_EQ(diff["b"], row.json);
        nlohmann::json const size = Json(directory, "size --json *");
        EXPECT_EQ(size["blobs"][0]["name"], row.json);
        EXPECT_EQ(size["blobs"][0]["file"], row.json);
        EXPECT_EQ(Json(header_directory, "blobs --json *")["file"], row.json);
        EXPECT_EQ(Json(header_directory, "size --json *")["blobs"][0]["file"], row.json);

        std::string const page = directory + ".html";
        ToolOutcome const html = shell.Run("cd " + directory + " && ecforge size --html ../" + page + " *");
        EXPECT_EQ(html.exit_code, 0) << html.err;
        std::string const text = ReadText(shell.File(page));
        for (std::string const& shown : {"<title>EC program sizes: " + row.html + "</title>",
                                         "<td>" + row.html + "</td>", "<h3>" + row.html + ": 1 epoch"}) {
            EXPECT_NE(text.find(shown), std::string::npos) << shown;
        }
        // Valid UTF-8 by a converter that refuses anything else, and no control character but line feeds.
        EXPECT_EQ(shell.Run("iconv -f UTF-8 -t UTF-8 " + page + " > /dev/null").exit_code, 0);
        EXPECT_EQ(shell.Run("LC_ALL=C grep -c '[[:cntrl:]]' " + page).out, "0\n");
    }
}

}  // namespace
