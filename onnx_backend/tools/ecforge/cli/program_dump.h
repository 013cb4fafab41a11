// The listings of `ecforge dump`: the file header and sections of an image, and the program one instruction
// per line with its offset and words.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "binary.h"

namespace EcforgeCli {

// Returns the header fields of `image` (a decoded EC binary image) and a table of its sections
// with offset, size and entry count.
std::string HeadersListing(std::vector<uint8_t> const& image);

// Appends the program of `binary` to `text`: per instruction its word offset, up to four words in hexadecimal
// (longer instructions go on over further lines) and its assembly text; debug texts stand in the
// text column before the instruction they belong to; a word that decodes to no instruction is
// shown as "(bad)". The relocation table follows. `flow` is called after each instruction, so that
// the caller can write out what `text` holds.
void AppendProgramListing(EpochController::Binary const& binary, std::string& text,
                          std::function<void()> const& flow);

}  // namespace EcforgeCli
