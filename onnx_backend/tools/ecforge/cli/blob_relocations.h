// The relocation symbols of a blob as `ecforge blobs` lists them: what the blob header defines for it,
// or, for a C array without those defines (as SaveC writes one), the relocation table of its image.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "blob_header_reader.h"

namespace EcforgeCli {

struct ListedRelocation {
    std::string symbol;
    unsigned index = 0;       // position in the image's relocation table
    std::string base_symbol;  // the pool symbol the header defines, else empty
    // When the header's init functions apply it; empty when no header says.
    std::optional<EpochController::RelocationKind> kind;
};

// Returns the relocations of `blob`, read from the input `name`, in index order. Reading the image's
// table throws a BaseError naming the blob when the image is damaged.
std::vector<ListedRelocation> ListedRelocations(EpochController::Blob const& blob, std::string const& name);

}  // namespace EcforgeCli
