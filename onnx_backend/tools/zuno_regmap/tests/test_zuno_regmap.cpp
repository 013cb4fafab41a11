// Tests of the register map module: known registers and fields both ways, names that name nothing,
// a round trip over every register word, and agreement with the driver's ZUNO.h.
#include "zuno_regmap.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ZUNO.h"

namespace ZunoRegmap {
namespace {

// A register name paired with the page (IP id) and the word in that page (REG id) it must map to.
struct KnownRegister {
    const char* name;
    unsigned ip_id;
    unsigned reg_id;
};

// Samples cover single-instance units named without a number (CLKCTRL, RECBUF, EPOCHCTRL), array
// elements and the last word of a page. STRENG0 at page 5 and STRENG3 at page 8 show that
// instances sit on consecutive pages.
const KnownRegister kKnownRegisters[] = {
    {"CLKCTRL.BGATES", 0, 4},        {"INTCTRL.INTORMSK[3]", 1, 8},      {"BUSIF1.KEY1_127_96", 3, 12},
    {"STRSWITCH.DSTSTRENG0", 4, 2},  {"STRSWITCH.DSTCONVACC1_2", 4, 17}, {"STRENG0.CTRL", 5, 0},
    {"STRENG3.ADDR", 8, 2},          {"STRENG0.LIMITADDR", 5, 14},       {"STRENG9.EXTSYNC2", 14, 20},
    {"DECUN0.CBW0[0]", 19, 512},     {"ACTIV1.ROM0[12]", 22, 268},       {"ACTIV0.ROM1W1[255]", 21, 1023},
    {"ARITH3.MEMW1[383]", 26, 1023}, {"RECBUF.VERSION", 29, 1},          {"EPOCHCTRL.ADDR", 30, 2},
    {"DEBUG_TRACE.CTRL", 31, 0},
};

// Each lookup is checked against the other. The name must give the expected ids, and those ids
// must give back exactly the same name, so FindRegister by name, FindRegister by ids and Name()
// agree.
TEST(ZunoRegmap, KnownRegistersBothWays)
{
    for (const KnownRegister& k : kKnownRegisters) {
        SCOPED_TRACE(k.name);
        std::optional<RegisterRef> by_name = FindRegister(k.name);
        // ASSERT ends the test at the first miss, so the dereference below never touches an empty
        // optional.
        ASSERT_TRUE(by_name.has_value());
        EXPECT_EQ(by_name->IpId(), k.ip_id);
        EXPECT_EQ(by_name->RegId(), k.reg_id);
        std::optional<RegisterRef> by_ids = FindRegister(k.ip_id, k.reg_id);
        ASSERT_TRUE(by_ids.has_value());
        EXPECT_EQ(by_ids->Name(), k.name);
    }
}

// Each name must find nothing: a multi-instance unit without its number, instance 10 of the ten
// STRENG pages, a leading zero, a number on a one-instance unit, an index on a non-array, an array
// without an index, a malformed or out-of-range index, and a field-length name.
TEST(ZunoRegmap, NamesThatNameNothing)
{
    const char* const names[] = {
        "",
        "STRENG0",
        "STRENG10.CTRL",
        "STRENG.CTRL",
        "STRENG01.CTRL",
        "CLKCTRL0.CTRL",
        "RECBUF0.CTRL",
        "STRENG0.NOPE",
        "STRENG0.CTRL[0]",
        "ACTIV0.ROM0",
        "ACTIV0.ROM0[256]",
        "ACTIV0.ROM0[01]",
        "ACTIV0.ROM0[",
        "ACTIV0.ROM0[]",
        "ACTIV0.ROM0[-1]",
        ".CTRL",
        "NOUNIT.CTRL",
        "STRENG0.CTRL.EN",
    };
    for (const char* name : names) {
        EXPECT_FALSE(FindRegister(name).has_value()) << name;
    }
}

// Each (page, word) pair must find nothing; word 1024 lies one past the words a page holds.
TEST(ZunoRegmap, WordsWithoutRegister)
{
    // Gaps between registers, past the last register of a page, past the pages and the words.
    const std::pair<unsigned, unsigned> ids[] = {{5, 11}, {0, 5},    {4, 43}, {21, 255},
                                                 {32, 0}, {0, 1024}, {999, 0}};
    for (auto [ip, reg] : ids) {
        EXPECT_FALSE(FindRegister(ip, reg).has_value()) << ip << ", " << reg;
    }
}

// A field name with the register ids, bit position, width, access and reset value it must have.
struct KnownField {
    const char* name;
    unsigned ip_id;
    unsigned reg_id;
    unsigned lsb;
    unsigned width;
    Access access;
    uint32_t reset;
};

// ACTIV1.ROM1W0[7].V1 checks a field inside an array element whose word is 0x200 + 14 = 526.
const KnownField kKnownFields[] = {
    {"CLKCTRL.BGATES.CONVACC", 0, 4, 10, 4, Access::RW, 0},
    {"STRENG3.CTRL.DIR", 8, 0, 3, 1, Access::RW, 0},
    {"STRENG0.CTRL.CONFCLR", 5, 0, 30, 1, Access::RWSC, 0},
    {"STRENG0.CTRL.RUNNING", 5, 0, 31, 1, Access::RO, 0},
    {"STRENG2.POS.GAPCYCLES", 7, 9, 16, 16, Access::RW, 8},
    {"EPOCHCTRL.IRQ.STATUS", 30, 3, 0, 16, Access::W1C, 0},
    {"ACTIV1.CTRL.FSHIFT", 22, 0, 8, 6, Access::RW, 0x10},
    {"ACTIV1.ROM1W0[7].V1", 22, 0x200 + 14, 16, 16, Access::WO, 0},
    {"DECUN1.VERSION.MINOR", 20, 1, 8, 4, Access::RO, 10},
    {"INTCTRL.INTSET.SET", 1, 3, 0, 32, Access::WO, 0},
};

TEST(ZunoRegmap, KnownFields)
{
    for (const KnownField& k : kKnownFields) {
        SCOPED_TRACE(k.name);
        std::optional<FieldRef> f = FindField(k.name);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->reg.IpId(), k.ip_id);
        EXPECT_EQ(f->reg.RegId(), k.reg_id);
        EXPECT_EQ(f->field->lsb, k.lsb);
        EXPECT_EQ(f->field->width, k.width);
        // Access is compared through AccessCode, so a mismatch prints as a readable code such as
        // "W1C".
        EXPECT_EQ(AccessCode(f->field->access), AccessCode(k.access));
        EXPECT_EQ(f->field->reset, k.reset);
        EXPECT_EQ(f->Name(), k.name);
    }
    // A bare register name, an unknown field and an unknown register must all fail.
    EXPECT_FALSE(FindField("CLKCTRL.BGATES").has_value());
    EXPECT_FALSE(FindField("CLKCTRL.BGATES.NOPE").has_value());
    EXPECT_FALSE(FindField("STRENG0.FOFFSET.VALUE").has_value());
}

// The map must match ZUNO.h: page size, total space, masks, reset, offsets, element count and
// access code. IpId() * PageSize() turns a page index into the byte offset that the header
// constants use.
TEST(ZunoRegmap, AgreesWithTheDriverHeaders)
{
    EXPECT_EQ(PageSize(), ZUNO_PAGE_SIZE);
    EXPECT_EQ(PageCount() * PageSize(), ZUNO_REGSPACE_SIZE);
    EXPECT_EQ(FindField("STRENG0.CTRL.SIZE2")->field->Mask(), ZUNO_STRENG_CTRL_SIZE2_MASK);
    EXPECT_EQ(FindField("ARITH0.CTRL.OP")->field->Mask(), ZUNO_ARITH_CTRL_OP_MASK);
    EXPECT_EQ(FindField("INTCTRL.INTCLR.CLR")->field->Mask(), ZUNO_INTCTRL_INTCLR_CLR_MASK);
    EXPECT_EQ(FindRegister("POOL0.CTRL")->reg->reset, ZUNO_POOL_CTRL_RESET);
    EXPECT_EQ(FindRegister("STRENG0.LIMITADDR")->reg->offset, ZUNO_STRENG_LIMITADDR_OFFSET);
    EXPECT_EQ(unsigned{FindRegister("ARITH0.MEMW0[0]")->reg->count}, ZUNO_ARITH_MEM_SLOTS);
    EXPECT_EQ(FindRegister("STRSWITCH.DSTPOOL1")->reg->offset, ZUNO_STRSWITCH_DSTPOOL1_OFFSET);
    EXPECT_EQ(AccessCode(FindField("BUSIF0.KEY0_31_0.KEY")->field->access), ZUNO_BUSIF_KEY0_31_0_KEY_AC);
    EXPECT_EQ(FindRegister("CONVACC2.CTRL")->IpId() * PageSize(),
              ZUNO_CONVACC_PAGE_OFFSET + 2 * ZUNO_PAGE_SIZE);
    EXPECT_EQ(FindRegister("EPOCHCTRL.CTRL")->IpId() * PageSize(), ZUNO_EPOCHCTRL_PAGE_OFFSET);
}

// Only the registers flagged holds_address are gathered, once per unit kind and without an
// instance number. The set is compared whole, so an extra flag or a missing one both fail.
TEST(ZunoRegmap, DeviceAddressRegisters)
{
    std::set<std::string> holding;
    for (const Unit& unit : Units()) {
        for (const Register* reg = unit.registers; reg != unit.registers + unit.register_count; ++reg) {
            if (reg->holds_address) {
                holding.insert(std::string(unit.name) + "." + std::string(reg->name));
            }
        }
    }
    EXPECT_EQ(holding, (std::set<std::string>{"EPOCHCTRL.ADDR", "STRENG.ADDR", "STRENG.LIMITADDR"}));
}

// Walks every instance, register and element of the table. Each word must be unique, survive a
// round trip through its name and its ids, and reach every one of its fields by name.
TEST(ZunoRegmap, EveryRegisterWordRoundTrips)
{
    std::set<std::pair<unsigned, unsigned>> seen;
    for (const Unit& unit : Units()) {
        for (unsigned i = 0; i < unit.instances; ++i) {
            for (const Register* reg = unit.registers; reg != unit.registers + unit.register_count; ++reg) {
                for (unsigned e = 0; e < reg->count; ++e) {
                    RegisterRef ref{&unit, i, reg, e};
                    std::string name = ref.Name();
                    SCOPED_TRACE(name);
                    // insert().second is false when an earlier register already took this (page,
                    // word), which means two words collide.
                    ASSERT_TRUE(seen.insert({ref.IpId(), ref.RegId()}).second);
                    std::optional<RegisterRef> by_name = FindRegister(name);
                    ASSERT_TRUE(by_name.has_value());
                    EXPECT_EQ(by_name->IpId(), ref.IpId());
                    EXPECT_EQ(by_name->RegId(), ref.RegId());
                    std::optional<RegisterRef> by_ids = FindRegister(ref.IpId(), ref.RegId());
                    ASSERT_TRUE(by_ids.has_value());
                    EXPECT_EQ(by_ids->Name(), name);
                    for (const Field* f = reg->fields; f != reg->fields + reg->field_count; ++f) {
                        std::optional<FieldRef> field = FindField(name + "." + std::string(f->name));
                        ASSERT_TRUE(field.has_value());
                        // Comparing pointers shows that FindField returns the table's own Field
                        // entry.
                        EXPECT_EQ(field->field, f);
                    }
                }
            }
        }
    }
    // The lower bound keeps a near-empty table from passing the walk.
    EXPECT_GT(seen.size(), 5000u);
}

}  // namespace
}  // namespace ZunoRegmap
