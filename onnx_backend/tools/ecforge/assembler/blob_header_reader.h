// Reader of a blob header (<net>_ecblobs.h) or of any C source holding EC binary images as `uint64_t` arrays:
// the blobs it holds, their images, runtime arrays and relocation defines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace EpochController {

// When the header's init functions apply a relocation.
enum class RelocationKind {
    kNotApplied,    // by neither function (the symbol's pool is absolute)
    kNetworkInit,   // once, by LL_ZUNO_EC_Network_Init_<net>
    kPerInference,  // before every inference, by LL_ZUNO_EC_Inference_Init_<net>
};

// One relocation symbol of a blob, from the header's defines and init functions.
struct BlobRelocation {
    std::string symbol;       // S of B_S_RELOC_IDX
    unsigned index = 0;       // its relocation index
    std::string base_symbol;  // the pool symbol of B_S_BASE_SYMBOL, empty when not defined
    RelocationKind kind = RelocationKind::kNotApplied;
};

// One EC program of the header.
struct Blob {
    std::string name;   // B
    std::string array;  // the constant array holding the image: B + "_reloc" or B
    unsigned line = 0;  // zero-based line of that array's declaration
    // The image is the relocatable blob's (B + "_reloc"), a complete EC binary file; the image of any
    // other array is what its values hold, the program section alone in a blob header.
    bool relocatable = false;
    std::vector<uint8_t> image;
    uint64_t runtime_words = 0;               // elements of the runtime array B; 0 when there is none
    bool per_inference = false;               // B + "_prev_base_addrs" is declared
    uint64_t previous_bases = 0;              // elements of B + "_prev_base_addrs"
    std::vector<BlobRelocation> relocations;  // in index order

    // Returns the number of program words that the image states, 0 when it is too short to say.
    uint32_t ProgramWords() const;
};

class BlobHeader {
  public:
    // Reads the C text `text` of the file `file_name` (used in messages); throws a BaseError for a
    // malformed array, or when the text holds no array with values.
    BlobHeader(std::string const& text, std::string const& file_name);

    // Returns the blobs in the order of their arrays.
    std::vector<Blob> const& GetBlobs() const { return blobs; }

    // Returns the blob whose name or image array is `name`; throws a BaseError that lists the blobs
    // when there is none.
    Blob const& Find(std::string const& name) const;

    // Returns the blob names separated by ", ".
    std::string Names() const;

  private:
    std::string file_name;
    std::vector<Blob> blobs;
};

}  // namespace EpochController
