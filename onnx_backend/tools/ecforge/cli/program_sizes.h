// What the EC programs of a blob header or of EC binaries take on the device: flash for their constant
// images, RAM for the runtime objects a header declares (copies, previous bases, relocation-table
// pointers, with the padding the Cortex-M55 build places between them), and their words, epochs and
// relocations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "blob_header_reader.h"

namespace EcforgeCli {

// The words of one epoch: from its label up to the next label or the end of the program.
struct EpochSize {
    uint32_t epoch = 0;       // the label operand, the epoch number the recorder gave it
    uint32_t first_word = 0;  // word offset of its label
    uint32_t words = 0;
};

struct RelocationSize {
    std::string symbol;
    unsigned index = 0;       // position in the relocation table
    uint64_t words = 0;       // program words it relocates
    std::string base_symbol;  // the pool symbol of a blob header, else empty
    // When a blob header applies it; a binary on its own does not say.
    std::optional<EpochController::RelocationKind> kind;
};

struct ProgramSize {
    std::string file;  // the input it was read from
    std::string blob;  // its name in a C source; empty for a binary or assembly input
    bool relocatable = false;
    uint64_t flash_bytes = 0;          // the constant array holding the image, whole 64-bit elements
    uint64_t runtime_copy_bytes = 0;   // the runtime array a relocatable program is copied into
    uint64_t previous_base_bytes = 0;  // the previous bases of per-inference relocations
    uint64_t table_pointer_bytes = 0;  // the static pointer into the image's relocation table
    uint64_t padding_bytes = 0;        // to the 8-byte alignment of the runtime copy beside them
    uint32_t words = 0;
    std::vector<EpochSize> epochs;            // in program order; words before the first label belong to none
    std::vector<RelocationSize> relocations;  // in table order

    uint64_t RamBytes() const
    {
        return runtime_copy_bytes + previous_base_bytes + table_pointer_bytes + padding_bytes;
    }
};

// Relocation symbols by when they are applied; `unclassified` counts those of inputs that do not say.
struct RelocationCounts {
    uint64_t all = 0;
    uint64_t per_inference = 0;
    uint64_t network_init = 0;
    uint64_t not_applied = 0;
    uint64_t unclassified = 0;
};

RelocationCounts CountRelocations(ProgramSize const& size);

// The sums over several programs.
struct SizeTotals {
    uint64_t flash_bytes = 0;
    uint64_t runtime_copy_bytes = 0;
    uint64_t previous_base_bytes = 0;
    uint64_t table_pointer_bytes = 0;
    uint64_t padding_bytes = 0;
    uint64_t words = 0;
    uint64_t epochs = 0;
    RelocationCounts relocations;

    uint64_t RamBytes() const
    {
        return runtime_copy_bytes + previous_base_bytes + table_pointer_bytes + padding_bytes;
    }
};

SizeTotals TotalOf(std::vector<ProgramSize> const& sizes);
// The figures of one program in the same form.
SizeTotals TotalOf(ProgramSize const& size);

// Returns the name of each program in a report: its blob, or when the programs come from several
// inputs, the input with the blob in brackets.
std::vector<std::string> ProgramNames(std::vector<ProgramSize> const& sizes);

// Returns the programs of the input `path` ("-": the standard input): each blob of a C source (only
// `blob` when given), else the one program of a binary or assembly input. Throws a BaseError naming
// the input for what it cannot read.
std::vector<ProgramSize> SizesOf(std::string const& path, std::string const& blob);

// Returns the name of `kind` as the JSON document and the HTML page give it.
std::string KindName(std::optional<EpochController::RelocationKind> kind);

}  // namespace EcforgeCli
