// Tests of the ecforge tool's inputs and outputs: every form the tool chain writes, standard streams, pipes
// and FIFOs, blob headers, diff's exit codes, JSON documents, reports and outputs that are never left half
// written.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadBytes;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using ::testing::HasSubstr;
using ::testing::Not;

// A listing of `count` writes, two program words each.
std::string ManyWrites(unsigned count)
{
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        // The value is the decimal counter written after "0x", so for i = 12 the line is "write 3
        // 12 0x12"; the register wraps at 1000, and the text has to survive a disassembly round
        // trip unchanged.
        text += "write 3 " + std::to_string(i % 1000) + " 0x" + std::to_string(i) + "\n";
    }
    return text;
}

// Each test gets the data listings, the test-net blob header, and program.bin, program.c and a
// header-less plain.bin, all built before the test body runs.
class CliInputTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        for (std::string const name :
             {"cli/program.s", "cli/plain.s", "cli/bad_operand.s", "interp_blob.s", "interp_swapped.s"}) {
            // The part after the first '/' becomes the local name, so "cli/program.s" becomes
            // "program.s"; a name without '/' gives npos + 1 = 0 and keeps its full name.
            EpochController::test::WriteText(shell.File(name.substr(name.find('/') + 1)),
                                             ReadText(DataFile(name)));
        }
        // A fixed local name is used because the expected outputs name the file, for example
        // json["file"] in BlobHeadersGiveTheirBlobs.
        EpochController::test::WriteText(shell.File("testnet_ecblobs.h"), ReadText(ECFORGE_TESTNET_HEADER));
        ASSERT_EQ(
            Sh("ecforge asm program.s -o program.bin && ecforge convert program.bin -o program.c").exit_code,
            0);
        // With --no-header the image is bare, which the endless-stream test relies on when it
        // expects plain.bin to list exactly as plain.s.
        ASSERT_EQ(Sh("ecforge asm plain.s --no-header -o plain.bin").exit_code, 0);
    }

    ToolOutcome Sh(std::string const& command) const { return shell.Run(command); }
    std::vector<uint8_t> Bytes(std::string const& name) const { return ReadBytes(shell.File(name)); }
    std::string Text(std::string const& name) const { return ReadText(shell.File(name)); }

    EpochController::test::ToolShell shell;
};

// Every route, whether file, pipe, FIFO, /dev/stdin or a misleading extension (listing.bin holds
// text), must print exactly the text of program.s, so the form is judged from the content rather
// than the name.
TEST_F(CliInputTest, EveryFormAndEveryWayInListsTheSameProgram)
{
    std::string const listing = ReadText(DataFile("cli/program.s"));
    // In the FIFO commands the writer runs in a background subshell, because opening a FIFO blocks
    // until both of its ends are open.
    for (std::string const command : {
             "ecforge disasm program.s",
             "ecforge disasm program.bin",
             "ecforge disasm program.c",
             "cat program.bin | ecforge disasm - -o -",
             "cat program.c | ecforge disasm -",
             "cat program.s | ecforge disasm /dev/stdin",
             "ecforge disasm /dev/stdin < program.bin",
             "mkfifo fifo && (cat program.bin > fifo &) && ecforge disasm fifo",
             "cp program.bin no_extension && ecforge disasm no_extension",
             "cp program.c no_extension_c && ecforge disasm no_extension_c",
             "cp program.s listing.bin && ecforge disasm listing.bin",
             "ecforge convert program.bin -O c -o - | ecforge disasm -",
             "ecforge convert program.s -O bin -o - | ecforge disasm -",
             "ecforge disasm program.c -o out.s && cat out.s",
         }) {
        SCOPED_TRACE(command);
        ToolOutcome const outcome = Sh(command);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, listing);
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(CliInputTest, AStandardInputLongerThanABufferIsReadWhole)
{
    std::string const text = ManyWrites(3000);
    EpochController::test::WriteText(shell.File("many.s"), text);
    ASSERT_EQ(Sh("ecforge asm many.s -o many.bin").exit_code, 0);
    // This guards the test's point: if the image shrank below this size, the stdin and FIFO paths
    // would no longer be given a long stream.
    ASSERT_GT(Bytes("many.bin").size(), 16000u);
    for (std::string const command :
         {"cat many.bin | ecforge disasm /dev/stdin",
          "mkfifo many_fifo && (cat many.bin > many_fifo &) && ecforge disasm many_fifo",
          "cat many.s | ecforge disasm -"}) {
        SCOPED_TRACE(command);
        ToolOutcome const outcome = Sh(command);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, text);
    }
}

// An endless stream is read as far as its reader goes: a binary to the end of its program section,
// anything else to its first NUL byte, which no text reader takes. The producer, 300 MB long, is cut
// off when the tool stops reading.
TEST_F(CliInputTest, EndlessStreamsAreReadOnlyAsFarAsTheirReaderGoes)
{
    // The listing of the finite file is what disasm must print when the same bytes are followed by
    // endless zeros.
    ToolOutcome const listed = Sh("ecforge disasm program.bin");
    ASSERT_EQ(listed.exit_code, 0);
    EpochController::test::WriteText(shell.File("head.s"), "write 3 12 0x1\n");
    EpochController::test::WriteText(shell.File("head.c"), "uint64_t a [] = { 1 };\n");
    struct Row {
        std::string head;  // what the stream starts with, before endless zeros
        std::string command;
        int exit_code;
        std::string out;
        std::string err;
    };
    std::vector<Row> const rows{
        {"cat program.bin", "ecforge disasm -", 0, listed.out, ""},
        {"cat plain.bin", "ecforge disasm -", 0, Text("plain.s"), ""},
        {"", "ecforge dump -", 1, "", "ecforge: error: Epoch Controller '<stdin>' binary file is invalid\n"},
        {"cat head.s", "ecforge asm - -o endless.bin", 1, "",
         "ecforge: <stdin>:2:1: error: Unexpected NUL character\n"},
        {"cat head.c", "ecforge convert - -O c -o endless.c", 1, "",
         "ecforge: <stdin>:2:1: error: Unexpected NUL character\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.head + " | " + row.command);
        // bash is needed for PIPESTATUS: status[0] is the producer's exit code, nonzero once its
        // reader has closed the pipe, and a zero code prints a message that breaks the stdout
        // comparison; the tool's code, status[1], becomes the exit code. row.command must hold no
        // single quote.
        ToolOutcome const outcome =
            Sh("bash -c '{ " + row.head + (row.head.empty() ? "" : "; ") +
               "head -c 300000000 /dev/zero; } | " + row.command +
               "; status=(${PIPESTATUS[@]}); [ ${status[0]} -ne 0 ] || echo the stream was read to its end; "
               "exit ${status[1]}'");
        EXPECT_EQ(outcome.exit_code, row.exit_code);
        EXPECT_EQ(outcome.out, row.out);
        // The report quotes the line of the NUL byte below its first line.
        EXPECT_THAT(outcome.err, ::testing::StartsWith(row.err));
        // StartsWith accepts any err when row.err is empty, so this line also requires err to be
        // empty exactly when no error is expected.
        EXPECT_EQ(outcome.err.empty(), row.err.empty());
        // A failed asm or convert must leave no output file behind.
        EXPECT_FALSE(shell.Exists("endless.bin") || shell.Exists("endless.c"));
    }
    ToolOutcome const zeros = Sh("ecforge disasm /dev/zero");
    EXPECT_EQ(zeros.exit_code, 1);
    EXPECT_EQ(zeros.err, "ecforge: error: Epoch Controller '/dev/zero' binary file is invalid\n");
    // Random bytes may open like any form; whichever, they are refused at once.
    ToolOutcome const noise = Sh("ecforge disasm /dev/urandom");
    EXPECT_EQ(noise.exit_code, 1);
    EXPECT_THAT(noise.err, HasSubstr("error: "));
}

TEST_F(CliInputTest, CArraysConvertBackByteForByte)
{
    // Both the headered and the header-less image must survive the round trip from binary to C
    // array and back to binary.
    for (std::string const stem : {"program", "plain"}) {
        SCOPED_TRACE(stem);
        ASSERT_EQ(
            Sh("ecforge convert " + stem + ".bin -o b64.c && ecforge convert b64.c -o b64.bin").exit_code, 0);
        EXPECT_EQ(Bytes("b64.bin"), Bytes(stem + ".bin"));
    }
    // The form the recorder writes into a header: other qualifiers, no include, no length line.
    std::string c_text = Text("program.c");
    // Everything before " uint64_t program []" is replaced, so "const uint64_t program [] ="
    // becomes "static const uint64_t program [] ="; if the text were not found, substr(npos) would
    // throw std::out_of_range.
    c_text = "static const" + c_text.substr(c_text.find(" uint64_t program []"));
    EpochController::test::WriteText(shell.File("stream.c"), c_text);
    ASSERT_EQ(Sh("ecforge convert stream.c -o stream.bin").exit_code, 0);
    EXPECT_EQ(Bytes("stream.bin"), Bytes("program.bin"));
}

TEST_F(CliInputTest, BlobHeadersGiveTheirBlobs)
{
    ToolOutcome const listed = Sh("ecforge disasm testnet_ecblobs.h --blob _ec_blob_6");
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, ReadText(DataFile("cli/testnet_blob_6.s.golden")));

    ToolOutcome const blobs = Sh("ecforge blobs testnet_ecblobs.h");
    EXPECT_EQ(blobs.exit_code, 0) << blobs.err;
    EXPECT_EQ(blobs.out, ReadText(DataFile("cli/testnet_blobs.golden")));

    // The relocatable image is the blob's complete file: it converts to the same listing.
    ASSERT_EQ(Sh("ecforge convert testnet_ecblobs.h --blob _ec_blob_6_reloc -o b6.bin").exit_code, 0);
    EXPECT_EQ(Sh("ecforge disasm b6.bin").out, listed.out);
    // --blob picks the array in the header operand, while b6.bin is read as a plain binary.
    EXPECT_EQ(Sh("ecforge diff testnet_ecblobs.h b6.bin --blob _ec_blob_6").exit_code, 0);
    EXPECT_EQ(Sh("ecforge run testnet_ecblobs.h --blob _ec_blob_3").exit_code, 0);
    EXPECT_THAT(Sh("ecforge dump testnet_ecblobs.h --blob _ec_blob_9 --headers").out,
                HasSubstr("  relocation       16       56  2 symbols\n"));
    ToolOutcome const one = Sh("cat testnet_ecblobs.h | ecforge disasm - --blob _ec_blob_1");
    EXPECT_EQ(one.out, "label 0x1\nirq 0x0\n");

    auto const json = nlohmann::json::parse(Sh("ecforge blobs testnet_ecblobs.h --json").out);
    EXPECT_EQ(json["file"], "testnet_ecblobs.h");
    // The blobs are listed in header order, so index 2 is _ec_blob_6, the relocatable blob whose
    // runtime array has 9 words.
    ASSERT_EQ(json["blobs"].size(), 5u);
    EXPECT_EQ(json["blobs"][2]["name"], "_ec_blob_6");
    EXPECT_EQ(json["blobs"][2]["relocatable"], true);
    EXPECT_EQ(json["blobs"][2]["runtime_words"], 9);
    EXPECT_EQ(json["blobs"][2]["relocations"][1]["symbol"], "SRAM_INF");
    EXPECT_EQ(json["blobs"][2]["relocations"][1]["base_symbol"], "_mem_pool_SRAM_INF_testnet");
}

TEST_F(CliInputTest, BadInputIsReportedWithItsReason)
{
    // Four words whose second one cannot be decoded; the error below names offset 1.
    EpochController::test::WriteBytes(shell.File("damaged.bin"),
                                      EpochController::test::FieldBytes({0xCA057A7A, 2, 0x3D, 0x17}));
    // The comma between 0x2ULL and 0x3 is missing: in "  0x1UL, 0x2ULL 0x3" the stray '0' is
    // column 17, which the caret marks after 16 spaces.
    EpochController::test::WriteText(shell.File("bad.c"),
                                     "const uint64_t a [] =\n{\n  0x1UL, 0x2ULL 0x3\n};\n");
    struct Row {
        std::string command;
        std::string err;
    };
    std::vector<Row> const rows{
        // A wrong --blob is wrong usage: test_cli_blob_choice.cpp.
        {"ecforge disasm damaged.bin",
         "ecforge: damaged.bin: error: Cannot decode instruction at offset 1\n"},
        {"cat damaged.bin | ecforge run -",
         "ecforge: <stdin>: error: Cannot decode instruction at offset 1\n"},
        {"ecforge disasm bad.c",
         "ecforge: bad.c:3:17: error: Expected either ',' or '}' instead of '0'\n  0x1UL, 0x2ULL 0x3\n"
         "                ^\n"},
        {"ecforge blobs program.s", "ecforge: error: 'program.s' is no C source: blobs lists the arrays of a "
                                    "blob header or C-array file\n"},
        {"ecforge disasm missing.c",
         "ecforge: error: Cannot open file 'missing.c': No such file or directory\n"},
        {"ecforge disasm - < /dev/null", "ecforge: error: Cannot read from '<stdin>' binary file\n"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.command);
        ToolOutcome const outcome = Sh(row.command);
        // Every bad input exits with 1 and writes nothing to stdout.
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.err, row.err);
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(CliInputTest, DiffExitsAsDiffAndCmpDo)
{
    ASSERT_EQ(Sh("ecforge asm interp_blob.s -o blob.bin && ecforge convert blob.bin -o blob.c").exit_code, 0);
    std::vector<uint8_t> damaged = Bytes("blob.bin");
    // The last 8 bytes are dropped, so the image ends before its declared program does, and
    // reading stops at word 20.
    damaged.resize(damaged.size() - 8);
    EpochController::test::WriteBytes(shell.File("damaged.bin"), damaged);
    struct Row {
        std::string command;
        int exit_code;
        std::string err;
    };
    // As with diff and cmp: 0 means equal, 1 means different and 2 means trouble, including a
    // missing operand (the "b is required" row).
    std::vector<Row> const rows{
        {"ecforge diff interp_blob.s blob.bin", 0, ""},
        {"ecforge diff blob.c blob.bin", 0, ""},
        {"cat blob.bin | ecforge diff interp_blob.s -", 0, ""},
        {"ecforge diff interp_blob.s interp_swapped.s", 1, ""},
        {"ecforge diff blob.bin damaged.bin", 2,
         "ecforge: error: Cannot read program word 20 from 'damaged.bin' binary file\n"},
        {"ecforge diff blob.bin missing.bin", 2,
         "ecforge: error: Cannot open file 'missing.bin': No such file or directory\n"},
        {"ecforge diff blob.bin", 2, "b is required"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.command);
        ToolOutcome const outcome = Sh(row.command);
        EXPECT_EQ(outcome.exit_code, row.exit_code);
        // HasSubstr with an empty string matches any err, so the rows that expect no error do not
        // check stderr.
        EXPECT_THAT(outcome.err, HasSubstr(row.err));
    }
}

TEST_F(CliInputTest, DiffListsTheFirstDifferencesOrAllOfThem)
{
    std::string a;
    std::string b;
    // Each of the 8 registers differs twice, once in its write and once in its final value, which
    // gives the 16 differences counted below.
    for (unsigned reg = 0; reg < 8; ++reg) {
        a += "write 3 " + std::to_string(reg) + " 0x1\n";
        b += "write 3 " + std::to_string(reg) + " 0x2\n";
    }
    EpochController::test::WriteText(shell.File("a.s"), a);
    EpochController::test::WriteText(shell.File("b.s"), b);
    ToolOutcome const few = Sh("ecforge diff a.s b.s");
    EXPECT_EQ(few.exit_code, 1);
    EXPECT_THAT(few.out,
                HasSubstr("The programs differ at unit 3 register 0: write 1 of that register before the "
                          "first event\n  a.s:1: 0x1 from the write at word 0\n  b.s:1: 0x2 from the "
                          "write at word 0\n"));
    // By default 5 differences are shown, the same as the size of the JSON list, so 16 - 5 = 11
    // are reported as more.
    EXPECT_THAT(few.out, HasSubstr("\n... and 11 more differences (--all lists every one)\n"));
    ToolOutcome const all = Sh("ecforge diff a.s b.s --all");
    EXPECT_EQ(all.exit_code, 1);
    // Each write takes two words, so the eighth write starts at word 7 × 2 = 14.
    EXPECT_THAT(all.out, HasSubstr("  b.s:8: 0x2 from the write at word 14\n"));
    EXPECT_THAT(all.out, HasSubstr("The programs differ in the final value of unit 3 register 7:\n"));
    EXPECT_THAT(all.out, Not(HasSubstr("more difference")));

    auto const json = nlohmann::json::parse(Sh("ecforge diff a.s b.s --json").out);
    EXPECT_EQ(json["equivalent"], false);
    EXPECT_EQ(json["difference_count"], 16);
    ASSERT_EQ(json["differences"].size(), 5u);
    EXPECT_EQ(json["differences"][0]["kind"], "write");
    EXPECT_EQ(json["differences"][0]["a"]["line"], 1);
    EXPECT_EQ(json["differences"][0]["b"]["new"]["value"], 2);
    // Identical inputs give equivalent=true and an empty list, even with --all.
    auto const same = nlohmann::json::parse(Sh("ecforge diff a.s a.s --json --all").out);
    EXPECT_EQ(same["equivalent"], true);
    EXPECT_EQ(same["differences"].size(), 0u);
}

TEST_F(CliInputTest, RunJsonHasItsDocumentedShape)
{
    ToolOutcome const outcome = Sh("ecforge run interp_blob.s --json --base AXISRAM1=0x20000000");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    // The golden file fixes the whole document byte for byte; the counts below check its shape
    // independently of that file.
    EXPECT_EQ(outcome.out, ReadText(DataFile("interp_blob_run.json.golden")));
    auto const json = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(json["events"].size(), 13u);
    EXPECT_EQ(json["final_registers"].size(), 6u);
}

TEST_F(CliInputTest, DumpListsLongInstructionsOverSeveralRows)
{
    // The two comment lines are listed before the instruction they precede; the 7 words, an opcode
    // word and six values, are split over rows starting at words 0 and 4, four words per row.
    EpochController::test::WriteText(shell.File("burst.s"),
                                     ";; a\n;; b\nburstwriteinc 1 4 0x1 0x2 0x3 0x4 0x5 0x6\n");
    ToolOutcome const outcome = Sh("ecforge dump burst.s");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "Program (7 words):\n"
              "                                              ;; a\n"
              "                                              ;; b\n"
              "     0:  040400c3 00000001 00000002 00000003  burstwriteinc 1 4 0x1 0x2 0x3 0x4 0x5 0x6\n"
              "     4:  00000004 00000005 00000006\n");
}

TEST_F(CliInputTest, OutputsAreReplacedWholeOrNotAtAll)
{
    // Past the file-size limit the write fails; the earlier file stays and no temporary file is left.
    EpochController::test::WriteText(shell.File("big.s"), ManyWrites(4000));
    ASSERT_EQ(Sh("ecforge asm big.s -o big.bin").exit_code, 0);
    std::vector<uint8_t> const image = Bytes("big.bin");
    EpochController::test::WriteText(shell.File("big.c"), "earlier");
    // big.bin is both the input and one of the targets, so the input must still be read whole even
    // though its own replacement fails.
    for (std::string const target : {"big.bin", "big.c"}) {
        SCOPED_TRACE(target);
        // ulimit -f caps file size for the tool, so writing the converted output fails partway
        // through.
        ToolOutcome const outcome = Sh("ulimit -f 16 && ecforge convert big.bin -o " + target);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.err, "ecforge: error: Cannot write to file '" + target + "': File too large\n");
    }
    EXPECT_EQ(Bytes("big.bin"), image);
    EXPECT_EQ(Text("big.c"), "earlier");
    // A leftover temporary would be a hidden file beginning ".big"; none may remain.
    EXPECT_EQ(Sh("ls -a | grep -c '^\\.big'").out, "0\n");

    // A symbolic link keeps pointing at the file it names, which gets the new content and keeps its mode.
    ASSERT_EQ(
        Sh("chmod 640 program.c && ln -s program.c link.c && ecforge convert plain.bin -o link.c").exit_code,
        0);
    EXPECT_EQ(Sh("test -L link.c && stat -c %a program.c").out, "640\n");
    EXPECT_THAT(Text("program.c"), HasSubstr("const uint64_t link [] ="));
}

TEST_F(CliInputTest, CArraysAreNamedByCIdentifiersOnly)
{
    struct Row {
        std::string command;
        std::string err;
        std::string file;
    };
    // The array name comes from the output file's stem, and it is rejected when the stem is not a
    // C identifier or is a keyword; no output file is created in either case.
    std::vector<Row> const rows{
        {"ecforge asm program.s -o +.c",
         "ecforge: error: Cannot name the C array after '+.c': '' is not a C identifier; choose a name with "
         "--array-name\n",
         "+.c"},
        {"ecforge asm program.s -o int.c",
         "ecforge: error: Cannot name the C array 'int': it is a C keyword; choose a name with "
         "--array-name\n",
         "int.c"},
        {"ecforge convert program.bin -o ok.c --array-name 9lives",
         "ecforge: error: Cannot name the C array '9lives': it is not a C identifier; choose a name with "
         "--array-name\n",
         "ok.c"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.command);
        ToolOutcome const outcome = Sh(row.command);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.err, row.err);
        EXPECT_FALSE(shell.Exists(row.file));
    }
    // --array-name overrides the stem, so an output named int.c is accepted.
    ASSERT_EQ(Sh("ecforge asm program.s -o int.c --array-name program_image").exit_code, 0);
    EXPECT_THAT(Text("int.c"), HasSubstr("const uint64_t program_image [] =\n"));
    // With -o -, the array is named after the input stem; standard input has no stem and gets
    // "ec_program".
    EXPECT_THAT(Sh("ecforge convert program.s -O c -o -").out, HasSubstr("const uint64_t program [] =\n"));
    EXPECT_THAT(Sh("cat program.s | ecforge convert - -O c -o -").out,
                HasSubstr("const uint64_t ec_program [] =\n"));
}

TEST_F(CliInputTest, BinaryOutputIsRefusedOnATerminal)
{
    // The argument list is null-terminated; --color=never keeps color escapes out of the exact
    // message compared below.
    char const* const binary[] = {"ecforge", "asm", "program.s",     "-O",   "bin",
                                  "-o",      "-",   "--color=never", nullptr};
    ToolOutcome const refused = shell.RunOnTerminal(binary);
    EXPECT_EQ(refused.exit_code, 1);
    // The refusal is read from the terminal's output, where the terminal turns each line feed into
    // "\r\n".
    EXPECT_EQ(refused.out,
              "ecforge: error: Binary output is not written to a terminal: redirect the standard "
              "output or choose a text form with -O\r\n");
    char const* const text[] = {"ecforge", "asm", "program.s", "-O", "c", "-o", "-", nullptr};
    ToolOutcome const shown = shell.RunOnTerminal(text);
    EXPECT_EQ(shown.exit_code, 0);
    EXPECT_THAT(shown.out, HasSubstr("const uint64_t program [] =\r\n"));
}

TEST_F(CliInputTest, ReportsMatchTheGoldenFile)
{
    // An error in the middle of a long line quotes a few hundred characters around it.
    std::string line = "burstwrite 3 12";
    for (unsigned i = 0; i < 1000; ++i) {
        // At i == 500 the operand is written as "pool(0x1 0x500" with no closing parenthesis, so
        // the malformed spot lies in the middle of a line of about a thousand operands.
        line += (i == 500 ? " pool(0x1 0x" : " 0x") + std::to_string(i);
    }
    EpochController::test::WriteText(shell.File("long.s"), "label 0x1\n" + line + "\n");
    std::string reports;
    for (std::string const command :
         {"ecforge asm bad_operand.s -o out.bin", "ecforge --color=always disasm long.s",
          "ecforge disasm long.s --color=never", "ecforge dump missing.bin"}) {
        // Only stderr is collected, each under a "$ command" line, so the golden file holds the
        // exact diagnostics, colored and plain.
        reports += "$ " + command + "\n" + Sh(command).err;
    }
    EXPECT_EQ(reports, ReadText(DataFile("cli/diagnostics.golden")));
    // A failed asm must not create its output.
    EXPECT_FALSE(shell.Exists("out.bin"));
}

}  // namespace
