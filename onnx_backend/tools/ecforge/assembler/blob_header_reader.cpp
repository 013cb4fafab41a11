// Reader of a blob header: its arrays become blobs (B + "_reloc" the image of the relocatable blob B, any
// other constant array a program image), completed by the runtime arrays and relocation defines.
#include "blob_header_reader.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "binary_file.h"
#include "blob_header_names.h"
#include "c_array_reader.h"
#include "c_source_reader.h"
#include "c_tokenizer.h"
#include "ec.h"
#include "error_core.h"
#include "strkit.h"

namespace EpochController {

namespace {

std::string const kRelocSuffix(BlobHeaderNames::kImageSuffix);
std::string const kRelocIdxSuffix(BlobHeaderNames::kRelocIdxSuffix);
std::string const kBaseSymbolSuffix(BlobHeaderNames::kBaseSymbolSuffix);
std::string const kPrevBasesSuffix(BlobHeaderNames::kPrevBasesSuffix);
std::string const kNetworkInit(BlobHeaderNames::kNetworkInitPrefix);
std::string const kInferenceInit(BlobHeaderNames::kInferenceInitPrefix);

bool StartsWith(std::string const& text, std::string const& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Completes the blobs with what the header's runtime arrays, defines and init functions say.
class BlobCompletion {
  public:
    // The by_name map holds views of the blobs' names, so `blobs` must not grow or have a name
    // changed while this object is in use. `relocations` has one symbol map per blob, found by the
    // blob's position in `blobs`.
    BlobCompletion(CTokens const& tokens, std::vector<Blob>& blobs)
        : tokens(tokens), blobs(blobs), relocations(blobs.size())
    {
        for (std::size_t i = 0; i < blobs.size(); ++i) {
            by_name.emplace(blobs[i].name, i);
        }
    }

    // The steps fill different Blob fields: runtime words, then previous bases, then relocations
    // from the defines, then their kinds from the ec_reloc calls. Defines and calls of one symbol
    // meet in the same BlobRelocation through Relocation().
    void Read(CSource const& source)
    {
        // An array without values is a runtime array, keyed by its name. The views point into
        // `source`, which outlives this map.
        std::unordered_map<std::string_view, uint64_t> runtime_words;
        for (CArray const& array : source.arrays) {
            if (!array.has_values) {
                runtime_words.emplace(array.name, array.declared_count);
            }
        }
        for (Blob& blob : blobs) {
            auto const runtime = runtime_words.find(blob.name);
            // A relocatable blob B keeps its image in array B + "_reloc", so its runtime array is
            // the one named B itself. A blob with no such array gets 0.
            blob.runtime_words = runtime == runtime_words.end() ? 0 : runtime->second;
        }
        for (CArray const& array : source.address_arrays) {
            // With a null symbol, BlobOf only matches a stem equal to a blob name. B +
            // kPrevBasesSuffix therefore marks blob B as per-inference, with that array's declared
            // count.
            if (Blob* blob = BlobOf(array.name, kPrevBasesSuffix, nullptr)) {
                blob->per_inference = true;
                blob->previous_bases = array.declared_count;
            }
        }
        for (CDefine const& define : source.defines) {
            ReadDefine(define);
        }
        // The calls come in text order, and each carries the name of its enclosing function. A
        // call in a function that matches neither prefix keeps the state of the previous call.
        // Calls before any init function count as network init.
        bool in_inference_init = false;
        for (CRelocCall const& call : source.reloc_calls) {
            if (StartsWith(call.function, kNetworkInit)) {
                in_inference_init = false;
            } else if (StartsWith(call.function, kInferenceInit)) {
                in_inference_init = true;
            }
            std::string symbol;
            // Only a third argument of exactly one token, the relocation index macro, is looked
            // at; any other call is skipped.
            if (call.arguments.size() < 3 || call.arguments[2].size() != 1) {
                continue;
            }
            // The same symbol named by a later call takes that call's kind, replacing the earlier
            // one.
            if (Blob* blob = BlobOf(std::string(call.arguments[2][0].text), kRelocIdxSuffix, &symbol)) {
                Relocation(*blob, symbol).kind =
                    in_inference_init ? RelocationKind::kPerInference : RelocationKind::kNetworkInit;
            }
        }
    }

  private:
    // "#define B_S_RELOC_IDX i" and "#define B_S_BASE_SYMBOL ((unsigned char *)base)".
    void ReadDefine(CDefine const& define)
    {
        std::string symbol;
        std::vector<CToken> const& value = define.replacement;
        if (Blob* blob = BlobOf(define.name, kRelocIdxSuffix, &symbol)) {
            std::string const what = "relocation index " + define.name;
            // The code relies on Fail not returning, so value[0] below exists.
            if (value.size() != 1) {
                tokens.Fail("Invalid " + what + ": its value is one unsigned integer constant",
                            value.empty() ? define.pos : value[0].pos);
            }
            uint64_t const index = ReadCInteger(tokens, value[0], what);
            // 4294967295 passes, while 4294967296 fails: the index is narrowed to unsigned below.
            if (index > UINT32_MAX) {
                tokens.Fail("Invalid " + what + " '" + std::string(value[0].text) +
                                "': the device's relocation index holds 32 bits",
                            value[0].pos);
            }
            Relocation(*blob, symbol).index = static_cast<unsigned>(index);
        } else if (Blob* based = BlobOf(define.name, kBaseSymbolSuffix, &symbol)) {
            // The relocation entry is created even when the value does not match the cast form
            // below; base_symbol then stays empty.
            BlobRelocation& relocation = Relocation(*based, symbol);
            if (value.size() == 8 && Is(value[0], "(") && Is(value[1], "(") && Is(value[2], "unsigned") &&
                Is(value[3], "char") && Is(value[4], "*") && Is(value[5], ")") &&
                value[6].kind == CTokenKind::kIdentifier && Is(value[7], ")")) {
                relocation.base_symbol = std::string(value[6].text);
            }
        }
    }

    // Returns the blob B of a name B + suffix, or B + "_" + S + suffix when `symbol` is given (the
    // longest blob name that fits wins); null when none fits.
    Blob* BlobOf(std::string const& name, std::string const& suffix, std::string* symbol)
    {
        if (!StringUtils::EndsWith(name, suffix)) {
            return nullptr;
        }
        // The stem is what is left once the suffix is cut off, e.g. B_S for B_S + suffix.
        std::string_view const stem(name.data(), name.size() - suffix.size());
        if (symbol == nullptr) {
            auto const found = by_name.find(stem);
            return found == by_name.end() ? nullptr : &blobs[found->second];
        }
        // The symbol is not empty: the blob name ends two characters before the stem at the latest.
        for (std::size_t end = stem.size() < 2 ? 0 : stem.size() - 2; end > 0; --end) {
            if (stem[end] != '_') {
                continue;
            }
            auto const found = by_name.find(stem.substr(0, end));
            if (found != by_name.end()) {
                *symbol = std::string(stem.substr(end + 1));
                return &blobs[found->second];
            }
        }
        return nullptr;
    }

    // `blob` must be an element of `blobs`; its index comes from pointer arithmetic. The returned
    // reference holds until the next push_back on that blob's relocations.
    BlobRelocation& Relocation(Blob& blob, std::string const& symbol)
    {
        auto& by_symbol = relocations[static_cast<std::size_t>(&blob - blobs.data())];
        auto const known = by_symbol.find(symbol);
        if (known != by_symbol.end()) {
            return blob.relocations[known->second];
        }
        by_symbol.emplace(symbol, blob.relocations.size());
        // A symbol first seen gets index 0, no base symbol and kNotApplied, until a define or call
        // sets them.
        blob.relocations.push_back(BlobRelocation{symbol, 0, "", RelocationKind::kNotApplied});
        return blob.relocations.back();
    }

    CTokens const& tokens;
    std::vector<Blob>& blobs;
    std::unordered_map<std::string_view, std::size_t> by_name;              // views of the blobs' names
    std::vector<std::unordered_map<std::string, std::size_t>> relocations;  // per blob: symbol -> index
};

}  // namespace

BlobHeader::BlobHeader(std::string const& text, std::string const& file_name) : file_name(file_name)
{
    CTokens const tokens(text, file_name);
    CSource source = ReadCSource(tokens);
    std::unordered_map<std::string, std::size_t> blob_of_name;
    // Only arrays with values become blobs, in array order; runtime arrays are matched to them
    // later by BlobCompletion.
    for (CArray& array : source.arrays) {
        if (!array.has_values) {
            continue;
        }
        Blob blob;
        blob.relocatable = StringUtils::EndsWith(array.name, kRelocSuffix);
        blob.name =
            blob.relocatable ? array.name.substr(0, array.name.size() - kRelocSuffix.size()) : array.name;
        // Arrays "B_reloc" and "B" both give blob name B, and are refused here.
        auto const earlier = blob_of_name.find(blob.name);
        if (earlier != blob_of_name.end()) {
            tokens.Fail("Blob '" + blob.name + "' is defined twice in '" + file_name + "', by arrays '" +
                            blobs[earlier->second].array + "' and '" + array.name + "'",
                        array.pos);
        }
        blob_of_name.emplace(blob.name, blobs.size());
        blob.array = array.name;
        blob.line = array.line;
        blob.image = CArrayImage(array.values);
        // The values are released once converted, since the image now holds them.
        std::vector<uint64_t>().swap(array.values);
        blobs.push_back(std::move(blob));
    }
    if (blobs.empty()) {
        throw BaseError("'" + file_name + "' holds no EC program: it defines no uint64_t array with values");
    }
    // Runs after every blob is pushed: BlobCompletion keeps views of the names and indices into
    // `blobs`.
    BlobCompletion(tokens, blobs).Read(source);
    for (Blob& blob : blobs) {
        // Stable, so relocations sharing an index keep the order in which they were first seen.
        // Symbols with no index define all keep index 0 and sort first.
        std::stable_sort(blob.relocations.begin(), blob.relocations.end(),
                         [](BlobRelocation const& a, BlobRelocation const& b) { return a.index < b.index; });
    }
}

uint32_t Blob::ProgramWords() const
{
    // Every field is read only once the image size shows that it lies inside the image.
    auto const field = [this](std::size_t at) { return ec_read_field(image.data(), at); };
    bool const has_header =
        image.size() >= EC_FILE_HEADER_SIZE && ec_read_header(image.data()).magic == ECFORGE_BINARY_MAGIC;
    // A full EC binary file locates its program section through its header's program offset. An
    // image without the magic is taken as the program section alone, starting at byte 0.
    std::size_t const section = has_header ? ec_read_header(image.data()).program_offset : 0;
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
    // The message lists every blob name, through Names().
    throw BaseError("Blob '" + name + "' is not in '" + file_name + "', which holds " + Names());
}

std::string BlobHeader::Names() const
{
    std::string names;
    for (Blob const& blob : blobs) {
        // The separator goes only between names: "a, b, c".
        names += (names.empty() ? "" : ", ") + blob.name;
    }
    return names;
}

}  // namespace EpochController
