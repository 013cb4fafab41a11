// The image of an EC program without its file header (`--no-header` of asm and convert): the program
// section alone, which the device runs as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binary.h"

namespace EcforgeCli {

// Returns the image of `binary` without its file header. Throws a BaseError naming the relocation
// symbols of `input_name` when there are any, since only the header carries their table; a binary
// with debug information but no relocations keeps its header, with the library's warning.
std::vector<uint8_t> HeaderlessImage(EpochController::Binary const& binary, std::string const& input_name);

}  // namespace EcforgeCli
