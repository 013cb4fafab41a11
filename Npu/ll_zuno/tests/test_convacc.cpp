// Tests of the convolution accelerator driver: register values, write order, padding split, crops and
// rejections.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ll_zuno.h"
#include "test_recorder.h"

namespace {

using TestRecorder::Asm;
using TestRecorder::Lines;
using TestRecorder::Text;

// Tests read the recorder's lines, which take the form "write ip reg value" for a whole register
// and "writefield ip reg [bit] value" for one bit. CONVACC instance n appears as ip 15 + n, and
// its clock gate is bit 10 + n of register 4 on ip 0.
class ConvaccTest : public RecorderTest {};

// The 3x3 convolution with 8 kernels and stride 2 over a 128x128x3 input, padded left and top by 1
// and cropped to 128 columns and lines.
LL_Convacc_Conf ExampleConvolution()
{
    // conf{} zeroes every field first. Everything the example leaves out (fshift, crop left and
    // top, right and bottom padding, the filters, fsub and zfbias) therefore reaches the driver as
    // 0.
    LL_Convacc_Conf conf{};
    conf.fbytes = 1;
    conf.round = 1;
    conf.sat = 1;
    conf.orndmode = 1;
    conf.obytes = 2;
    conf.simd = 1;
    conf.funsigned = 1;
    conf.inshift = 4;
    conf.outshift = 4;
    // FFORMAT takes height in its upper 16 bits and width times batch in its lower 16: 128 × 3 =
    // 384 = 0x180, so the worked example writes 0x800180.
    conf.width = 128;
    conf.height = 128;
    conf.kwidth = 3;
    conf.kheight = 3;
    conf.knr = 8;
    conf.batch = 3;
    conf.hstride = 2;
    conf.vstride = 2;
    // With a 3x3 kernel the sampler does both 1-pixel pads itself (SAMPLE low byte 0x11), so
    // ZFRAME is written as 0.
    conf.pad_left = 1;
    conf.pad_top = 1;
    // FHCROP upper half is (crop_right + 1) × batch − 1 = 128 × 3 − 1 = 383 = 0x17F. crop_bottom
    // enters FVCROP's upper half unscaled as 0x7F.
    conf.crop_right = 127;
    conf.crop_bottom = 127;
    return conf;
}

// Value of the last recorded whole write to register reg of unit ip, or -1 if there is none.
int64_t Written(uint32_t ip, uint32_t reg)
{
    // The trailing space keeps register 1 from matching registers 10 to 13. It also keeps
    // "writefield" lines out, since they have no space right after "write".
    const std::string prefix = "write " + std::to_string(ip) + " " + std::to_string(reg) + " ";
    int64_t value = -1;
    for (const std::string& line : Lines()) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            // Base-16 stoul accepts the recorder's 0x prefix. The loop keeps overwriting value, so
            // the last matching write wins.
            value = static_cast<int64_t>(std::stoul(line.substr(prefix.size()), nullptr, 16));
        }
    }
    // -1 cannot clash with a real value, because recorded values are 32-bit unsigned and are held
    // here in an int64_t.
    return value;
}

// Register ids of the CONVACC page.
enum : uint32_t {
    // These ids are the second number of each recorded write, and they are what Written() searches
    // for.
    kCtrl = 0,
    kKformat = 2,
    kSample = 3,
    kDformat = 4,
    kFformat = 5,
    kFhcrop = 6,
    kFvcrop = 7,
    kKfilt = 8,
    kAfilt = 9,
    kZframe = 10,
    kFsub = 12,
    kZfbias = 13
};

TEST_F(ConvaccTest, RecordBytesPackFromBitZero)
{
    const LL_Convacc_Conf conf = ExampleConvolution();
    unsigned char bytes[3];
    // The bit-field flags share the record's first bytes. These three bytes are therefore fixed by
    // the order and widths of the flag fields, packed upwards from bit 0 of byte 0.
    std::memcpy(bytes, &conf, sizeof bytes);
    EXPECT_EQ(bytes[0], 0xD0);
    EXPECT_EQ(bytes[1], 0x19);
    EXPECT_EQ(bytes[2], 0x40);
}

TEST(ConvaccRecordTest, BytesFollowTheRecordLayout)
{
    // fshift at byte 4 bounds the packed flag bytes to the first four. The record is read as raw
    // bytes above, so these offsets must stay put.
    EXPECT_EQ(offsetof(LL_Convacc_Conf, fshift), 4u);
    EXPECT_EQ(offsetof(LL_Convacc_Conf, inshift), 5u);
    EXPECT_EQ(offsetof(LL_Convacc_Conf, outshift), 6u);
    EXPECT_EQ(offsetof(LL_Convacc_Conf, width), 8u);
}

TEST_F(ConvaccTest, WorkedExampleRecordsItsRegisterValuesInOrder)
{
    const LL_Convacc_Conf conf = ExampleConvolution();
    // Instance 1 gives clock gate bit 11 and ip 16. A failure here stops the test before the order
    // check.
    ASSERT_EQ(LL_Convacc_Init(1, &conf), LL_ZUNO_OK);
    // Traces: CTRL 0x100034 is the default 0x14, plus simd 1 (0x20), plus funsigned (0x100000),
    // with EN (bit 0) still clear. KFORMAT 0x8030303 holds knr, batch, kheight and kwidth from the
    // high byte down. SAMPLE 0x2211 holds the two strides in bits 8-15 and both 1-pixel pads in
    // the low byte. DFORMAT's top byte 0x10 is fshift 0 + 16.
    EXPECT_EQ(Text(), Asm({
                          "writefield 0 4 [11] 0x1",
                          "write 16 0 0x100034",    // CTRL
                          "write 16 4 0x10634404",  // DFORMAT
                          "write 16 5 0x800180",    // FFORMAT
                          "write 16 2 0x8030303",   // KFORMAT
                          "write 16 10 0x0",        // ZFRAME
                          "write 16 3 0x2211",      // SAMPLE
                          "write 16 6 0x17f0000",   // FHCROP
                          "write 16 7 0x7f0000",    // FVCROP
                          "write 16 13 0x0",        // ZFBIAS
                      }));
    // The driver keeps the CTRL it wrote, without EN, in the global Conv_ctrl_bits so that
    // enabling can write it again later.
    EXPECT_EQ(Conv_ctrl_bits[1], 0x00100034u);
}

TEST_F(ConvaccTest, EnablingRewritesTheStoredCtrlWithEn)
{
    const LL_Convacc_Conf conf = ExampleConvolution();
    ASSERT_EQ(LL_Convacc_Init(2, &conf), LL_ZUNO_OK);
    // Clearing the recorder after init leaves only the enable's single write to compare.
    TestRecorder::Reset();
    const LL_ZUNO_UnitEntry units[] = {{CONVACC, 2}};
    LL_ZUNO_EnableUnits_Init(units, 1);
    // Enabling writes the stored value with bit 0 set (0x100034 | 1) as a whole-register write
    // rather than a writefield.
    EXPECT_EQ(Text(), Asm({"write 17 0 0x100035"}));
}

TEST_F(ConvaccTest, OptionalRegistersAreWrittenInTheirPlaces)
{
    LL_Convacc_Conf conf = ExampleConvolution();
    conf.afiltmode = 2;
    conf.afilt_tot = 3;
    conf.afilt_first = 1;
    conf.afilt_last = 2;
    conf.kfilt_tot = 4;
    conf.kfilt_first = 5;
    conf.kfilt_last = 6;
    conf.fstat = 1;
    conf.fstatcnt = 0x1234;
    conf.fsub = 0x1ABCDEF;  // cut to 24 bits
    // ZFBIAS keeps 16 bits, so -2 becomes the two's complement 0xfffe.
    conf.zfbias = -2;
    conf.accumulate = 1;
    conf.accumulate_first = 1;
    // The optional AFILT and KFILT go between CTRL and DFORMAT, and FSUB goes between FVCROP and
    // ZFBIAS. CTRL is 0x1100220: both accumulate flags clear the default 0x14, leaving simd 0x20 +
    // afiltmode 2 << 8 + funsigned 0x100000 + fstat 0x1000000. AFILT holds tot, first and last
    // from the low byte up (3, 1, 2 gives 0x20103), and KFILT holds its three the same way.
    ASSERT_EQ(LL_Convacc_Init(0, &conf), LL_ZUNO_OK);
    // zfbias moves all padding to the zero frame: left 1 pixel of 3 elements, top 1 line.
    EXPECT_EQ(Text(), Asm({
                          "writefield 0 4 [10] 0x1",
                          "write 15 0 0x1100220",  // CTRL: SIMD, AFILTMODE 2, FUNSIGNED, FSTAT
                          "write 15 9 0x20103",    // AFILT
                          "write 15 8 0x60504",    // KFILT
                          "write 15 4 0x10634404", "write 15 5 0x800180", "write 15 2 0x8030303",
                          "write 15 10 0x10003",    // ZFRAME
                          "write 15 3 0x12342200",  // SAMPLE with FSTATCNT, no pads
                          "write 15 6 0x17f0000", "write 15 7 0x7f0000",
                          "write 15 12 0xabcdef",  // FSUB
                          "write 15 13 0xfffe",    // ZFBIAS
                      }));
}

TEST_F(ConvaccTest, CtrlFieldsFromTheRecord)
{
    struct Row {
        const char* name;
        void (*set)(LL_Convacc_Conf&);
        uint32_t ctrl;
    };
    // Each row sets one field of a zeroed record. An all-zero record already yields 0x14, and
    // accumulate and accumulate_first each clear one of those bits (0x4, 0x10) instead of setting
    // one. afiltmode 7 gives 0x300 because only two bits are kept.
    const Row rows[] = {
        {"defaults", [](LL_Convacc_Conf&) {}, 0x00000014},
        {"accumulate", [](LL_Convacc_Conf& c) { c.accumulate = 1; }, 0x00000010},
        {"accumulate_first", [](LL_Convacc_Conf& c) { c.accumulate_first = 1; }, 0x00000004},
        {"kt1", [](LL_Convacc_Conf& c) { c.kt1 = 1; }, 0x0000001C},
        {"simd", [](LL_Convacc_Conf& c) { c.simd = 3; }, 0x00000074},
        {"afiltmode", [](LL_Convacc_Conf& c) { c.afiltmode = 7; }, 0x00000314},
        {"gen1sum", [](LL_Convacc_Conf& c) { c.gen1sum = 1; }, 0x00000414},
        {"kunsigned", [](LL_Convacc_Conf& c) { c.kunsigned = 1; }, 0x00200014},
        {"kseten", [](LL_Convacc_Conf& c) { c.kseten = 3; }, 0x00C00014},
        {"fstat", [](LL_Convacc_Conf& c) { c.fstat = 1; }, 0x01000014},
        {"deepmode", [](LL_Convacc_Conf& c) { c.deepmode = 1; }, 0x10000014},
        {"dss2mode", [](LL_Convacc_Conf& c) { c.dss2mode = 1; }, 0x20000014},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestRecorder::Reset();
        LL_Convacc_Conf conf{};
        row.set(conf);
        // Instance 3 is ip 18. The value stored for enabling must equal the one written.
        ASSERT_EQ(LL_Convacc_Init(3, &conf), LL_ZUNO_OK);
        EXPECT_EQ(Written(18, kCtrl), row.ctrl);
        EXPECT_EQ(Conv_ctrl_bits[3], row.ctrl);
    }
}

TEST_F(ConvaccTest, DformatShiftsCountFromSixteen)
{
    struct Row {
        int8_t fshift;
        uint8_t inshift;
        uint8_t outshift;
        uint32_t dformat;
    };
    // DFORMAT bits 24-29 hold (fshift + 16) mod 64, so 47 gives 63 = 0x3F and 48 gives 64, which
    // wraps to 0. inshift and outshift are kept mod 64: 65 gives 1 at bit 0 and 66 gives 2 at bit
    // 8.
    const Row rows[] = {
        {0, 0, 0, 0x10000000},   {-20, 0, 0, 0x3C000000},  // (-20 + 16) mod 64 = 60
        {47, 0, 0, 0x3F000000},  {48, 0, 0, 0x00000000},   // wraps to 0
        {0, 65, 66, 0x10000201},                           // 6-bit shifts
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fshift);
        TestRecorder::Reset();
        LL_Convacc_Conf conf{};
        conf.fshift = row.fshift;
        conf.inshift = row.inshift;
        conf.outshift = row.outshift;
        ASSERT_EQ(LL_Convacc_Init(0, &conf), LL_ZUNO_OK);
        EXPECT_EQ(Written(15, kDformat), row.dformat);
    }
    TestRecorder::Reset();
    LL_Convacc_Conf flags{};
    flags.fround = 1;
    flags.fsat = 1;
    flags.frndmode = 3;
    flags.raw = 1;
    ASSERT_EQ(LL_Convacc_Init(0, &flags), LL_ZUNO_OK);
    // fshift is 0 here, so the top byte 0xD0 holds fshift's 0x10 together with flag bits above bit
    // 29.
    EXPECT_EQ(Written(15, kDformat), 0xD00400C0u);
}

TEST_F(ConvaccTest, PaddingSplitsBetweenSamplerAndZeroFrame)
{
    struct Row {
        const char* name;
        uint16_t pad_left, pad_right, pad_top, pad_bottom;
        uint8_t kwidth, kheight;
        uint16_t batch;
        bool deepmode, dss2mode;
        int16_t zfbias;
        uint32_t sample;
        uint32_t zframe;
    };
    // SAMPLE's low byte holds the sampler's pads two bits apart: left in bits 0-1, right 2-3, top
    // 4-5, bottom 6-7. ZFRAME holds the rest: left in bits 0-7, right 8-15, top 16-23, bottom
    // 24-31, with horizontal parts multiplied by batch. Row "right 3, kernel 2, batch 3": the
    // sampler takes 1 pixel, and 2 × 3 = 6 goes to bits 8-15 (0x600). Row "wraps": the sampler
    // takes 2, and (200 − 2) × 2 = 396 mod 256 = 140 = 0x8C. The zfbias and deepmode rows move all
    // padding to ZFRAME.
    const Row rows[] = {
        {"top 3, kernel 3", 0, 0, 3, 0, 3, 3, 1, false, false, 0, 0x20, 0x00010000},
        {"top 3, kernel 1", 0, 0, 3, 0, 1, 1, 1, false, false, 0, 0x00, 0x00030000},
        {"bottom 2, kernel 5", 0, 0, 0, 2, 5, 5, 1, false, false, 0, 0x80, 0x00000000},
        {"left 4, kernel 5, batch 2", 4, 0, 0, 0, 5, 5, 2, false, false, 0, 0x02, 0x00000004},
        {"right 1, kernel 2, batch 3", 0, 1, 0, 0, 2, 2, 3, false, false, 0, 0x04, 0x00000000},
        {"right 3, kernel 2, batch 3", 0, 3, 0, 0, 2, 2, 3, false, false, 0, 0x04, 0x00000600},
        {"all sides, kernel 3", 1, 1, 1, 1, 3, 3, 1, false, false, 0, 0x55, 0x00000000},
        {"zero-frame bias", 1, 1, 1, 1, 3, 3, 2, false, false, 7, 0x00, 0x01010202},
        {"deep mode", 1, 2, 0, 0, 3, 3, 3, true, false, 0, 0x00, 0x00000603},
        {"stride-2 mode", 0, 0, 2, 1, 3, 3, 1, false, true, 0, 0x00, 0x01020000},
        {"zero frame wraps at 8 bits", 200, 0, 0, 0, 3, 3, 2, false, false, 0, 0x02, 0x0000008C},
        {"kernel 0 pads nothing itself", 1, 0, 1, 0, 0, 0, 1, false, false, 0, 0x00, 0x00010001},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestRecorder::Reset();
        LL_Convacc_Conf conf{};
        conf.pad_left = row.pad_left;
        conf.pad_right = row.pad_right;
        conf.pad_top = row.pad_top;
        conf.pad_bottom = row.pad_bottom;
        conf.kwidth = row.kwidth;
        conf.kheight = row.kheight;
        conf.batch = row.batch;
        conf.deepmode = row.deepmode;
        conf.dss2mode = row.dss2mode;
        conf.zfbias = row.zfbias;
        ASSERT_EQ(LL_Convacc_Init(0, &conf), LL_ZUNO_OK);
        EXPECT_EQ(Written(15, kSample), row.sample);
        EXPECT_EQ(Written(15, kZframe), row.zframe);
    }
}

TEST_F(ConvaccTest, CropBoundsCountElements)
{
    struct Row {
        const char* name;
        uint16_t left, right, top, bottom, batch;
        uint32_t fhcrop, fvcrop;
    };
    // A crop bound of 0 leaves 0xFFFF in the upper half. Right becomes (right + 1) × batch − 1 (31
    // gives 255) and left becomes left × batch (2 gives 16). Vertical bounds are not scaled.
    // 0x2001 × 8 − 1 = 0x10007 keeps only 0x0007.
    const Row rows[] = {
        {"not set", 0, 0, 0, 0, 8, 0xFFFF0000, 0xFFFF0000},
        {"right 31, batch 8", 0, 31, 0, 0, 8, 0x00FF0000, 0xFFFF0000},
        {"left 2, batch 8", 2, 0, 0, 0, 8, 0xFFFF0010, 0xFFFF0000},
        {"vertical", 0, 0, 5, 9, 8, 0xFFFF0000, 0x00090005},
        {"right wraps at 16 bits", 0, 0x2000, 0, 0, 8, 0x00070000, 0xFFFF0000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestRecorder::Reset();
        LL_Convacc_Conf conf{};
        conf.crop_left = row.left;
        conf.crop_right = row.right;
        conf.crop_top = row.top;
        conf.crop_bottom = row.bottom;
        conf.batch = row.batch;
        ASSERT_EQ(LL_Convacc_Init(0, &conf), LL_ZUNO_OK);
        EXPECT_EQ(Written(15, kFhcrop), row.fhcrop);
        EXPECT_EQ(Written(15, kFvcrop), row.fvcrop);
    }
}

TEST_F(ConvaccTest, FormatsMultiplyHorizontalQuantitiesByBatch)
{
    LL_Convacc_Conf conf{};
    conf.width = 0x5000;
    conf.height = 7;
    conf.batch = 0x103;  // KFORMAT keeps the low 8 bits
    conf.kwidth = 1;
    conf.kheight = 2;
    conf.knr = 0xFF;
    ASSERT_EQ(LL_Convacc_Init(0, &conf), LL_ZUNO_OK);
    EXPECT_EQ(Written(15, kFformat), 0x0007F000u);  // 0x5000 * 0x103 mod 2^16
    // KFORMAT bytes from high to low are knr 0xFF, the low byte of batch (3), kheight 2 and kwidth
    // 1.
    EXPECT_EQ(Written(15, kKformat), 0xFF030201u);
}

TEST_F(ConvaccTest, ExclusiveModesAreRejectedAfterTheClockGate)
{
    struct Row {
        const char* name;
        bool fstat, deepmode, dss2mode;
    };
    const Row rows[] = {
        {"fstat with deepmode", true, true, false},
        {"fstat with dss2mode", true, false, true},
        {"dss2mode with deepmode", false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestRecorder::Reset();
        // This sentinel shows that a rejected record leaves the stored CTRL of instance 0
        // untouched.
        Conv_ctrl_bits[0] = 0x1234;
        LL_Convacc_Conf conf = ExampleConvolution();
        conf.fstat = row.fstat;
        conf.deepmode = row.deepmode;
        conf.dss2mode = row.dss2mode;
        EXPECT_EQ(LL_Convacc_Init(0, &conf), LL_ZUNO_INVALID_PARAM);
        // The clock gate of instance 0 (bit 10) is already switched on when the mode check rejects
        // the record, so the gate stays on.
        EXPECT_EQ(Text(), Asm({"writefield 0 4 [10] 0x1"}));
        EXPECT_EQ(Conv_ctrl_bits[0], 0x1234u);
    }
    // Conv_ctrl_bits is global and outlives this test, so the sentinel is cleared for later tests.
    Conv_ctrl_bits[0] = 0;
}

TEST_F(ConvaccTest, InstanceOutOfRangeRecordsNothing)
{
    const LL_Convacc_Conf conf = ExampleConvolution();
    // Only instances 0-3 are accepted. 4 and -1 are refused before the clock gate is touched.
    EXPECT_EQ(LL_Convacc_Init(4, &conf), LL_ZUNO_INVALID_ID);
    EXPECT_EQ(LL_Convacc_Init(-1, &conf), LL_ZUNO_INVALID_ID);
    EXPECT_EQ(Text(), "");
}

}  // namespace
