// Reader of the C text that BinaryFile::SaveC writes: the `uint64_t` arrays of a C source and the image
// their values hold.
#include "c_array_reader.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "binary_file.h"
#include "c_tokenizer.h"
#include "ec.h"

namespace EpochController {

std::vector<CArray> ReadCArrays(std::string const& text, std::string const& file_name)
{
    CTokens const tokens(text, file_name);
    return ReadCSource(tokens).arrays;
}

std::vector<uint8_t> CArrayImage(std::vector<uint64_t> const& values)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(values.size() * 8);
    for (uint64_t const value : values) {
        for (unsigned i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    // SaveC fills the last value of an image of 8k + 4 bytes with four zero bytes.
    std::size_t const half = EC_FILE_ENTRY_SIZE;
    if (bytes.size() >= 8 && StatedImageSize(bytes.data(), bytes.size()) == bytes.size() - half &&
        std::all_of(bytes.end() - static_cast<std::ptrdiff_t>(half), bytes.end(),
                    [](uint8_t b) { return b == 0; })) {
        bytes.resize(bytes.size() - half);
    }
    return bytes;
}

}  // namespace EpochController
