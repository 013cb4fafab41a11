// Fuzz target: the blob header reader on arbitrary text; the blobs it finds are consistent and can be found
// by name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "blob_header_names.h"
#include "blob_header_reader.h"
#include "error_core.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    try {
        EpochController::BlobHeader const header(text, "fuzz_ecblobs.h");
        for (EpochController::Blob const& blob : header.GetBlobs()) {
            // Names can repeat, so Find may return another blob of the same name rather than this
            // one; either result passes.
            ZUNO_FUZZ_CHECK(&header.Find(blob.name) == &blob || header.Find(blob.name).name == blob.name);
            ZUNO_FUZZ_CHECK(blob.array == blob.name ||
                            blob.array == EpochController::BlobHeaderNames::ImageName(blob.name));
            // Each image element takes 8 bytes and needs at least one character of text, so the
            // image is at most 8 bytes per input byte.
            ZUNO_FUZZ_CHECK(blob.image.size() <= 8 * size);
            (void)blob.ProgramWords();
            // Relocations must be ordered by index; equal neighbouring indices are allowed.
            for (std::size_t i = 1; i < blob.relocations.size(); ++i) {
                ZUNO_FUZZ_CHECK(blob.relocations[i - 1].index <= blob.relocations[i].index);
            }
        }
        try {
            // A name with spaces is looked up; if Find throws, its error must carry a message.
            header.Find("no such blob");
        } catch (BaseError const& error) {
            ZUNO_FUZZ_CHECK(!error.ToString().empty());
        }
    } catch (BaseError const& error) {
        ZUNO_FUZZ_CHECK(!error.ToString().empty());
    }
    return 0;
}
