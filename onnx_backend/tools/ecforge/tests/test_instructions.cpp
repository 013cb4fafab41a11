// Tests of the EC instruction model: mnemonic lookup, constructor limits, Copy and IsEqual.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "assembler_test_util.h"
#include "instruction_cast.h"
#include "instructions.h"
#include "strkit.h"

namespace EpochController {
namespace {

using test::FatalReport;

// Builds count relocatable values numbered 0 to count-1, none with a relocation name; for count 3
// the values are 0, 1 and 2. The caller passes the raw pointers on to an instruction constructor.
std::vector<RelocValue const*> Values(std::size_t count)
{
    std::vector<RelocValue const*> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(new RelocValue(static_cast<uint32_t>(i)));
    }
    return values;
}

// Lookup by mnemonic ignores case, so WriteField, BURSTWRITE and Restart all match, while the
// reverse lookup gives the lowercase form. Unknown text, the empty string and a trailing space all
// give OP_NONE.
TEST(InstrOpcodes, MnemonicLookupBothWays)
{
    struct Row {
        std::string name;
        InstrBase::Opcode opcode;
    };
    std::vector<Row> const rows = {
        {"write", InstrBase::OP_WRITE},
        {"WriteField", InstrBase::OP_WRITEFIELD},
        {"BURSTWRITE", InstrBase::OP_BURSTWRITE},
        {"burstwriteinc", InstrBase::OP_BURSTWRITEINC},
        {"poll", InstrBase::OP_POLL},
        {"load", InstrBase::OP_LOAD},
        {"loadclr", InstrBase::OP_LOADCLR},
        {"mod", InstrBase::OP_MOD},
        {"modclr", InstrBase::OP_MODCLR},
        {"store", InstrBase::OP_STORE},
        {"wfi", InstrBase::OP_WFI},
        {"wft", InstrBase::OP_WFT},
        {"irq", InstrBase::OP_IRQ},
        {"irqna", InstrBase::OP_IRQNA},
        {"label", InstrBase::OP_LABEL},
        {"Restart", InstrBase::OP_RESTART},
        {"stop", InstrBase::OP_STOP},
        {"nop", InstrBase::OP_NONE},
        {"", InstrBase::OP_NONE},
        {"write ", InstrBase::OP_NONE},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(InstrBase::MnemonicToOpcode(row.name), row.opcode);
        // Only known opcodes make the round trip; OP_NONE has no mnemonic to compare.
        if (row.opcode != InstrBase::OP_NONE) {
            EXPECT_EQ(InstrBase::OpcodeToMnemonic(row.opcode), StringUtils::ToLower(row.name));
        }
    }
    // OP_NONE compares equal to -1.
    EXPECT_EQ(InstrBase::MnemonicToOpcode("nop"), -1);
    // Codes between and past the defined opcodes, and -1, have no mnemonic and give an empty
    // string rather than stopping the test.
    for (int code : {14, 20, 28, 32, 999, -1}) {
        EXPECT_EQ(InstrBase::OpcodeToMnemonic(static_cast<InstrBase::Opcode>(code)), "") << code;
    }
}

// Each class reports its own opcode and its size in words. burstwrite with 3 values is 4 words and
// burstwriteinc with none is 1, so a burst is one word plus one per value. write, mod and wft take
// 2 words, poll takes 3, and debug info takes none.
TEST(InstrModel, OpcodesAndSizes)
{
    struct Row {
        std::function<InstrBase*()> make;
        InstrBase::Opcode opcode;
        uint16_t size;
    };
    std::vector<Row> const rows = {
        {[] { return new InstrWrite(3, 12, nullptr, new RelocValue(1)); }, InstrBase::OP_WRITE, 2},
        {[] { return new InstrWriteField(0, 4, 3, 1, 1); }, InstrBase::OP_WRITEFIELD, 1},
        {[] { return new InstrBurstWrite(2, 8, Values(3)); }, InstrBase::OP_BURSTWRITE, 4},
        {[] { return new InstrBurstWriteInc(2, 8, Values(0)); }, InstrBase::OP_BURSTWRITEINC, 1},
        {[] { return new InstrPoll(5, 0, nullptr, new RelocValue(0), 100); }, InstrBase::OP_POLL, 3},
        {[] { return new InstrLoad(1, 2, nullptr); }, InstrBase::OP_LOAD, 1},
        {[] { return new InstrLoadClr(1, 2, nullptr); }, InstrBase::OP_LOADCLR, 1},
        {[] { return new InstrMod(nullptr, new RelocValue(5)); }, InstrBase::OP_MOD, 2},
        {[] { return new InstrModClr(nullptr, new RelocValue(5)); }, InstrBase::OP_MODCLR, 2},
        {[] { return new InstrStore(1, 2, nullptr); }, InstrBase::OP_STORE, 1},
        {[] { return new InstrWFI(2, 1000); }, InstrBase::OP_WFI, 1},
        {[] { return new InstrWFT(1, 5, 3); }, InstrBase::OP_WFT, 2},
        {[] { return new InstrIRQ(0); }, InstrBase::OP_IRQ, 1},
        {[] { return new InstrIRQNA(1); }, InstrBase::OP_IRQNA, 1},
        {[] { return new InstrLabel(7); }, InstrBase::OP_LABEL, 1},
        {[] { return new InstrRestart(2); }, InstrBase::OP_RESTART, 1},
        {[] { return new InstrStop(0); }, InstrBase::OP_STOP, 1},
        {[] { return new InstrDebugInfo("text"); }, InstrBase::OP_DEBUG_INFO, 0},
    };
    for (Row const& row : rows) {
        std::unique_ptr<InstrBase> const instr(row.make());
        // The assembly text of the instruction names the failing row.
        SCOPED_TRACE(instr->ToAsm());
        EXPECT_EQ(instr->GetOpcode(), row.opcode);
        EXPECT_EQ(instr->GetSize(), row.size);
        // Every class copies into an equal, independent object of the same class.
        std::unique_ptr<InstrBase> const copy(instr->Copy());
        EXPECT_NE(copy.get(), instr.get());
        EXPECT_EQ(typeid(*copy), typeid(*instr));
        EXPECT_TRUE(copy->IsEqual(instr.get()));
        EXPECT_TRUE(instr->IsEqual(copy.get()));
        // IsEqual with a null pointer gives false rather than failing.
        EXPECT_FALSE(instr->IsEqual(nullptr));
    }
}

// A null bit range stands for bits 0 to 31. Copy duplicates both the range and the values, so the
// copy's accessors return different objects with the same contents, including the relocation name.
TEST(InstrModel, NullRangeIsWholeRegisterAndCopiesAreDeep)
{
    InstrWrite const write(3, 12, nullptr, new RelocValue(0x10, "pool"));
    EXPECT_EQ(write.GetLsbMsb().GetLsb(), 0);
    EXPECT_EQ(write.GetLsbMsb().GetMsb(), 31);
    std::unique_ptr<InstrWrite> const copy(write.Copy());
    EXPECT_NE(&copy->GetLsbMsb(), &write.GetLsbMsb());
    EXPECT_NE(&copy->GetValue(), &write.GetValue());
    EXPECT_TRUE(copy->GetLsbMsb().IsEqual(write.GetLsbMsb()));
    EXPECT_EQ(copy->GetValue().GetRelocId(), "pool");

    InstrMod const mod(nullptr, new RelocValue(1));
    // mod with a null range also spans the whole register.
    EXPECT_TRUE(mod.GetLsbMsb().IsFullRegister());

    InstrBurstWrite const burst(2, 8, {new RelocValue(1, "a"), new RelocValue(2)});
    std::unique_ptr<InstrBurstWrite> const burst_copy(burst.Copy());
    ASSERT_EQ(burst_copy->GetValues().size(), 2u);
    // Each value of a burst is copied as well and keeps its relocation name.
    EXPECT_NE(&burst_copy->GetValues()[0], &burst.GetValues()[0]);
    EXPECT_EQ(burst_copy->GetValues()[0].GetRelocId(), "a");
}

// These are the largest accepted arguments. A burst of kMaxValues values at unit 63 and register
// 1023 is 2048 words, so by the one-plus-one-per-value rule kMaxValues is 2047; 2048 values are
// fatal below.
TEST(InstrModel, LimitsThatAreAccepted)
{
    InstrBurstWrite const full(63, 1023, Values(InstrBurstWrite::kMaxValues));
    EXPECT_EQ(full.GetSize(), 2048);
    InstrWriteField const field(0, 31, 31, 8, 255);
    EXPECT_EQ(field.GetWidth(), 8);
    InstrWriteField const wide_unit(200, 0, 0, 1, 0);  // the unit is limited only when encoded
    EXPECT_EQ(wide_unit.GetIpId(), 200);
    // 15 is the largest irq id below 1 << 4, and 0x7FFFFF the largest timeout below 1 << 23,
    // matching the fatal limits further down.
    InstrWFI const wfi(15, 0x7FFFFF);
    EXPECT_EQ(wfi.GetTimeout(), 0x7FFFFFu);
    InstrWFT const wft(15, 0x7FFFFF, 0xFFFFFFFF);
    EXPECT_EQ(wft.GetEvents(), 0xFFFFFFFFu);
    LsbMsb const bit(5, 5);
    EXPECT_EQ(bit.GetMsb(), 5);
    // Labels take 27 bits, so (1 << 27) - 1 = 134217727 is the highest accepted.
    InstrStop const stop((1u << 27) - 1);
    EXPECT_EQ(stop.GetLabel(), (1u << 27) - 1);
    // The poll interval accepts the full 32-bit range.
    InstrPoll const poll(0, 0, nullptr, new RelocValue(0), 0xFFFFFFFF);
    EXPECT_EQ(poll.GetIntervalCycles(), 0xFFFFFFFFu);
}

// Each row breaks one constructor limit, and the process must die with a fatal report naming the
// failed condition, matched through FatalReport. The burstwrite row dies at 2048 values, while the
// burstwriteinc row needs 2049 values to trip its own check.
TEST(InstrModelDeathTest, ConstructorLimitsAreFatal)
{
    struct Row {
        std::function<void()> build;
        std::string expression;
    };
    std::vector<Row> const rows = {
        {[] { InstrBurstWrite(0, 0, Values(2048)); }, "values.size() >= (1 << 11)"},
        {[] { InstrBurstWriteInc(0, 0, Values(2049)); }, "size > 2049"},
        {[] { InstrWrite(64, 0, nullptr, new RelocValue(0)); }, "ip_id >= (1 << 6)"},
        {[] { InstrLoad(0, 1024, nullptr); }, "reg_id >= (1 << 10)"},
        {[] { InstrWriteField(0, 32, 0, 1, 0); }, "reg_id >= (1 << 5)"},
        {[] { InstrWriteField(0, 0, 32, 1, 0); }, "lsb >= (1 << 5)"},
        {[] { InstrWriteField(0, 0, 0, 0, 0); }, "width == 0"},
        {[] { InstrWriteField(0, 0, 0, 9, 0); }, "width > (1 << 3)"},
        {[] { InstrWFI(16, 0); }, "irq_id >= (1 << 4)"},
        {[] { InstrWFI(0, 0x800000); }, "timeout >= (1 << 23)"},
        {[] { InstrWFT(16, 0, 0); }, "trigger_id >= (1 << 4)"},
        {[] { InstrWFT(0, 0x800000, 0); }, "timeout >= (1 << 23)"},
        {[] { InstrLabel(1u << 27); }, "label >= (1 << 27)"},
        {[] { LsbMsb(6, 5); }, "msb < lsb"},
        {[] { LsbMsb(32, 33); }, "lsb >= (1 << 5)"},
        {[] { LsbMsb(0, 32); }, "msb >= (1 << 5)"},
        {[] { InstrWrite(0, 0, nullptr, nullptr); }, "value == nullptr"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.expression);
        // EXPECT_DEATH runs build in a child process, so the objects a row builds exist only in
        // that child.
        EXPECT_DEATH(row.build(), FatalReport(row.expression));
    }
}

// InstrCast returns the same object when the opcode belongs to the target class. burstwriteinc
// casts to both InstrBurstWrite and InstrReadWrite, and label casts to InstrGenLabel.
TEST(InstrCast, FollowsTheClassOfEachOpcode)
{
    InstrBurstWriteInc const burst(2, 8, Values(2));
    EXPECT_EQ(&InstrCast<InstrBurstWrite>(burst), &burst);
    EXPECT_EQ(InstrCast<InstrReadWrite>(burst).GetRegId(), 8);
    InstrLabel const label(7);
    EXPECT_EQ(InstrCast<InstrGenLabel>(label).GetLabel(), 7u);
    InstrDebugInfo const info("a");
    EXPECT_EQ(InstrCast<InstrDebugInfo>(info).GetInfo(), "a");

    EXPECT_TRUE(IsOpcodeOf<InstrReadWriteLsbMsbValue>(InstrBase::OP_POLL));
    // The relation runs one way: OP_MODCLR counts as an InstrMod, but OP_MOD is not an
    // InstrModClr.
    EXPECT_TRUE(IsOpcodeOf<InstrMod>(InstrBase::OP_MODCLR));
    EXPECT_FALSE(IsOpcodeOf<InstrModClr>(InstrBase::OP_MOD));
    // writefield carries a unit and a register, but is no InstrReadWrite.
    EXPECT_FALSE(IsOpcodeOf<InstrReadWrite>(InstrBase::OP_WRITEFIELD));
    // Opcode 14 is unknown, so it belongs to no class, not even InstrBase.
    EXPECT_FALSE(IsOpcodeOf<InstrBase>(static_cast<InstrBase::Opcode>(14)));
}

// Casting to a class that does not include the instruction's opcode is fatal and reports the
// failed IsOpcodeOf condition. The rows cover a sibling, burstwrite to burstwriteinc, writefield
// to InstrReadWrite, and label to stop.
TEST(InstrCastDeathTest, AnotherClassIsFatal)
{
    std::string const report = FatalReport("!IsOpcodeOf<Instr>(instr.GetOpcode())");
    EXPECT_DEATH(InstrCast<InstrWrite>(InstrLoad(1, 2, nullptr)), report);
    EXPECT_DEATH(InstrCast<InstrBurstWriteInc>(InstrBurstWrite(1, 2, {})), report);
    EXPECT_DEATH(InstrCast<InstrReadWrite>(InstrWriteField(0, 4, 3, 1, 1)), report);
    EXPECT_DEATH(InstrCast<InstrStop>(InstrLabel(0)), report);
}

// IsEqual compares opcode and every field: register, relocation name, value count, bit range,
// value, interval, events, width and label. Any single difference makes it false.
TEST(InstrModel, Equality)
{
    // Each call builds a fresh one-value burst, so equality here comes from content, not identity.
    auto const burst = [](uint16_t reg_id, char const* reloc_id) {
        return std::make_unique<InstrBurstWrite>(2, reg_id,
                                                 std::vector<RelocValue const*>{new RelocValue(1, reloc_id)});
    };
    EXPECT_TRUE(burst(8, "a")->IsEqual(burst(8, "a").get()));
    EXPECT_FALSE(burst(8, "a")->IsEqual(burst(9, "a").get()));
    EXPECT_FALSE(burst(8, "a")->IsEqual(burst(8, "b").get()));
    InstrBurstWriteInc const inc(2, 8, {new RelocValue(1, "a")});
    // burstwriteinc with the same fields does not equal burstwrite.
    EXPECT_FALSE(burst(8, "a")->IsEqual(&inc));
    InstrBurstWrite const longer(2, 8, {new RelocValue(1, "a"), new RelocValue(2)});
    EXPECT_FALSE(burst(8, "a")->IsEqual(&longer));

    InstrLoad const load(1, 2, nullptr);
    InstrLoadClr const loadclr(1, 2, nullptr);
    EXPECT_FALSE(load.IsEqual(&loadclr));
    EXPECT_FALSE(load.IsEqual(nullptr));
    InstrLoad const narrow(1, 2, new LsbMsb(0, 7));
    EXPECT_FALSE(load.IsEqual(&narrow));

    InstrWrite const write(3, 12, nullptr, new RelocValue(0x10));
    InstrWrite const relocated(3, 12, nullptr, new RelocValue(0x10, "pool"));
    InstrWrite const other_value(3, 12, nullptr, new RelocValue(0x11));
    // A relocation name alone makes two writes of the same value differ.
    EXPECT_FALSE(write.IsEqual(&relocated));
    EXPECT_FALSE(write.IsEqual(&other_value));

    InstrPoll const poll(5, 0, nullptr, new RelocValue(0), 100);
    InstrPoll const slower(5, 0, nullptr, new RelocValue(0), 200);
    EXPECT_FALSE(poll.IsEqual(&slower));

    InstrMod const mod(new LsbMsb(4, 7), new RelocValue(5));
    InstrModClr const modclr(new LsbMsb(4, 7), new RelocValue(5));
    InstrMod const mod_other_range(new LsbMsb(4, 8), new RelocValue(5));
    EXPECT_FALSE(mod.IsEqual(&modclr));
    EXPECT_FALSE(mod.IsEqual(&mod_other_range));

    InstrWFT const wft(1, 5, 3);
    InstrWFT const wft_events(1, 5, 4);
    EXPECT_FALSE(wft.IsEqual(&wft_events));
    InstrWriteField const field(0, 4, 3, 1, 1);
    InstrWriteField const field_width(0, 4, 3, 2, 1);
    EXPECT_FALSE(field.IsEqual(&field_width));
    // The same label number under a different opcode is not equal.
    EXPECT_FALSE(InstrLabel(7).IsEqual(std::make_unique<InstrStop>(7).get()));
    EXPECT_FALSE(InstrLabel(7).IsEqual(std::make_unique<InstrLabel>(8).get()));

    InstrDebugInfo const info("a");
    // Debug info takes no words, and its text is compared exactly, so a trailing space makes it
    // differ.
    EXPECT_EQ(info.GetSize(), 0);
    EXPECT_TRUE(info.IsEqual(std::make_unique<InstrDebugInfo>("a").get()));
    EXPECT_FALSE(info.IsEqual(std::make_unique<InstrDebugInfo>("a ").get()));
}

}  // namespace
}  // namespace EpochController
