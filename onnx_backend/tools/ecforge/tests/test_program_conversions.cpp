// Tests of the whole-program conversions: binary image, EC binary file and assembly text and file.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary.h"
#include "error_core.h"
#include "instruction_cast.h"
#include "io_test_support.h"
#include "program.h"

namespace EpochController {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

// Builds a write with no bit range given; the test below prints such a write with no range, as
// "write 3 12 0x10". The identifier defaults to empty.
std::unique_ptr<InstrBase> Write(uint8_t ip, uint16_t reg, uint32_t value, std::string const& reloc = "")
{
    return std::make_unique<InstrWrite>(ip, reg, nullptr, new RelocValue(value, reloc));
}

// Builds a debug-info entry, which ToAsm prints as one ";;" line per line of its text.
std::unique_ptr<InstrBase> Comment(std::string const& text)
{
    return std::make_unique<InstrDebugInfo>(text);
}

// Joins every message the error carries with "|", outer first. An error with the messages "A" and
// "B" gives "A|B", and one with a single message gives it unchanged.
std::string MessageOf(BaseError const& error)
{
    std::string text;
    for (std::string const& msg : error.GetMsgs()) {
        // The first message goes in bare and each later one gets a "|" in front of it.
        text += text.empty() ? msg : "|" + msg;
    }
    return text;
}

// A program that uses every instruction class, relocatable values and comments.
Program Sample()
{
    // The word offsets this program encodes to are checked in BinaryRoundTripGivesAnEqualProgram.
    // Comments take no words, so each one is filed at the offset of the instruction after it.
    Program program;
    program.AddInstr(Comment("Start Epoch 1"));
    program.AddInstr(std::make_unique<InstrLabel>(1));
    program.AddInstr(Write(3, 12, 0x10));
    program.AddInstr(std::make_unique<InstrWrite>(3, 12, new LsbMsb(0, 7), new RelocValue(0x40, "pool_a")));
    program.AddInstr(std::make_unique<InstrWriteField>(0, 4, 3, 4, 0xa));
    program.AddInstr(std::make_unique<InstrBurstWrite>(
        2, 8, std::vector<RelocValue const*>{new RelocValue(1), new RelocValue(2, "pool_b")}));
    program.AddInstr(
        std::make_unique<InstrBurstWriteInc>(2, 9, std::vector<RelocValue const*>{new RelocValue(3)}));
    program.AddInstr(std::make_unique<InstrPoll>(5, 0, new LsbMsb(31, 31), new RelocValue(0), 100));
    program.AddInstr(std::make_unique<InstrLoad>(1, 2, new LsbMsb(8, 15)));
    program.AddInstr(std::make_unique<InstrLoadClr>(1, 3, nullptr));
    program.AddInstr(std::make_unique<InstrStore>(1, 4, nullptr));
    program.AddInstr(Comment("two\nlines"));
    program.AddInstr(std::make_unique<InstrMod>(new LsbMsb(4, 7), new RelocValue(5)));
    program.AddInstr(std::make_unique<InstrModClr>(nullptr, new RelocValue(3, "pool_a")));
    program.AddInstr(std::make_unique<InstrWFI>(2, 1000));
    program.AddInstr(std::make_unique<InstrWFT>(1, 5, 3));
    program.AddInstr(std::make_unique<InstrIRQ>(0));
    program.AddInstr(std::make_unique<InstrIRQNA>(2));
    program.AddInstr(std::make_unique<InstrRestart>(3));
    program.AddInstr(std::make_unique<InstrStop>(0));
    program.AddInstr(Comment("End"));
    return program;
}

void ExpectEqual(Program const& actual, Program const& expected)
{
    // IsEqual sets index to the first entry that differs, so on failure the message shows where
    // the two programs part, followed by both listings with offsets.
    unsigned index = 0;
    EXPECT_TRUE(actual.IsEqual(expected, index)) << "first difference at entry " << index << "\nactual:\n"
                                                 << actual.ToAsm("", true) << "expected:\n"
                                                 << expected.ToAsm("", true);
}

TEST(ProgramConversionTest, EmptyProgram)
{
    // An empty program prints as no text at all and encodes to an image with no words, relocations
    // or debug information.
    Program const program;
    EXPECT_EQ(program.ToAsm("", true), "");
    std::unique_ptr<Binary> const binary = program.ToBinary();
    EXPECT_TRUE(binary->GetProgram().empty());
    EXPECT_TRUE(binary->GetRelocTable().empty());
    EXPECT_TRUE(binary->GetDebugInfo().empty());
}

TEST(ProgramConversionTest, ToAsmWithOffsetsAndPrefix)
{
    Program program;
    program.AddInstr(Comment("first\nsecond"));
    program.AddInstr(Write(3, 12, 0x10));
    program.AddInstr(std::make_unique<InstrLoad>(1, 2, new LsbMsb(8, 15)));
    // The comment takes no words, so the write is also at offset 0. The write takes two words,
    // which puts the load at 2. Only the first line of a multi-line comment carries the offset;
    // the second line gets blank padding instead.
    EXPECT_EQ(program.ToAsm("", true), "  0 ;; first\n"
                                       "    ;; second\n"
                                       "  0 write 3 12 0x10\n"
                                       "  2 load 1 2 [8:15]\n");
    // With offsets off, the prefix still goes in front of every line, including each line of the
    // comment.
    EXPECT_EQ(program.ToAsm("> ", false), "> ;; first\n"
                                          "> ;; second\n"
                                          "> write 3 12 0x10\n"
                                          "> load 1 2 [8:15]\n");
}

TEST(ProgramConversionTest, OffsetsOfAThousandOrMoreTakeMoreRoom)
{
    Program program;
    // Each write takes two words, so write i starts at offset 2*i. The last one, i = 500, lands at
    // 1000.
    for (int i = 0; i < 501; ++i) {
        program.AddInstr(Write(1, 1, static_cast<uint32_t>(i)));
    }
    std::string const text = program.ToAsm("", true);
    // Offsets below 1000 are padded to three characters; 1000 needs four and gets no padding. The
    // values are printed in hex: i = 499 gives 0x1f3 and i = 500 gives 0x1f4.
    EXPECT_NE(text.find("\n998 write 1 1 0x1f3\n1000 write 1 1 0x1f4\n"), std::string::npos);
}

TEST(ProgramConversionTest, BinaryRoundTripGivesAnEqualProgram)
{
    Program const program = Sample();
    std::unique_ptr<Binary> const binary = program.ToBinary();
    // Each identifier maps to the word offsets of the values that name it. pool_a is used twice,
    // by the masked write and by the mod clear.
    EXPECT_EQ(binary->GetRelocTable(), (Binary::RelocTable{{"pool_a", {4, 20}}, {"pool_b", {8}}}));
    // Keys are word offsets. Comments at the very start and at the very end of the program get
    // offsets 0 and 28.
    EXPECT_EQ(binary->GetDebugInfo(),
              (Binary::DebugInfo{{0, "Start Epoch 1"}, {17, "two\nlines"}, {28, "End"}}));
    Program decoded;
    // The program already holds an entry before decoding. The equality check below therefore shows
    // that FromBinary replaces any earlier contents.
    decoded.AddInstr(Write(1, 1, 1));
    decoded.FromBinary(*binary);
    ExpectEqual(decoded, program);
}

TEST(ProgramConversionTest, FromBinaryPlacesDebugInformationAtBothEnds)
{
    Binary binary;
    binary.AddWord(0x000000FD);  // label 7
    binary.AddWord(0x0000000C);  // irq 0
    // Offset 0 goes before the first instruction. Offset 2 equals the word count, so that entry
    // goes after the last instruction.
    binary.AddDebugInfo(0, "head");
    binary.AddDebugInfo(1, "middle");
    binary.AddDebugInfo(2, "tail");
    Program program;
    program.FromBinary(binary);
    EXPECT_EQ(program.ToAsm("", true), "  0 ;; head\n"
                                       "  0 label 0x7\n"
                                       "  1 ;; middle\n"
                                       "  1 irq 0x0\n"
                                       "  2 ;; tail\n");
}

TEST(ProgramConversionTest, FromBinaryRejectsMisplacedDebugInformation)
{
    struct Row {
        uint32_t offset;
        std::string message;
    };
    // Offset 1 is the value word of the two-word write. Offset 4 lies past the three words. Offset
    // 3, equal to the size, would be accepted, as the previous test shows.
    std::vector<Row> const rows{
        {1, "Cannot place debug information at offset 1: it falls inside an instruction"},
        {4, "Cannot place debug information at offset 4: the program has only 3 words"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.message);
        Binary binary;
        binary.AddWord(0x0C0C7C00);  // write 3 12 0x10
        binary.AddWord(0x10);
        binary.AddWord(0x0000000C);  // irq 0
        binary.AddDebugInfo(0, "fine");
        binary.AddDebugInfo(row.offset, "misplaced");
        Program program;
        try {
            program.FromBinary(binary);
            FAIL() << "no error";
        } catch (BaseError const& error) {
            EXPECT_EQ(MessageOf(error), row.message);
        }
        // The instructions decoded so far stay in the program.
        EXPECT_EQ(program.GetSize(), 3u);
    }
}

TEST(ProgramConversionTest, FromBinaryRejectsAnUnassignedOpcode)
{
    Binary binary;
    binary.AddWord(0x0000000C);  // irq 0
    // The error names the word offset where the undecodable word starts.
    binary.AddWord(20);          // opcode 20 has no instruction
    Program program;
    try {
        program.FromBinary(binary);
        FAIL() << "no error";
    } catch (BaseError const& error) {
        EXPECT_EQ(MessageOf(error), "Cannot decode instruction at offset 1");
    }
}

TEST(ProgramConversionTest, BinaryFileRoundTrip)
{
    TempDir dir;
    Program const program = Sample();
    program.ToBinary()->ToFile(dir.File("sample.bin"), false);
    Program read;
    read.FromBinaryFile(dir.File("sample.bin"));
    ExpectEqual(read, program);

    // Reading into a program that already holds the sample still reports an open failure that
    // names the path.
    try {
        read.FromBinaryFile(dir.File("missing.bin"));
        FAIL() << "no error";
    } catch (BaseError const& error) {
        EXPECT_EQ(MessageOf(error), "Cannot open file '" + dir.File("missing.bin") + "'");
    }
}

TEST(ProgramConversionTest, AssemblyFileRoundTrip)
{
    TempDir dir;
    Program const program = Sample();
    program.ToAsmFile(dir.File("sample.s"));
    // The file holds exactly the listing without offsets and without a prefix.
    EXPECT_EQ(ReadText(dir.File("sample.s")), program.ToAsm("", false));

    Program read;
    read.FromAsm(dir.File("sample.s"));
    // Comments come back with the space that printing put after ";;".
    Program expected;
    // Each line of a comment gains a space after ";;" when printed, and reading keeps that space.
    // For example, "two\nlines" comes back as " two\n lines".
    for (auto const& instr : program.GetInstructions()) {
        if (instr->IsDebugInfo()) {
            std::string const& text = InstrCast<InstrDebugInfo>(*instr).GetInfo();
            std::string spaced = " ";
            for (char const c : text) {
                spaced += c;
                if (c == '\n') {
                    spaced += ' ';
                }
            }
            expected.AddInstr(Comment(spaced));
        } else {
            expected.AddInstr(*instr);
        }
    }
    ExpectEqual(read, expected);
}

TEST(ProgramConversionTest, FromAsmJoinsAdjacentCommentsAndSkipsBlankLines)
{
    TempDir dir;
    // The blank line between ";; a" and ";;b" does not split them into two comments. The
    // whitespace-only line is skipped, the mnemonic is read in any case, and the last line is read
    // even without a trailing newline.
    WriteText(dir.File("c.s"), ";; a\n\n;;b\n   \nWRITE 3 12 0x10\n;; end");
    Program program;
    program.FromAsm(dir.File("c.s"));
    Program expected;
    expected.AddInstr(Comment(" a\nb"));
    expected.AddInstr(Write(3, 12, 0x10));
    expected.AddInstr(Comment(" end"));
    ExpectEqual(program, expected);
}

TEST(ProgramConversionTest, FromAsmReportsTheLineOfABadInstruction)
{
    TempDir dir;
    WriteText(dir.File("bad.s"), "label 0x1\n\nfoo 1 2\n");
    Program program;
    try {
        program.FromAsm(dir.File("bad.s"));
        FAIL() << "no error";
    } catch (BaseError const& error) {
        // Column 4 is just past the mnemonic, and the caret under the echoed line marks it.
        EXPECT_EQ(error.ToString(), "Error parsing Epoch Controller assembly file (file '" +
                                        dir.File("bad.s") +
                                        "', line 3, col 4):\nCannot decode instruction\n > foo 1 2\n      ^");
    }
    // The instructions read before the error stay in the program.
    EXPECT_EQ(program.GetInstructions().size(), 1u);

    try {
        program.FromAsm(dir.File("missing.s"));
        FAIL() << "no error";
    } catch (BaseError const& error) {
        // A missing file yields two messages: the parsing context first, then the open failure.
        EXPECT_EQ(MessageOf(error), "Error parsing Epoch Controller assembly file|Cannot open file '" +
                                        dir.File("missing.s") + "'");
    }
}

TEST(ProgramConversionTest, ToAsmFileReportsOpenAndWriteFailures)
{
    TempDir dir;
    Program const program = Sample();
    try {
        // The subdirectory "no" does not exist, so opening fails before anything is written.
        program.ToAsmFile(dir.File("no/such.s"));
        FAIL() << "no error";
    } catch (BaseError const& error) {
        EXPECT_EQ(MessageOf(error), "Cannot open file '" + dir.File("no/such.s") + "'");
    }
    try {
        // /dev/full opens but every write to it fails for lack of space, which reaches the
        // write-failure path.
        program.ToAsmFile("/dev/full");
        FAIL() << "no error";
    } catch (BaseError const& error) {
        EXPECT_EQ(MessageOf(error), "Cannot write to file '/dev/full'");
    }
}

}  // namespace
}  // namespace EpochController
