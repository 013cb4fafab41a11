// Relocations of a blob: the header's defines, else its image's own table.
#include "blob_relocations.h"

#include "input.h"

namespace EcforgeCli {

std::vector<ListedRelocation> ListedRelocations(EpochController::Blob const& blob, std::string const& name)
{
    std::vector<ListedRelocation> listed;
    for (EpochController::BlobRelocation const& relocation : blob.relocations) {
        listed.push_back({relocation.symbol, relocation.index, relocation.base_symbol, relocation.kind});
    }
    if (!listed.empty()) {
        return listed;
    }
    // No defines: the image itself tells its symbols, when it carries a file header with a table.
    Input image = Input::OfBlob(name + "(" + blob.name + ")", blob.image);
    unsigned index = 0;
    for (auto const& entry : image.GetBinary().GetRelocTable()) {
        listed.push_back({entry.first, index++, "", std::nullopt});
    }
    return listed;
}

}  // namespace EcforgeCli
