// Tests of the register-space binding: unit and register ids, whole and relocatable writes, epoch-end waits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ll_zuno.h"
#include "test_recorder.h"

namespace {

using TestRecorder::Asm;
using TestRecorder::Text;

// The tests read what the recorder captured through Text() and Lines().
class BindingTest : public RecorderTest {};

TEST_F(BindingTest, SpaceIsAllocatedOnceAndZeroFilled)
{
    // Reading the base before a second initialize_ec_zuno_base shows that call keeps the same
    // space.
    uintptr_t base = get_ec_zuno_base();
    ASSERT_NE(base, 0u);
    initialize_ec_zuno_base();
    EXPECT_EQ(get_ec_zuno_base(), base);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(base);
    for (uint32_t i = 0; i < ZUNO_REGSPACE_SIZE; ++i) {
        ASSERT_EQ(bytes[i], 0u) << "byte " << i;
    }
}

TEST_F(BindingTest, IdsOfAddresses)
{
    struct Row {
        uint32_t offset;  // from the base
        uint32_t ip_id;
        uint32_t reg_id;
    };
    // The rows fit an IP id equal to the 32-bit offset shifted right by 12 and kept to 16 bits.
    // They fit a register id equal to the in-page byte offset divided by 4. So 0x8008 gives IP 8
    // and register 2, and 0x1FFFC gives IP 31 and 0xFFC / 4 = 1023.
    const Row rows[] = {
        {0x5000 + 3 * 0x1000 + 8, 8, 2},  // ADDR of stream engine 3
        {0x1E008, 30, 2},
        {0x0, 0, 0},
        {0x10, 0, 4},
        {0x1FFFC, 31, 1023},
        {0x25000, 37, 0},          // past the space: no range test
        {0xFFFFF000u, 0xFFFF, 0},  // below the base: page index cut to 16 bits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        uintptr_t address = get_ec_zuno_base() + row.offset;
        EXPECT_EQ(ec_trace_get_IP_id(address), row.ip_id);
        EXPECT_EQ(ec_trace_get_REG_id(row.offset), row.reg_id);
    }
}

TEST_F(BindingTest, RegisterIdMasksPageBits)
{
    EXPECT_EQ(ec_trace_get_REG_id(16), 4u);
    EXPECT_EQ(ec_trace_get_REG_id(0x1000), 0u);
    EXPECT_EQ(ec_trace_get_REG_id(0x1FFF), 1023u);
}

TEST_F(BindingTest, IdsUseTheLowWordOfTheAddress)
{
    uintptr_t address = get_ec_zuno_base() + 0x7004;
    // On a 64-bit host this bit lies far above the low word; the id still reads 7, the page of
    // 0x7004.
    uintptr_t high_bits = (uintptr_t)1 << (sizeof(uintptr_t) * 8 - 1);
    EXPECT_EQ(ec_trace_get_IP_id(address | high_bits), 7u);
}

TEST_F(BindingTest, WholeWrite)
{
    ec_trace_write(get_ec_zuno_base() + 0x5000 + 3 * 0x1000 + 8, 0x10);
    ec_trace_write(get_ec_zuno_base() + 0x1E008, 0xFFFFFFFFu);
    EXPECT_EQ(Text(), Asm({"write 8 2 0x10", "write 30 2 0xffffffff"}));
}

TEST_F(BindingTest, WritesDoNotTouchTheSpace)
{
    ec_trace_write(get_ec_zuno_base() + 0x5008, 0x12345678);
    uint32_t word;
    // Writes are only recorded, so the word read back stays the zero the space started with.
    std::memcpy(&word, reinterpret_cast<const void*>(get_ec_zuno_base() + 0x5008), sizeof word);
    EXPECT_EQ(word, 0u);
}

// pool_twin shares pool_a's address so a test can show which row wins. pool_abs carries 1 in its
// fourth field and is written as a plain number. The all-null row ends the table.
const mpool_reloc_info_t kPools[] = {
    {"pool_a", "_mem_pool_pool_a_net", 0x34080000u, 0, 0},
    {"pool_abs", "_mem_pool_pool_abs_net", 0x90000000u, 1, 0},
    {"pool_twin", "_mem_pool_pool_twin_net", 0x34080000u, 0, 1},
    {nullptr, nullptr, 0, 0, 0},
};

TEST_F(BindingTest, RelocatableWriteByPool)
{
    TestRecorder::SetPoolTable(kPools);
    uintptr_t addr_reg = get_ec_zuno_base() + 0x5000 + 3 * 0x1000 + 8;
    ec_trace_write_reloc(addr_reg, 0x34080000u, 0x40);         // the earlier of two rows at one address
    ec_trace_write_reloc(addr_reg, 0x90000000u, 0x100);        // absolute pool: plain sum
    ec_trace_write_reloc(addr_reg, 0x90000000u, 0x70000010u);  // the sum wraps at 2^32
    EXPECT_EQ(Text(), Asm({"write 8 2 pool_a(0x40)", "write 8 2 0x90000100", "write 8 2 0x10"}));
}

TEST_F(BindingTest, RelocatableWriteOutsideEveryPoolStops)
{
    TestRecorder::SetPoolTable(kPools);
    // EXPECT_DEATH runs the call in a child process; an address that no row matches must end it
    // with a message naming that address.
    EXPECT_DEATH(ec_trace_write_reloc(get_ec_zuno_base() + 0x5008, 0x12340000u, 0),
                 "no memory pool at 0x12340000");
}

TEST_F(BindingTest, EpochEndWaitPollsEveryMaskedEngine)
{
    struct Row {
        uint32_t mask;
        std::string expected;
    };
    // Bit i of the mask polls IP 5 + i at register 0 with the same remaining fields; 258 sets bits
    // 1 and 8, so IPs 6 and 13 appear, lowest first.
    const Row rows[] = {
        {0, ""},
        {258, Asm({"poll 6 0 [31] 0x0 100", "poll 13 0 [31] 0x0 100"})},
        {1, Asm({"poll 5 0 [31] 0x0 100"})},
        {1u << 10, Asm({"poll 15 0 [31] 0x0 100"})},  // past the engines: no complaint
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        // Reset drops the previous row's lines so each expectation covers one call.
        TestRecorder::Reset();
        ec_trace_wait_epoch_end(row.mask);
        EXPECT_EQ(Text(), row.expected);
    }
}

TEST_F(BindingTest, EpochEndWaitOverAllBitsIsAscending)
{
    ec_trace_wait_epoch_end(0xFFFFFFFFu);
    std::vector<std::string> lines = TestRecorder::Lines();
    ASSERT_EQ(lines.size(), 32u);
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(lines[i], "poll " + std::to_string(5 + i) + " 0 [31] 0x0 100");
    }
}

}  // namespace
