// A field write whose range runs past bit 31: the constructor takes it and the encoder writes it, so the
// decoder reads it back; only its listing has no text that reads back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "asm_source_reader.h"
#include "assembler_test_util.h"
#include "binary.h"
#include "error_core.h"
#include "instructions.h"
#include "program.h"

namespace EpochController {
namespace {

TEST(FieldWritePastBit31, EncodesAndDecodesBackEqual)
{
    struct Row {
        uint8_t reg;
        uint8_t lsb;
        uint8_t width;
        uint8_t value;
        uint32_t word;
    };
    std::vector<Row> const rows = {
        {31, 31, 8, 255, 0x03FFFFE1},
        {0, 29, 8, 0, 0x00001FA1},
        {0, 31, 2, 0, 0x000007E1},
    };
    for (Row const& row : rows) {
        InstrWriteField const instr(0, row.reg, row.lsb, row.width, row.value);
        SCOPED_TRACE(instr.ToAsm());
        Binary encoded;
        instr.ToBinary(encoded);
        ASSERT_EQ(encoded.GetProgram(), std::vector<uint32_t>{row.word});
        unsigned pos = 0;
        std::unique_ptr<InstrBase> const decoded(InstrBase::FromBinary(encoded, pos));
        ASSERT_NE(decoded, nullptr);
        EXPECT_TRUE(decoded->IsEqual(&instr));
        EXPECT_EQ(pos, 1u);
    }
}

// The input the binary file fuzz target found: a file whose program holds such a field write. It reads
// and decodes; its listing is refused where the range passes bit 31.
TEST(FieldWritePastBit31, TheFuzzTargetsFileDecodesAndItsListingIsRefused)
{
    Binary binary;
    binary.FromFile(ECFORGE_FUZZ_REGRESSIONS_DIR "/binary_file/writefield_past_bit_31");
    Program program;
    program.FromBinary(binary);
    bool past_bit31 = false;
    for (auto const& instr : program.GetInstructions()) {
        if (auto const* field = dynamic_cast<InstrWriteField const*>(instr.get())) {
            past_bit31 = past_bit31 || field->GetLsb() + field->GetWidth() - 1 > 31;
        }
    }
    EXPECT_TRUE(past_bit31);
    std::string const listing = program.ToAsm("", false);
    try {
        (void)ReadAsmSource(listing, "listing.s");
        ADD_FAILURE() << "the listing read back:\n" << listing;
    } catch (BaseError const& error) {
        EXPECT_NE(error.ToString().find("Invalid MSB"), std::string::npos) << error.ToString();
    }
}

}  // namespace
}  // namespace EpochController
