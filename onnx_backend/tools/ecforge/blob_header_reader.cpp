// Reader of a blob header: its arrays become blobs (B + "_reloc" the image of the relocatable blob B, any
// other constant array a program image), completed by the runtime arrays and relocation defines.
#include "blob_header_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "binary_file.h"
#include "c_array_reader.h"
#include "ec.h"
#include "error_core.h"

namespace EpochController {

namespace {

std::string const kRelocSuffix = "_reloc";
std::string const kRelocIdxSuffix = "_RELOC_IDX";
std::string const kBaseSymbolSuffix = "_BASE_SYMBOL";
std::string const kPrevBasesSuffix = "_prev_base_addrs";

bool EndsWith(std::string const& text, std::string const& suffix)
{
    return text.size() > suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsIdChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns the identifier that starts at `at` of `line`, or an empty text.
std::string IdentifierAt(std::string const& line, std::size_t at)
{
    std::size_t end = at;
    while (end < line.size() && IsIdChar(line[end])) {
        ++end;
    }
    return line.substr(at, end - at);
}

// The defines and declarations that complete the blobs, one line each.
class HeaderLines {
  public:
    explicit HeaderLines(std::vector<Blob>& blobs) : blobs(blobs) {}

    void Read(std::string const& text)
    {
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::size_t first = start;
            while (first < end && (text[first] == ' ' || text[first] == '\t')) {
                ++first;
            }
            // Array values fill most lines; only lines that open with these characters can matter.
            if (first < end &&
                (text[first] == '#' || text[first] == 's' || text[first] == 'b' || text[first] == 'i')) {
                ReadLine(text.substr(first, end - first));
            }
            start = end + 1;
        }
    }

  private:
    void ReadLine(std::string const& line)
    {
        static std::string const kDefine = "#define ";
        static std::string const kPrevBases = "static ECAddr ";
        static std::string const kInitFunction = "bool LL_ZUNO_EC_";
        static std::string const kInferenceInit = "Inference_Init_";
        static std::string const kReloc = "if (!ec_reloc(";
        if (line.compare(0, kDefine.size(), kDefine) == 0) {
            std::size_t const name_at = line.find_first_not_of(' ', kDefine.size());
            if (name_at != std::string::npos) {
                ReadDefine(line, name_at);
            }
        } else if (line.compare(0, kPrevBases.size(), kPrevBases) == 0) {
            std::string const name = IdentifierAt(line, kPrevBases.size());
            if (Blob* blob = BlobOf(name, kPrevBasesSuffix, nullptr)) {
                blob->per_inference = true;
                std::size_t const count_at = kPrevBases.size() + name.size() + 1;
                if (count_at < line.size() && line[count_at - 1] == '[') {
                    blob->previous_bases = std::strtoull(line.c_str() + count_at, nullptr, 10);
                }
            }
        } else if (line.compare(0, kInitFunction.size(), kInitFunction) == 0) {
            in_inference_init =
                line.compare(kInitFunction.size(), kInferenceInit.size(), kInferenceInit) == 0;
        } else if (line.compare(0, kReloc.size(), kReloc) == 0) {
            ReadReloc(line);
        }
    }

    // "if (!ec_reloc(B_reloc_table_ptr, (ECInstr *)B, B_S_RELOC_IDX, ...": the function it stands in
    // tells when the relocation is applied.
    void ReadReloc(std::string const& line)
    {
        static std::string const kProgram = "(ECInstr *)";
        std::size_t const program = line.find(kProgram);
        std::size_t const index_at =
            program == std::string::npos ? std::string::npos : line.find(", ", program + kProgram.size());
        if (index_at == std::string::npos) {
            return;
        }
        std::string symbol;
        if (Blob* blob = BlobOf(IdentifierAt(line, index_at + 2), kRelocIdxSuffix, &symbol)) {
            Relocation(*blob, symbol).kind =
                in_inference_init ? RelocationKind::kPerInference : RelocationKind::kNetworkInit;
        }
    }

    // "#define B_S_RELOC_IDX i ..." and "#define B_S_BASE_SYMBOL ((unsigned char *)base) ...".
    void ReadDefine(std::string const& line, std::size_t name_at)
    {
        std::string const name = IdentifierAt(line, name_at);
        std::size_t const value_at = name_at + name.size();
        std::string symbol;
        if (Blob* blob = BlobOf(name, kRelocIdxSuffix, &symbol)) {
            char* end = nullptr;
            unsigned long const index = std::strtoul(line.c_str() + value_at, &end, 10);
            Relocation(*blob, symbol).index = static_cast<unsigned>(index);
        } else if (Blob* based = BlobOf(name, kBaseSymbolSuffix, &symbol)) {
            static std::string const kCast = "(unsigned char *)";
            std::size_t const cast = line.find(kCast, value_at);
            if (cast != std::string::npos) {
                Relocation(*based, symbol).base_symbol = IdentifierAt(line, cast + kCast.size());
            }
        }
    }

    // Returns the blob B of a name B + suffix, or B + "_" + S + suffix when `symbol` is given (the
    // longest blob name that fits wins); null when none fits.
    Blob* BlobOf(std::string const& name, std::string const& suffix, std::string* symbol)
    {
        if (!EndsWith(name, suffix)) {
            return nullptr;
        }
        std::string const stem = name.substr(0, name.size() - suffix.size());
        Blob* found = nullptr;
        for (Blob& blob : blobs) {
            bool const fits = symbol == nullptr
                                  ? stem == blob.name
                                  : stem.size() > blob.name.size() + 1 &&
                                        stem.compare(0, blob.name.size() + 1, blob.name + "_") == 0;
            if (fits && (found == nullptr || blob.name.size() > found->name.size())) {
                found = &blob;
            }
        }
        if (found != nullptr && symbol != nullptr) {
            *symbol = stem.substr(found->name.size() + 1);
        }
        return found;
    }

    BlobRelocation& Relocation(Blob& blob, std::string const& symbol)
    {
        auto& by_symbol = relocations[&blob];
        auto const known = by_symbol.find(symbol);
        if (known != by_symbol.end()) {
            return blob.relocations[known->second];
        }
        by_symbol.emplace(symbol, blob.relocations.size());
        blob.relocations.push_back(BlobRelocation{symbol, 0, "", RelocationKind::kNotApplied});
        return blob.relocations.back();
    }

    std::vector<Blob>& blobs;
    std::map<Blob const*, std::map<std::string, std::size_t>> relocations;
    bool in_inference_init = false;  // the lines read are those of the inference init function
};

}  // namespace

BlobHeader::BlobHeader(std::string const& text, std::string const& file_name) : file_name(file_name)
{
    std::vector<CArray> arrays = ReadCArrays(text, file_name);
    std::map<std::string, uint64_t> runtime_words;
    for (CArray& array : arrays) {
        if (!array.has_values) {
            runtime_words[array.name] = array.declared_count;
            continue;
        }
        Blob blob;
        blob.relocatable = EndsWith(array.name, kRelocSuffix);
        blob.name =
            blob.relocatable ? array.name.substr(0, array.name.size() - kRelocSuffix.size()) : array.name;
        for (Blob const& earlier : blobs) {
            if (earlier.name == blob.name) {
                throw BaseError("Blob '" + blob.name + "' is defined twice in '" + file_name +
                                "', by arrays '" + earlier.array + "' and '" + array.name + "'");
            }
        }
        blob.array = array.name;
        blob.line = array.line;
        blob.image = CArrayImage(array.values);
        std::vector<uint64_t>().swap(array.values);
        blobs.push_back(std::move(blob));
    }
    if (blobs.empty()) {
        throw BaseError("'" + file_name + "' holds no EC program: it defines no uint64_t array with values");
    }
    for (Blob& blob : blobs) {
        auto const runtime = runtime_words.find(blob.name);
        blob.runtime_words = runtime == runtime_words.end() ? 0 : runtime->second;
    }
    HeaderLines(blobs).Read(text);
    for (Blob& blob : blobs) {
        std::stable_sort(blob.relocations.begin(), blob.relocations.end(),
                         [](BlobRelocation const& a, BlobRelocation const& b) { return a.index < b.index; });
    }
}

uint32_t Blob::ProgramWords() const
{
    auto const field = [this](std::size_t at) {
        uint32_t value = 0;
        for (std::size_t i = 0; i < EC_FILE_ENTRY_SIZE && at + i < image.size(); ++i) {
            value |= static_cast<uint32_t>(image[at + i]) << (8 * i);
        }
        return value;
    };
    bool const has_header =
        image.size() >= EC_FILE_HEADER_SIZE && field(EC_FIELD_POS(EC_FILE_MAGIC_IDX)) == ECFORGE_BINARY_MAGIC;
    std::size_t const section = has_header ? field(EC_FIELD_POS(EC_FILE_PROGRAM_OFFSET_IDX)) : 0;
    if (section + EC_FIELD_POS(EC_PROGRAM_WORDS_IDX) > image.size()) {
        return 0;
    }
    return field(section + EC_FIELD_POS(EC_PROGRAM_SIZE_IDX));
}

Blob const& BlobHeader::Find(std::string const& name) const
{
    // A blob's name may be another blob's array name (arrays B_reloc and B_reloc_reloc): the name wins.
    for (Blob const& blob : blobs) {
        if (blob.name == name) {
            return blob;
        }
    }
    for (Blob const& blob : blobs) {
        if (blob.array == name) {
            return blob;
        }
    }
    throw BaseError("Blob '" + name + "' is not in '" + file_name + "', which holds " + Names());
}

std::string BlobHeader::Names() const
{
    std::string names;
    for (Blob const& blob : blobs) {
        names += (names.empty() ? "" : ", ") + blob.name;
    }
    return names;
}

}  // namespace EpochController
