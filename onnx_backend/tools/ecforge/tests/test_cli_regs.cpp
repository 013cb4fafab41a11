// Tests of the register-level commands of the ecforge tool: notes in listings (annotate, disasm --regs,
// run --regs), notes dropped again on reading, and `ecforge check` with one case per diagnostic.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace {

using EpochController::test::DataFile;
using EpochController::test::ReadText;
using EpochController::test::ToolOutcome;
using ::testing::HasSubstr;

// Fixture whose shell starts with three data files copied in, so every test's commands can name
// them without a directory.
class CliRegsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Keeps only the part after the first '/', so "regs/accesses.s" lands as "accesses.s" and
        // "cli/program.s" as "program.s"; two data files with the same base name would overwrite
        // each other.
        for (std::string const name : {"regs/accesses.s", "regs/accesses_annotated.s", "cli/program.s"}) {
            EpochController::test::WriteText(shell.File(name.substr(name.find('/') + 1)),
                                             ReadText(DataFile(name)));
        }
    }

    ToolOutcome Sh(std::string const& command) const { return shell.Run(command); }
    // Puts text into a file of the shell's directory, so a test can build its input inline.
    void Write(std::string const& name, std::string const& text) const
    {
        EpochController::test::WriteText(shell.File(name), text);
    }

    EpochController::test::ToolShell shell;
};

TEST_F(CliRegsTest, ListingsNameWhatEachInstructionTouches)
{
    std::string const annotated = ReadText(DataFile("regs/accesses_annotated.s"));
    // Five routes must print the same stored annotated listing: a file, standard input via "-",
    // disasm --regs on the text, disasm --regs on its assembled image, and annotating a listing
    // that already has notes, which must not gain a second note.
    for (std::string const command : {"ecforge annotate accesses.s", "cat accesses.s | ecforge annotate -",
                                      "ecforge disasm --regs accesses.s",
                                      "ecforge asm accesses.s -o a.bin && ecforge disasm --regs a.bin",
                                      "ecforge annotate accesses_annotated.s"}) {
        SCOPED_TRACE(command);
        ToolOutcome const outcome = Sh(command);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, annotated);
    }
}

TEST_F(CliRegsTest, AnAnnotatedListingAssemblesToTheSameWords)
{
    for (std::string const listing : {"accesses.s", "program.s"}) {
        SCOPED_TRACE(listing);
        // The commands are joined by &&, so a differing image makes cmp stop the chain with a
        // nonzero status. The final disasm of the annotated copy must give back the plain data
        // file, which shows the notes are dropped on reading.
        std::string const command =
            "ecforge asm " + listing + " -o plain.bin && ecforge annotate " + listing +
            " -o notes.s && ecforge asm notes.s -o notes.bin && cmp plain.bin notes.bin && "
            "ecforge disasm notes.s";
        ToolOutcome const outcome = Sh(command);
        EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
        EXPECT_EQ(outcome.out,
                  ReadText(DataFile(listing == "program.s" ? "cli/program.s" : "regs/accesses.s")));
    }
}

TEST_F(CliRegsTest, NotesAreDroppedOnlyFromInstructionLines)
{
    // The ";;" comment keeps its own ";", the note after a "\r\n"-ended write goes with the "\r",
    // the line holding only a note vanishes, and "stop 0x0;tight" shows a note needs no space
    // before its ";".
    Write("notes.s", ";; keep ; this\nwrite 5 14 0x1 ; a note\r\n   ; a note alone\nstop 0x0;tight\n");
    ToolOutcome const outcome = Sh("ecforge disasm notes.s");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, ";; keep ; this\nwrite 5 14 0x1\nstop 0x0\n");
}

TEST_F(CliRegsTest, RunNamesTheRegisters)
{
    // The last write goes to unit 31 register 500, so the trace must name a register that has no
    // entry in the map.
    Write("run.s", "write 5 14 0x700003ff\npoll 5 0 [31] 0x0 100\nwrite 31 500 0x1\n");
    ToolOutcome const outcome = Sh("ecforge run --regs --trace run.s");
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr("  register 14: 0x700003ff  ; STRENG0.LIMITADDR\n"));
    EXPECT_THAT(outcome.out, HasSubstr("; STRENG0.CTRL.RUNNING == 0\n"));
    EXPECT_THAT(outcome.out,
                HasSubstr("  register 500: 0x1  ; unit 31 register 500 (not in the register map)\n"));
}

// A one-line program and the one diagnostic that checking it must print.
struct BadProgram {
    char const* text;
    char const* diagnostic;
};

TEST_F(CliRegsTest, EachBadProgramGetsExactlyItsDiagnostic)
{
    // One case per kind of finding: unmapped unit or register, bits that split fields, reserved
    // bits, read-only fields, a value too wide for its bits, and an absolute address outside the
    // windows. For example, 0x1f needs 5 bits but [16:19] holds 4.
    BadProgram const cases[] = {
        {"write 5 100 0x1", "write of unit 5 register 100: not in the register map"},
        {"write 40 0 0x1", "write of unit 40 register 0: not in the register map"},
        {"writefield 5 31 [0] 0x1", "field write of unit 5 register 31: not in the register map"},
        {"poll 5 100 0x0 1", "poll of unit 5 register 100: not in the register map"},
        {"writefield 5 0 [16:18] 0x1",
         "field write of STRENG0.CTRL[16:18]: the bits are not one field or a run of whole fields"},
        {"poll 5 0 [5] 0x0 1",
         "poll of STRENG0.CTRL[5]: the bits are not one field or a run of whole fields"},
        {"write 5 0 [2:10] 0x1",
         "write of STRENG0.CTRL[2:10]: the bits are not one field or a run of whole fields"},
        {"write 5 0 0x20", "write of STRENG0.CTRL: reserved bits 0x20 set in 0x20"},
        {"burstwriteinc 5 0 0x0 0x0 0x0 0x0 0x0 0x40000000",
         "write of STRENG0.STRD: reserved bits 0x40000000 set in 0x40000000"},
        {"write 5 0 0x80000000", "write of STRENG0.CTRL: field RUNNING is read-only"},
        {"writefield 5 1 [0:7] 0x1", "write of STRENG0.VERSION: field TYPE is read-only"},
        {"write 5 0 [16:19] 0x1f", "write of STRENG0.CTRL[16:19]: value 0x1f is wider than its 4 bits"},
        {"poll 5 0 [31] 0x2 1", "poll of STRENG0.CTRL[31]: value 0x2 is wider than its 1 bits"},
        {"write 5 14 0x700003ff",
         "write of STRENG0.LIMITADDR: absolute address 0x700003ff outside every allowed window"},
    };
    for (BadProgram const& bad : cases) {
        SCOPED_TRACE(bad.text);
        Write("bad.s", std::string(";; one finding\n") + bad.text + "\n");
        // The window starts at 0x34000000 and is 0x400000 long, ending at 0x343fffff; 0x700003ff
        // lies outside it. Each case expects exit 1, nothing on standard output, and the summary
        // on standard error.
        ToolOutcome const outcome = Sh("ecforge check --allow-window 0x34000000:0x400000 bad.s");
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, std::string("bad.s:2: error: ") + bad.diagnostic + "\n1 error, 0 warnings\n");
    }
}

TEST_F(CliRegsTest, CleanProgramsAndAddressesInsideTheWindows)
{
    // Absolute addresses here sit inside the windows given below: 0x34001000 in the first and
    // 0x20000000 at the start of the 16-byte second. The pool_a value is relocatable.
    Write("good.s",
          "writefield 0 4 [14] 0x1\nwrite 5 0 0x80818\nwrite 5 0 [16:23] 0x88\npoll 5 0 [30:31] 0x0 1\n"
          "write 5 2 0x34001000\nwrite 5 14 pool_a(0x40)\nburstwriteinc 5 2 0x34000000 0x10001\n"
          "write 7 14 0x20000000\nstop 0x0\n");
    ToolOutcome const clean =
        Sh("ecforge check --allow-window 0x34000000:0x400000 --allow-window 0x20000000:16 good.s");
    EXPECT_EQ(clean.exit_code, 0) << clean.err;
    // The summary is written to standard error even when there is nothing to report.
    EXPECT_EQ(clean.err, "0 errors, 0 warnings\n");
}

TEST_F(CliRegsTest, AbsoluteAddressesWithoutWindowsAreWarnings)
{
    Write("addr.s", "write 5 2 0x34001000\n");
    // With no window given, an absolute address is a warning and the exit stays 0; --werror turns
    // the same finding into an error and the exit into 1.
    ToolOutcome const warned = Sh("ecforge check addr.s");
    EXPECT_EQ(warned.exit_code, 0);
    EXPECT_EQ(warned.err,
              "addr.s:1: warning: write of STRENG0.ADDR: absolute address 0x34001000 (no --allow-window "
              "given)\n0 errors, 1 warning\n");
    ToolOutcome const werror = Sh("ecforge check --werror addr.s");
    EXPECT_EQ(werror.exit_code, 1);
    EXPECT_THAT(werror.err, HasSubstr("addr.s:1: error: write of STRENG0.ADDR"));
}

TEST_F(CliRegsTest, BinaryInputIsLocatedByWord)
{
    Write("two.s", "stop 0x0\nwrite 5 100 0x1\n");
    // Binary findings are placed by word, counted from 0: stop is word 0 and the bad write is word
    // 1.
    ToolOutcome const outcome = Sh("ecforge asm two.s -o two.bin && ecforge check two.bin");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "two.bin: word 1: error: write of unit 5 register 100: not in the register map\n"
                           "1 error, 0 warnings\n");
}

TEST_F(CliRegsTest, AHeaderWithoutBlobIsCheckedWhole)
{
    Write("a.s", "write 5 14 0x1\n");
    Write("b.s", "stop 0x0\nwrite 5 100 0x1\n");
    // Two C arrays are joined into one header. Without --blob every array is checked and each
    // finding carries "header(array)"; blob_b's error makes the exit 1. With --blob blob_a only
    // its warning remains, so the exit is 0.
    ToolOutcome const outcome =
        Sh("ecforge convert a.s --array-name blob_a -O c -o a.c && "
           "ecforge convert b.s --array-name blob_b -O c -o b.c && cat a.c b.c > two.h && "
           "ecforge check two.h");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err,
              "two.h(blob_a): word 0: warning: write of STRENG0.LIMITADDR: absolute address 0x1 (no "
              "--allow-window given)\ntwo.h(blob_b): word 1: error: write of unit 5 register 100: not "
              "in the register map\n1 error, 1 warning\n");
    EXPECT_EQ(Sh("ecforge check two.h --blob blob_a").exit_code, 0);
}

TEST_F(CliRegsTest, UnreadableInputAndBadOptionsExitTwo)
{
    Write("broken.s", "write 5\n");
    // An unreadable input or a bad option exits 2 with a message: a truncated write, a missing
    // file, a window with no size or size 0, and four bytes given on standard input.
    for (std::string const command :
         {"ecforge check broken.s", "ecforge check missing.s", "ecforge check --allow-window 12 program.s",
          "ecforge check --allow-window 0x10:0 program.s",
          "printf '\\040\\277\\005\\354' | ecforge check -"}) {
        SCOPED_TRACE(command);
        ToolOutcome const outcome = Sh(command);
        EXPECT_EQ(outcome.exit_code, 2);
        EXPECT_NE(outcome.err, "");
    }
}

}  // namespace
