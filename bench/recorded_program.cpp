// Programs shaped like the recorder's blobs, and a scratch directory, shared by the benchmarks.
#include "recorded_program.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

namespace Bench {

namespace {

using namespace EpochController;

// Relocation identifiers of the pools a recorded blob refers to.
char const* const kPools[] = {"SRAM_NET", "SRAM_INF", "mpool_2", "mpool_10"};

// Covers bits 0 to 31.
LsbMsb const kFullRegister(0, 31);

// Accesses of one epoch between its label and its end comment.
constexpr std::size_t kAccessesPerEpoch = 300;

// Adds exactly `count` instructions in runs of 1 to 60 on one unit `ip` (0 to 31), starting at a
// register between 1 and 900.
void AddEpochAccesses(Program& program, std::mt19937& rng, std::size_t count)
{
    std::size_t added = 0;
    while (added < count) {
        uint8_t const ip = static_cast<uint8_t>(rng() % 32);
        std::size_t const run = 1 + rng() % 60;
        uint16_t reg = static_cast<uint16_t>(1 + rng() % 900);
        for (std::size_t k = 0; k < run && added < count; ++k, ++added) {
            unsigned const pick = rng() % 100;
            // Per instruction: 2% comment, 2% poll, 3% field write, 13% pool-relocated write, 25%
            // writes to register 7, 55% plain full write.
            if (pick < 2) {
                program.Emplace<InstrDebugInfo>(
                    "Block ECFORGE optimizations to move reg writes pass this point");
            } else if (pick < 4) {
                program.Emplace<InstrPoll>(ip, reg, LsbMsb(0, 0), RelocValue(1), 100);
            } else if (pick < 7) {
                // Keeps the register number below 32.
                program.Emplace<InstrWriteField>(ip, static_cast<uint8_t>(reg % 32), 4, 4, 9);
            } else if (pick < 20) {
                program.Emplace<InstrWrite>(
                    ip, reg, kFullRegister,
                    RelocValue(static_cast<uint32_t>(rng() % 0x100000), kPools[rng() % 4]));
            } else if (pick < 45) {
                // Coefficient and table loads write one data register over and over.
                program.Emplace<InstrWrite>(ip, 7, kFullRegister, RelocValue(rng()));
            } else {
                program.Emplace<InstrWrite>(ip, reg, kFullRegister, RelocValue(rng()));
            }
            // Steps 1 to 3 registers on and wraps into 1..1000; for example, 998 with a step of 3
            // gives 1 + (1001 % 1000) = 2.
            reg = static_cast<uint16_t>(1 + (reg + 1 + rng() % 3) % 1000);
        }
    }
}

}  // namespace

Program MakeRecordedProgram(std::size_t size)
{
    // A fixed seed gives the same program for the same size on every run.
    std::mt19937 rng(20261211);
    Program program;
    program.Emplace<InstrDebugInfo>("Start Blob '_ec_blob_1'");
    // Counts the start comment.
    std::size_t added = 1;
    uint32_t epoch = 1;
    while (added < size) {
        // The last epoch gets only what remains, for example 9 accesses when 9 entries are left.
        std::size_t const accesses = std::min(kAccessesPerEpoch, size - added);
        program.Emplace<InstrDebugInfo>("Start Epoch " + std::to_string(epoch));
        program.Emplace<InstrLabel>(epoch);
        AddEpochAccesses(program, rng, accesses);
        program.Emplace<InstrDebugInfo>("End Epoch " + std::to_string(epoch));
        // Adds three entries per epoch (start comment, label, end comment), so the total can pass
        // `size`: size 10 ends with 13 counted, plus the two entries after the loop. A size of 1
        // or less gives only those three.
        added += accesses + 3;
        ++epoch;
    }
    program.Emplace<InstrIRQ>(0);
    program.Emplace<InstrDebugInfo>("End Blob '_ec_blob_1'");
    return program;
}

// Runs the three passes in this order on a freshly recorded program.
Program MakeFinishedProgram(std::size_t size)
{
    Program program = MakeRecordedProgram(size);
    program.FixUp();
    program.Optimize();
    program.RemoveDebugInfo();
    return program;
}

ScratchDir::ScratchDir()
{
    // `mkdtemp` replaces the trailing XXXXXX in place, so it needs the writable buffer of
    // `pattern`.
    std::string pattern = (std::filesystem::temp_directory_path() / "zuno_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch directory from " + pattern);
    }
    // Set only on success; a throw leaves no object, so no removal follows.
    path = pattern;
}

ScratchDir::~ScratchDir()
{
    // The error_code overload keeps the destructor from throwing; failed removal is ignored.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::size_t FileSize(std::string const& file_name)
{
    // Throws a filesystem error if the file is missing.
    return static_cast<std::size_t>(std::filesystem::file_size(file_name));
}

}  // namespace Bench
