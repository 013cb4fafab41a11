// Fuzz target: the C-array reader on arbitrary text; every array it reads is written back by SaveC and reads
// back to the same image.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "binary_file.h"
#include "c_array_reader.h"
#include "error_core.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    std::vector<EpochController::CArray> arrays;
    try {
        arrays = EpochController::ReadCArrays(text, "fuzz.c");
    } catch (BaseError const& error) {
        ZUNO_FUZZ_CHECK(!error.ToString().empty());
        ZUNO_FUZZ_CHECK(error.GetPos() <= text.size());
        return 0;
    }
    for (EpochController::CArray const& array : arrays) {
        ZUNO_FUZZ_CHECK(!array.name.empty());
        if (!array.has_values) {
            continue;
        }
        // Each value takes at least one character of the text.
        ZUNO_FUZZ_CHECK(array.values.size() <= size);
        std::vector<uint8_t> const image = EpochController::CArrayImage(array.values);
        ZUNO_FUZZ_CHECK(image.size() == 8 * array.values.size() ||
                        image.size() + 4 == 8 * array.values.size());
        if (image.empty() || image.size() % 4 != 0) {
            continue;
        }
        EpochController::BinaryFile file(image.size());
        file.Write(image);
        std::ostringstream again;
        file.SaveC("again", "static const", true, true, false, again);
        std::vector<EpochController::CArray> const reread =
            EpochController::ReadCArrays(again.str(), "again.c");
        ZUNO_FUZZ_CHECK(reread.size() == 1);
        ZUNO_FUZZ_CHECK(EpochController::CArrayImage(reread[0].values) == image);
    }
    return 0;
}
