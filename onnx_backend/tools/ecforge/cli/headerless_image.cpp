// Header-less images: refused where the header's relocation table would be lost.
#include "headerless_image.h"

#include "binary_file.h"
#include "error_core.h"

namespace EcforgeCli {

std::vector<uint8_t> HeaderlessImage(EpochController::Binary const& binary, std::string const& input_name)
{
    if (!binary.GetRelocTable().empty()) {
        // Without its table the image would run with values relative to symbols nobody patches.
        std::string symbols;
        for (auto const& [symbol, offsets] : binary.GetRelocTable()) {
            symbols += (symbols.empty() ? "" : ", ") + symbol;
        }
        throw BaseError("--no-header would drop the relocation table of '" + input_name +
                        "', which only the file header carries: the values relative to " + symbols +
                        " would not be relocated");
    }
    return binary.GetBinaryFile(true).GetBytes();
}

}  // namespace EcforgeCli
