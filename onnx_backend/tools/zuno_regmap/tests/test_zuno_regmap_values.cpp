// Tests of the named field values of the register map: each name the driver's headers give a field
// value is found by value in the table, and values without a name find nothing.
#include "zuno_regmap.h"

#include <gtest/gtest.h>

#include <string_view>

#include "ZUNO.h"
#include "ZUNO_units.h"

namespace ZunoRegmap {
namespace {

struct NamedValue {
    const char* field;
    uint32_t value;    // the driver header's constant
    const char* name;  // its name in the map, or null where the map names none
};

const NamedValue kNamedValues[] = {
    {"STRENG0.CTRL.DIR", ZUNO_STRENGDIR_BUS2STR, "BUS2STR"},
    {"STRENG9.CTRL.DIR", ZUNO_STRENGDIR_STR2BUS, "STR2BUS"},
    {"DECUN1.DFORMAT.CV8", ZUNO_DECUN_DFMT_DATA16, "DATA16"},
    {"DECUN0.DFORMAT.CV8", ZUNO_DECUN_DFMT_DATA8, "DATA8"},
    {"ACTIV0.CTRL.TYPE", ZUNO_ACTIV_TYPE_RELU, "RELU"},
    {"ACTIV1.CTRL.TYPE", ZUNO_ACTIV_TYPE_FUNCTION, "FUNCTION"},
    {"ARITH0.CTRL.OP", ZUNO_ARITH_OP_AX_BY_C, "AX_BY_C"},
    {"ARITH2.CTRL.OP", ZUNO_ARITH_OP_NOT_X, "NOT_X"},
    {"ARITH3.CTRL.OP", ZUNO_ARITH_OP_CLIP, "CLIP"},
    {"ARITH3.CTRL.OP", ZUNO_ARITH_OP_CLIP + 1u, nullptr},
    {"POOL0.CTRL.TYPE", ZUNO_POOL_TYPE_AVG_POOLING, "AVG_POOLING"},
    {"POOL1.CTRL.TYPE", ZUNO_POOL_TYPE_GAVG_POOLING, "GAVG_POOLING"},
    {"POOL1.CTRL.TYPE", 3u, nullptr},
    {"STRSWITCH.DSTCONVACC1_2.LINK0", ZUNO_LINK_STRENG0, "STRENG0"},
    {"STRSWITCH.DSTPOOL0.LINK0", ZUNO_LINK_POOL1, "POOL1"},
    {"STRSWITCH.DSTPOOL0.LINK0", ZUNO_LINK_RECBUF0_2 + 1u, nullptr},
    {"STRENG0.CTRL.SIZE0", 1u, nullptr},
};

TEST(ZunoRegmapValues, DriverConstantsAreNamedByValue)
{
    for (const NamedValue& k : kNamedValues) {
        SCOPED_TRACE(std::string(k.field) + " " + std::to_string(k.value));
        std::optional<FieldRef> f = FindField(k.field);
        ASSERT_TRUE(f.has_value());
        const EnumValue* found = f->field->FindValue(k.value);
        if (k.name == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->name, k.name);
            EXPECT_EQ(found->value, k.value);
        }
    }
}

TEST(ZunoRegmapValues, EveryNamedValueFitsItsField)
{
    unsigned named = 0;
    for (const Unit& unit : Units()) {
        for (const Register* reg = unit.registers; reg != unit.registers + unit.register_count; ++reg) {
            for (const Field* f = reg->fields; f != reg->fields + reg->field_count; ++f) {
                for (const EnumValue* v = f->values; v != f->values + f->value_count; ++v) {
                    EXPECT_EQ(v->value << f->lsb & ~f->Mask(), 0u) << f->name << "." << v->name;
                    EXPECT_EQ(f->FindValue(v->value), v) << f->name << "." << v->name;
                    ++named;
                }
            }
        }
    }
    EXPECT_GT(named, 0u);
}

}  // namespace
}  // namespace ZunoRegmap
