// Tests of the in-memory assembly reader: the same program as Program::FromAsm, the line of every
// instruction, and errors that keep file, line and column.
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "asm_source_reader.h"
#include "error_core.h"
#include "io_test_support.h"
#include "program.h"

namespace {

using EpochController::AsmSource;
using EpochController::ReadAsmSource;

// Compares the in-memory reader with Program::FromAsm on the same file.
TEST(AsmSourceReaderTest, ReadsTheProgramThatTheFileReaderReads)
{
    std::string const path = std::string(ECFORGE_IO_TEST_DATA_DIR) + "/cli/program.s";
    EpochController::Program from_file;
    from_file.FromAsm(path);
    AsmSource const source = ReadAsmSource(EpochController::test::ReadText(path), "program.s");
    // Printing with offsets compares both the instructions and the offset each one starts at.
    EXPECT_EQ(source.program.ToAsm("", true), from_file.ToAsm("", true));
}

TEST(AsmSourceReaderTest, RemembersTheLineOfEveryInstruction)
{
    // The text has an empty line, a ";;" line ending in CRLF, a lone CR before a blank-only line,
    // and a last line without a newline.
    AsmSource const source =
        ReadAsmSource("label 0x1\n\n;; comment\r\nwrite 3 12 0x10\r  \t\nstop 0x0", "lines.s");
    EXPECT_EQ(source.lines, (std::vector<std::pair<uint32_t, unsigned>>{{0, 0}, {1, 3}, {3, 5}}));
    EXPECT_EQ(source.LineOf(1), 3);
    // A key with no entry gives -1.
    EXPECT_EQ(source.LineOf(2), -1);
    // Blank lines and line-end characters are dropped, while the ";;" line stays in the program.
    EXPECT_EQ(source.program.ToAsm("", false), "label 0x1\n;; comment\nwrite 3 12 0x10\nstop 0x0\n");
}

TEST(AsmSourceReaderTest, ErrorsPointAtTheirCulpritWithFileAndLine)
{
    struct Row {
        std::string text;
        std::string message;
        unsigned line;
        unsigned pos;
    };
    // Lines and positions are 0-based; for example, 6 points at "70" and 18 at "11" inside
    // "[3:11]".
    std::vector<Row> const rows{
        {"write 70 5 0x1", "Invalid IP id '70': Allowed values are between 0 and 63 included", 0, 6},
        {"label 0x1\n\nfoo 1 2", "Cannot decode instruction", 2, 0},
        {"write 3 12 pool_a 5", "Expected '(' instead of '5'", 0, 18},
        {"load 1 2 3", "Unexpected character '3'", 0, 9},
        {"label 0x1\r\nstop", "Expected an unsigned integer value (label)", 1, 4},
        {"writefield 0 4 [3:11] 0x1", "Invalid MSB '11': Allowed values are between 3 and 10 included", 0,
         18},
        {std::string("label 0x1\rstop 0x1\0\n0", 21), "Unexpected NUL character", 1, 8},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            ReadAsmSource(row.text, "f.s");
            ADD_FAILURE() << "no error";
        } catch (BaseError const& error) {
            // Each error carries exactly one message, along with the file name passed to the
            // reader.
            EXPECT_EQ(error.GetMsgs(), std::list<std::string>{row.message});
            EXPECT_EQ(error.GetFile(), "f.s");
            EXPECT_EQ(error.GetLine(), row.line);
            EXPECT_EQ(error.GetPos(), row.pos);
        }
    }
}

}  // namespace
