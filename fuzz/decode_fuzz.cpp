// Fuzz target: decoding a whole program of arbitrary words with arbitrary relocation and debug tables.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "binary.h"
#include "error_core.h"
#include "fuzz_support.h"
#include "program.h"

namespace {

// A short text of arbitrary bytes, zero bytes included.
std::string SmallText(ZunoFuzz::ByteSource& in)
{
    std::string text;
    for (uint32_t n = in.Below(7); n > 0; --n) {
        text.push_back(static_cast<char>(in.U8()));
    }
    return text;
}

// Word offsets mostly near the program, now and then anywhere.
uint32_t Offset(ZunoFuzz::ByteSource& in)
{
    uint8_t const pick = in.U8();
    return pick == 0xFF ? in.U32() : pick % 48u;
}

// The identifier of each offset is the first, in identifier order, whose offsets hold it: what the
// index behind FindRelocId gives is what a walk through the table gives.
void CheckRelocLookups(EpochController::Binary const& binary)
{
    std::set<uint32_t> offsets;
    for (uint32_t offset = 0; offset < 48; ++offset) {
        offsets.insert(offset);
    }
    for (auto const& entry : binary.GetRelocTable()) {
        offsets.insert(entry.second.begin(), entry.second.end());
    }
    for (uint32_t const offset : offsets) {
        std::string expected;
        for (auto const& entry : binary.GetRelocTable()) {
            if (entry.second.count(offset) != 0) {
                expected = entry.first;
                break;
            }
        }
        ZUNO_FUZZ_CHECK(binary.FindRelocId(offset) == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    ZunoFuzz::ByteSource in(data, size);
    EpochController::Binary binary;
    for (uint32_t ids = in.Below(4); ids > 0; --ids) {
        std::string const id = SmallText(in);
        for (uint32_t n = in.Below(7); n > 0; --n) {
            binary.AddReloc(id, Offset(in));
        }
    }
    for (uint32_t entries = in.Below(4); entries > 0; --entries) {
        binary.AddDebugInfo(Offset(in), SmallText(in));
    }
    while (!in.Empty()) {
        binary.AddWord(in.U32());
    }

    CheckRelocLookups(binary);
    // A copy, and a table changed after a lookup, give their own identifiers.
    EpochController::Binary changed = binary;
    changed.AddReloc(std::string(1, '\0'), 0);
    CheckRelocLookups(changed);
    CheckRelocLookups(binary);

    (void)binary.ToString("");
    EpochController::Program program;
    try {
        program.FromBinary(binary);
    } catch (BaseError const& error) {
        ZUNO_FUZZ_CHECK(!error.ToString().empty());
        return 0;
    }
    (void)program.ToAsm("", true);

    // The decoded program encodes to words that decode to the same program.
    std::unique_ptr<EpochController::Binary> const encoded = program.ToBinary();
    ZUNO_FUZZ_CHECK(encoded->GetProgram().size() == binary.GetProgram().size());
    EpochController::Program again;
    again.FromBinary(*encoded);
    unsigned index = 0;
    ZUNO_FUZZ_CHECK(again.IsEqual(program, index));
    return 0;
}
