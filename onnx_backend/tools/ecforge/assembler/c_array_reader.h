// Reader of the C text that BinaryFile::SaveC writes: the `uint64_t` arrays of a C source, back to image
// bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "c_source_reader.h"

namespace EpochController {

// Returns the file-scope `uint64_t` arrays of `text` in their order, read as ReadCSource reads them.
// Errors throw a BaseError positioned in `text`, at line 0 of `file_name`.
std::vector<CArray> ReadCArrays(std::string const& text, std::string const& file_name);

// Returns the EC binary image that `values` hold: each value as eight little-endian bytes, less the
// four zero bytes that fill the last value of an image whose size is not a multiple of 8 (the size
// is read from the image's own header or program section).
std::vector<uint8_t> CArrayImage(std::vector<uint64_t> const& values);

}  // namespace EpochController
