// Tests of the number text of the writers and of listings formatted straight into one buffer: the
// same characters as the per-line forms, line breaks wherever an entry's text holds one.
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "io_test_support.h"
#include "number_text.h"
#include "program.h"
#include "strkit.h"

namespace EpochController {
namespace {

TEST(NumberTextTest, DecimalAndHexAsTheStringHelpersPrintThem)
{
    uint64_t const cases[] = {
        0, 1, 9, 10, 99, 100, 101, 999, 1000, 65535, 0x7FFFFF, 0xFFFFFFFFu, 0x123456789ABCDEFull, UINT64_MAX};
    for (uint64_t const value : cases) {
        std::string dec = "x";
        NumberText::AppendDecimal(dec, value);
        EXPECT_EQ(dec, "x" + std::to_string(value));
        std::string padded;
        NumberText::AppendDecimal(padded, value, 3, ' ');
        EXPECT_EQ(padded, StringUtils::PrintDec(value, 3, ' '));
        std::string hex;
        NumberText::AppendPrefixedHex(hex, value);
        EXPECT_EQ(hex, "0x" + StringUtils::PrintInt(value, 16, 0, '0'));
        char fixed[16];
        NumberText::WriteHex(fixed, value, 16);
        EXPECT_EQ(std::string(fixed, 16), StringUtils::PrintInt(value, 16, 16, '0'));
    }
}

// A relocation name read from a binary file may hold any byte: its line breaks split the entry's
// text into listing lines just as a comment's do.
TEST(ListingTextTest, LineBreaksOutsideCommentsSplitLines)
{
    Program program;
    program.AddInstr(std::make_unique<InstrDebugInfo>("one\r\ntwo"));
    program.AddInstr(std::make_unique<InstrWrite>(3, 12, nullptr, new RelocValue(0x10, "a\rb\nc")));
    program.AddInstr(std::make_unique<InstrWrite>(3, 1000, new LsbMsb(4, 7), new RelocValue(0xFFFFFFFFu)));
    EXPECT_EQ(program.ToAsm("> ", true), ">   0 ;; one\n"
                                         ">     ;; two\n"
                                         ">   0 write 3 12 a\n"
                                         ">     b\n"
                                         ">     c(0x10)\n"
                                         ">   2 write 3 1000 [4:7] 0xffffffff\n");
    test::TempDir dir;
    program.ToAsmFile(dir.File("split.s"));
    EXPECT_EQ(test::ReadText(dir.File("split.s")), program.ToAsm("", false));
}

// The file is written in blocks: a listing many blocks long comes out whole.
TEST(ListingTextTest, LongListingWrittenWhole)
{
    Program program;
    for (uint32_t i = 0; i < 20000; ++i) {
        program.AddInstr(
            std::make_unique<InstrWrite>(static_cast<uint8_t>(i % 64), static_cast<uint16_t>(i % 1024),
                                         nullptr, new RelocValue(i * 2654435761u, i % 3 == 0 ? "pool" : "")));
    }
    std::string const text = program.ToAsm("", false);
    EXPECT_GT(text.size(), std::size_t{4} << 16);
    test::TempDir dir;
    program.ToAsmFile(dir.File("long.s"));
    EXPECT_EQ(test::ReadText(dir.File("long.s")), text);
}

}  // namespace
}  // namespace EpochController
