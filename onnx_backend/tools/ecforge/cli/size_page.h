// The HTML page of `ecforge size --html`: one self-contained file, no script and nothing fetched, with
// the size table, a flash and RAM bar chart of the programs, the words of every epoch and the
// relocation table.
#pragma once

#include <string>
#include <vector>

#include "program_sizes.h"

namespace EcforgeCli {

// The colours of the charts' bars; a test finds the charts on a screenshot by them.
inline constexpr char kFlashColour[] = "#2f6db5";
inline constexpr char kRamColour[] = "#d9822b";
inline constexpr char kEpochColour[] = "#3c9a5f";

std::string SizePage(std::vector<ProgramSize> const& sizes);

}  // namespace EcforgeCli
