// Runs the golden blob header of the test network as device code: copies, relocations and cache calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cache_recorder.h"
#include "ec.h"
#include "generated_header_unit.h"

namespace {

// One relocated program word expected in a runtime copy, with the pool whose base address is added
// to it.
struct Reloc {
    // Counted from the first program word, so the entry sits at section[2 + word], after the magic
    // and the word count.
    unsigned word;     // index among the program words
    char const* pool;  // relocation symbol
    // True for words the inference init re-relocates on every call; false for words relocated once
    // by the network init.
    bool per_inference;
};

// Expected runtime state of one blob that has relocations, keyed by the epoch testnet_blob selects
// it with.
struct RelocatableBlob {
    unsigned first_epoch;
    // Compared with blob.runtime_elements; the cache-call sizes below (72, 32, 24) are eight times
    // these values (9, 4, 3).
    unsigned runtime_elements;
    std::vector<Reloc> relocs;
};

// Relocated words of the test network, as its listings place them.
std::vector<RelocatableBlob> const kBlobs = {
    {6, 9, {{2, "SRAM_INF", true}, {3, "ACT_INF", true}, {5, "SRAM_NET", false}, {6, "SRAM_INF", true}}},
    {9, 4, {{2, "SPAN_A", false}, {3, "SRAM_NET", false}}},
    {12, 3, {{2, "SRAM_NET", false}}},
};

// The program section (magic, word count, words) of a constant image, with or without file header.
std::vector<uint32_t> ProgramSection(uint64_t const* image)
{
    auto const* fields = reinterpret_cast<uint32_t const*>(image);
    // An image that starts with the file magic keeps its program section at a byte offset, turned
    // into a 32-bit field index here; a bare program image starts at field 0.
    std::size_t const start = fields[EC_FILE_MAGIC_IDX] == ECFORGE_BINARY_MAGIC
                                  ? fields[EC_FILE_PROGRAM_OFFSET_IDX] / EC_FILE_ENTRY_SIZE
                                  : 0;
    // The copy spans the header fields before the words plus the word count read from the image
    // itself, so the caller gets magic, count and every word.
    return std::vector<uint32_t>(fields + start,
                                 fields + start + EC_PROGRAM_WORDS_IDX + fields[start + EC_PROGRAM_SIZE_IDX]);
}

// Reads as many 32-bit words from the runtime copy as the program section has; the caller must
// pass the section's size, since the copy carries no length here.
std::vector<uint32_t> RuntimeSection(TestnetBlob const& blob, std::size_t words)
{
    auto const* fields = reinterpret_cast<uint32_t const*>(blob.runtime);
    return std::vector<uint32_t>(fields, fields + words);
}

// The program section with the given relocations applied against the pools' base addresses.
std::vector<uint32_t> Relocated(std::vector<uint32_t> section, std::vector<Reloc> const& relocs,
                                bool with_inference)
{
    for (Reloc const& reloc : relocs) {
        // Without inference, per-inference words keep their image value: for blob 6 only word 5
        // gets the SRAM_NET base, while words 2, 3 and 6 stay as in the image.
        if (!reloc.per_inference || with_inference) {
            // Truncated to 32 bits, so a pool base above 4 GiB would wrap exactly as a 32-bit
            // program word does.
            section[2 + reloc.word] += static_cast<uint32_t>(testnet_pool_base(reloc.pool));
        }
    }
    return section;
}

void ExpectCacheCalls(std::vector<CacheRecorderCall> const& expected)
{
    // ASSERT rather than EXPECT: a short list must end the check before cache_recorder_call is
    // indexed past the recorded calls.
    ASSERT_EQ(cache_recorder_count(), expected.size());
    for (unsigned k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        CacheRecorderCall const* call = cache_recorder_call(k);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->op, expected[k].op);
        EXPECT_EQ(call->addr, expected[k].addr);
        EXPECT_EQ(call->size, expected[k].size);
    }
}

uintptr_t RuntimeAddress(unsigned first_epoch)
{
    return reinterpret_cast<uintptr_t>(testnet_blob(first_epoch).runtime);
}

// Blobs of epochs 1 and 3 have no relocations, so they get no runtime copy and their constant
// image already begins with the program magic.
TEST(GeneratedHeader, BlobsWithoutRelocationsAreReadyProgramImages)
{
    for (unsigned first_epoch : {1u, 3u}) {
        SCOPED_TRACE(first_epoch);
        TestnetBlob const blob = testnet_blob(first_epoch);
        ASSERT_NE(blob.image, nullptr);
        EXPECT_EQ(blob.runtime, nullptr);
        EXPECT_EQ(ProgramSection(blob.image)[0], ECFORGE_PROGRAM_MAGIC);
    }
}

// One test: the network init function must run only once per process.
TEST(GeneratedHeader, InitFunctionsCopyAndRelocateTheRelocatableBlobs)
{
    // Cleared first, so the later count holds only the calls made by testnet_network_init.
    cache_recorder_reset();
    ASSERT_TRUE(testnet_network_init());
    for (RelocatableBlob const& expected : kBlobs) {
        SCOPED_TRACE(expected.first_epoch);
        TestnetBlob const blob = testnet_blob(expected.first_epoch);
        EXPECT_EQ(blob.runtime_elements, expected.runtime_elements);
        std::vector<uint32_t> const image = ProgramSection(blob.image);
        // After network init only the network relocations are applied; per-inference words still
        // match the image.
        EXPECT_EQ(RuntimeSection(blob, image.size()), Relocated(image, expected.relocs, false));
    }
    // All NPU clean-invalidates come first and then all MCU cleans, each group in blob order.
    ExpectCacheCalls({{CACHE_OP_NPU_CLEAN_INVALIDATE, RuntimeAddress(6), 72},
                      {CACHE_OP_NPU_CLEAN_INVALIDATE, RuntimeAddress(9), 32},
                      {CACHE_OP_NPU_CLEAN_INVALIDATE, RuntimeAddress(12), 24},
                      {CACHE_OP_MCU_CLEAN, RuntimeAddress(6), 72},
                      {CACHE_OP_MCU_CLEAN, RuntimeAddress(9), 32},
                      {CACHE_OP_MCU_CLEAN, RuntimeAddress(12), 24}});

    // Run twice: each inference init must rebuild per-inference words from the image, so a second
    // run that added the bases again on top of the first result would fail.
    for (int inference = 0; inference < 2; ++inference) {
        SCOPED_TRACE(inference);
        cache_recorder_reset();
        ASSERT_TRUE(testnet_inference_init());
        for (RelocatableBlob const& expected : kBlobs) {
            SCOPED_TRACE(expected.first_epoch);
            TestnetBlob const blob = testnet_blob(expected.first_epoch);
            std::vector<uint32_t> const image = ProgramSection(blob.image);
            EXPECT_EQ(RuntimeSection(blob, image.size()), Relocated(image, expected.relocs, true));
        }
        // Only blob 6 has per-inference relocations, so it is the only copy the inference init
        // rewrites and flushes.
        ExpectCacheCalls({{CACHE_OP_NPU_CLEAN_INVALIDATE, RuntimeAddress(6), 72},
                          {CACHE_OP_MCU_CLEAN, RuntimeAddress(6), 72}});
    }
}

}  // namespace
