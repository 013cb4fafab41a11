// Reader of the C text that BinaryFile::SaveC writes: the `uint64_t` arrays of a C source, back to image
// bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace EpochController {

// One top-level `uint64_t` array of a C source: a constant image with values, or a runtime array
// declared with its element count.
struct CArray {
    std::string name;
    std::string qualifiers;  // the words before `uint64_t`, single-spaced ("static const")
    unsigned line = 0;       // zero-based line of the declaration
    bool has_values = false;
    std::vector<uint64_t> values;  // the initialiser (has_values)
    uint64_t declared_count = 0;   // the element count of `uint64_t NAME[N];` (!has_values)
};

// Returns the `uint64_t` arrays of `text` in their order, skipping every other line of C. A
// length line `unsigned int NAME_len = W;` must give the number of values of the array NAME that
// follows it. Malformed arrays throw a BaseError positioned in `text`, at line 0 of `file_name`.
std::vector<CArray> ReadCArrays(std::string const& text, std::string const& file_name);

// Returns the EC binary image that `values` hold: each value as eight little-endian bytes, less the
// four zero bytes that fill the last value of an image whose size is not a multiple of 8 (the size
// is read from the image's own header or program section).
std::vector<uint8_t> CArrayImage(std::vector<uint64_t> const& values);

}  // namespace EpochController
