// Host generator of <net>_reloc_expect.h: reads the EC images of a recorded blob header with ecforge
// and writes what the device must hold after the header's init functions ran, phase by phase.
//   reloc_expect_gen <blob header> <network name> <output header>
// Linked with the network's memory-pool table, which says per relocation symbol whether it moves
// per inference and where the pool lies.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "binary.h"
#include "binary_file.h"
#include "ec.h"
#include "ec_file_writer.h"
#include "ecscribe.h"
#include "error_core.h"

namespace {

using EpochController::Binary;

// Phase 0 is the state after network init, with every pool at its table address; phases 1 and 2
// are later inferences after the per-inference pools moved, and every per-phase array below is
// indexed this way.
constexpr unsigned kPhases = 3;
// Moves of the per-inference pools in phases 1 and 2: up by an odd amount, then below the first address.
constexpr uint32_t kMoveUp = 0x00123450u;
constexpr uint32_t kMoveDown = 0x00010040u;

// One constant array of the header: its name, its 64-bit values and its exact text.
struct HeaderArray {
    std::string name;
    std::vector<uint64_t> values;
    // Holds the declaration line through the closing "};" plus one empty line, so CheckRoundTrip
    // can compare it byte for byte with SaveC's output.
    std::string text;
};

// Filled by ParseHeader; arrays keep the header's order, which Generate and the rendered blob
// lists follow.
struct HeaderContents {
    std::vector<HeaderArray> arrays;
    std::map<std::string, uint32_t> runtime_elements;  // runtime copy name -> 64-bit elements
};

// A pool's index in Generate's pools vector, assigned on first use, is the number
// RelocatedWord::pool and the rendered word tables carry.
struct Pool {
    std::string name;
    // Name of the C variable the output header defines at the pool's phase-0 address.
    std::string base_symbol;
    bool per_inference = false;
    // Address of the pool in each phase; all three are equal unless per_inference is set.
    uint32_t bases[kPhases] = {};
};

// One relocated program word; offset counts program words after the magic and size words, pool is
// the pool of the first symbol that listed it, and values is the word's full relocated value per
// phase.
struct RelocatedWord {
    uint32_t offset = 0;
    unsigned pool = 0;
    uint32_t values[kPhases] = {};
};

// Reads the whole file at once; a file that cannot be opened is a BaseError rather than an empty
// header.
std::string ReadText(std::string const& file_name)
{
    std::ifstream in(file_name, std::ios::binary);
    if (!in) {
        throw BaseError("Cannot open file '" + file_name + "'");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects the header's constant arrays (as written by BinaryFile::SaveC) and runtime copy sizes.
HeaderContents ParseHeader(std::string const& file_name)
{
    // The patterns match only SaveC's exact layout: a declaration alone on its line, with a space
    // before "[]".
    static std::regex const const_decl(R"(^static const uint64_t (\w+) \[\] =$)");
    static std::regex const runtime_decl(R"(^static uint64_t (\w+)\[(\d+)\];$)");
    // Only 16 lowercase hex digits followed by UL count as a value; any other spelling on an array
    // line is ignored.
    static std::regex const value(R"(0x([0-9a-f]{16})UL)");

    std::istringstream in(ReadText(file_name));
    HeaderContents contents;
    std::string line;
    unsigned line_no = 0;
    std::smatch match;
    while (std::getline(in, line)) {
        ++line_no;
        // Runtime copies are plain "static uint64_t name[N];" lines; a repeated name keeps the
        // last N.
        if (std::regex_match(line, match, runtime_decl)) {
            contents.runtime_elements[match[1]] = static_cast<uint32_t>(std::stoul(match[2]));
            continue;
        }
        // Every other line outside an array is skipped.
        if (!std::regex_match(line, match, const_decl)) {
            continue;
        }
        HeaderArray array;
        array.name = match[1];
        array.text = line + "\n";
        bool closed = false;
        // Reads lines into the array until one is exactly "};"; the values on that closing line
        // are still scanned.
        while (!closed && std::getline(in, line)) {
            ++line_no;
            array.text += line + "\n";
            closed = line == "};";
            // A line may hold several values; they are appended in text order.
            for (auto it = std::sregex_iterator(line.begin(), line.end(), value);
                 it != std::sregex_iterator(); ++it) {
                array.values.push_back(std::stoull((*it)[1].str(), nullptr, 16));
            }
        }
        if (!closed) {
            throw BaseError("Array '" + array.name + "' of '" + file_name +
                            "' is not closed before the end of the file");
        }
        // Rejected here because Generate reads the first value as the image's magic.
        if (array.values.empty()) {
            throw BaseError(
                fmt::format("Array '{}' of '{}' holds no value (line {})", array.name, file_name, line_no));
        }
        // SaveC closes every array with one empty line.
        array.text += "\n";
        contents.arrays.push_back(std::move(array));
    }
    return contents;
}

// Splits each 64-bit value into 8 bytes, lowest first; e.g. 0x0000000000000102 gives 02 01 00 00
// 00 00 00 00.
std::vector<uint8_t> ToBytes(std::vector<uint64_t> const& values)
{
    std::vector<uint8_t> bytes;
    for (uint64_t v : values) {
        for (unsigned i = 0; i < 8; ++i) {
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
    }
    return bytes;
}

// Reads the EC field that starts at byte offset, after at() on its last byte has bounded the read
// inside bytes.
uint32_t FieldAt(std::vector<uint8_t> const& bytes, std::size_t offset)
{
    bytes.at(offset + EC_FILE_ENTRY_SIZE - 1);  // throws for a field that the image does not hold
    return ec_read_field(bytes.data(), offset);
}

// Reads an image through ecforge's file reader; a header-less program section gets an empty header first.
Binary ReadImage(std::vector<uint8_t> const& image, bool has_header, std::string const& scratch_file)
{
    uint8_t header_bytes[EC_FILE_HEADER_SIZE] = {};
    // An image with its own header is written as is; a program section gets the zeroed-then-filled
    // header in front, so ecforge always reads a whole EC file.
    std::size_t const header_size = has_header ? 0 : EC_FILE_HEADER_SIZE;
    if (!has_header) {
        ECFileHeader const header = ec_file_header(0, 0);
        ec_write_header(header_bytes, &header);
    }
    // ecforge reads images from files; the scratch file goes away whether or not it reads.
    struct ScratchFile {
        // A reference suffices because scratch_file, the caller's string, outlives this object.
        std::string const& name;
        ~ScratchFile() { std::remove(name.c_str()); }
    } const scratch{scratch_file};
    {
        std::ofstream out(scratch_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(header_bytes), static_cast<std::streamsize>(header_size));
        out.write(reinterpret_cast<char const*>(image.data()), static_cast<std::streamsize>(image.size()));
        // One check after both writes catches a failure in either.
        if (!out) {
            throw BaseError("Cannot write file '" + scratch_file + "'");
        }
    }
    Binary binary;
    binary.FromFile(scratch_file);
    return binary;
}

// The header's array text must be exactly what ecforge writes for the binary it read back.
void CheckRoundTrip(HeaderArray const& array, Binary const& binary, bool has_header)
{
    std::ostringstream text;
    // Re-renders the binary under the array's own name with "static const" as qualifier; the flag
    // passed to GetBinaryFile flips with has_header, as in ReadImage.
    binary.GetBinaryFile(!has_header).SaveC(array.name, "static const", false, false, false, text);
    // Any byte of difference fails, including the empty line ParseHeader appended after "};".
    if (text.str() != array.text) {
        throw BaseError("Array '" + array.name + "' is not the image ecforge writes for the binary it holds");
    }
}

// 32-bit FNV-1a over the bytes of each word, lowest byte first; an empty vector gives the offset
// basis 2166136261 unchanged.
uint32_t Hash(std::vector<uint32_t> const& words)
{
    uint32_t hash = 2166136261u;
    for (uint32_t word : words) {
        for (unsigned shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((word >> shift) & 0xFFu)) * 16777619u;
        }
    }
    return hash;
}

// Returns the index of the pool already made for symbol, else builds one from the network's
// mpool_reloc_info row and appends it, so each symbol has one pool across all blobs.
unsigned FindOrAddPool(std::vector<Pool>& pools, std::string const& symbol, std::string const& blob)
{
    for (unsigned i = 0; i < pools.size(); ++i) {
        if (pools[i].name == symbol) {
            return i;
        }
    }
    mpool_reloc_info_t const* row = mpool_reloc_info;
    // Linear search that stops at the row with a null name, which ends the table.
    while (row->name != nullptr && symbol != row->name) {
        ++row;
    }
    if (row->name == nullptr || row->base_symbol == nullptr) {
        throw BaseError("Relocation symbol '" + symbol + "' of " + blob + " has no pool with a base symbol");
    }
    if (row->is_absolute != 0) {
        throw BaseError("Relocation symbol '" + symbol + "' of " + blob + " names an absolute pool");
    }
    // Checked before the narrowing cast below, which would otherwise drop the high bits.
    if (row->base_addr > 0xFFFFFFFFu) {
        throw BaseError("Pool '" + symbol + "' lies beyond 32-bit addresses");
    }
    Pool pool;
    pool.name = symbol;
    pool.base_symbol = row->base_symbol;
    pool.per_inference = row->is_per_inference != 0;
    uint32_t const first = static_cast<uint32_t>(row->base_addr);
    pool.bases[0] = first;
    // For a first address of 0x20000000 a per-inference pool gets 0x20123450 in phase 1 and
    // 0x1FFEFFC0 in phase 2; the subtraction wraps modulo 2^32 when the first address is below
    // kMoveDown.
    pool.bases[1] = pool.per_inference ? first + kMoveUp : first;
    pool.bases[2] = pool.per_inference ? first - kMoveDown : first;
    pools.push_back(pool);
    // The new pool is last, so its index is size - 1.
    return static_cast<unsigned>(pools.size() - 1);
}

// elements counts 64-bit elements of the runtime copy, program_words excludes the magic and size
// words, program_index locates the first program word in the image, and hashes holds one hash of
// the whole runtime copy per phase.
struct RelocatableBlob {
    std::string name;
    uint32_t elements = 0;
    uint32_t program_words = 0;
    uint32_t program_index = 0;
    bool per_inference = false;
    std::vector<RelocatedWord> words;
    uint32_t hashes[kPhases] = {};
};

struct ConstantBlob {
    std::string name;
    uint32_t program_words = 0;
    uint32_t hash = 0;
};

RelocatableBlob DescribeRelocatable(HeaderArray const& array, HeaderContents const& contents,
                                    std::vector<Pool>& pools, std::string const& scratch_file)
{
    // E.g. "_blob0_reloc" gives blob "_blob0"; a name that is only "_reloc" is refused too, since
    // the blob name would be empty.
    static std::string const suffix = "_reloc";
    if (array.name.size() <= suffix.size() ||
        array.name.compare(array.name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        throw BaseError("Array '" + array.name + "' holds a file header but is not named <blob>_reloc");
    }
    RelocatableBlob blob;
    blob.name = array.name.substr(0, array.name.size() - suffix.size());
    // The runtime copy is looked up by the stripped name, and its declared size bounds the words
    // below.
    auto const runtime = contents.runtime_elements.find(blob.name);
    if (runtime == contents.runtime_elements.end()) {
        throw BaseError("Relocatable blob " + blob.name + " has no runtime copy");
    }
    blob.elements = runtime->second;

    std::vector<uint8_t> const bytes = ToBytes(array.values);
    Binary const binary = ReadImage(bytes, true, scratch_file);
    CheckRoundTrip(array, binary, true);
    // An image with a file header but no relocation symbol is refused; bare program sections go
    // through DescribeConstant instead.
    if (binary.GetRelocTable().empty()) {
        throw BaseError("Relocatable blob " + blob.name + " has no relocation symbol");
    }
    std::vector<uint32_t> const& program = binary.GetProgram();
    blob.program_words = static_cast<uint32_t>(program.size());
    // Divides the program section's byte offset by the entry size to count the entries before it,
    // then skips the magic and size words; with 4-byte entries, a section at byte 48 starts at
    // entry 12.
    blob.program_index =
        FieldAt(bytes, EC_FIELD_POS(EC_FILE_PROGRAM_OFFSET_IDX)) / EC_FILE_ENTRY_SIZE + EC_PROGRAM_WORDS_IDX;
    // Each 64-bit element holds two 32-bit words, so the magic, size and program words must fit in
    // 2 * elements.
    if (blob.program_words + EC_PROGRAM_WORDS_IDX > 2 * blob.elements) {
        throw BaseError(fmt::format("{} words of {} do not fit its runtime copy of {} elements",
                                    blob.program_words + EC_PROGRAM_WORDS_IDX, blob.name, blob.elements));
    }

    // Every relocation of a freshly copied program starts from a previous base of 0, so a word ends
    // up as its recorded value plus the base of each symbol that lists it.
    std::map<uint32_t, RelocatedWord> by_offset;
    // Pools are found or added in the relocation table's iteration order.
    for (auto const& [symbol, offsets] : binary.GetRelocTable()) {
        unsigned const pool = FindOrAddPool(pools, symbol, blob.name);
        // One per-inference symbol makes the whole blob per-inference.
        blob.per_inference = blob.per_inference || pools[pool].per_inference;
        for (uint32_t offset : offsets) {
            if (offset >= blob.program_words) {
                throw BaseError(fmt::format("Relocation '{}' of {} names word {} beyond its {} words", symbol,
                                            blob.name, offset, blob.program_words));
            }
            // The first symbol listing an offset seeds the word from the recorded program and
            // fixes its pool; a later symbol listing the same offset only adds its own bases.
            auto [it, added] = by_offset.try_emplace(offset);
            RelocatedWord& word = it->second;
            if (added) {
                word.offset = offset;
                word.pool = pool;
                for (unsigned phase = 0; phase < kPhases; ++phase) {
                    word.values[phase] = program[offset];
                }
            }
            for (unsigned phase = 0; phase < kPhases; ++phase) {
                // Unsigned addition wraps modulo 2^32; e.g. a recorded 0x00000200 against a
                // per-inference pool first at 0x20000000 gives 0x20000200, 0x20123650 and
                // 0x1FFF01C0.
                word.values[phase] += pools[pool].bases[phase];
            }
        }
    }
    for (unsigned phase = 0; phase < kPhases; ++phase) {
        // The whole runtime copy as 32-bit words, so the words past the program stay zero and
        // enter the hash.
        std::vector<uint32_t> runtime_words(2 * blob.elements, 0);
        runtime_words[EC_PROGRAM_MAGIC_IDX] = ECFORGE_PROGRAM_MAGIC;
        runtime_words[EC_PROGRAM_SIZE_IDX] = blob.program_words;
        for (uint32_t w = 0; w < blob.program_words; ++w) {
            runtime_words[EC_PROGRAM_WORDS_IDX + w] = program[w];
        }
        // Relocated words overwrite their recorded values, leaving every other program word as
        // recorded.
        for (auto const& entry : by_offset) {
            runtime_words[EC_PROGRAM_WORDS_IDX + entry.first] = entry.second.values[phase];
        }
        blob.hashes[phase] = Hash(runtime_words);
    }
    // The map is ordered, so the rendered word table is sorted by offset with no duplicates.
    for (auto const& entry : by_offset) {
        blob.words.push_back(entry.second);
    }
    return blob;
}

ConstantBlob DescribeConstant(HeaderArray const& array, std::string const& scratch_file)
{
    std::vector<uint8_t> const bytes = ToBytes(array.values);
    Binary const binary = ReadImage(bytes, false, scratch_file);
    CheckRoundTrip(array, binary, false);
    ConstantBlob blob;
    blob.name = array.name;
    blob.program_words = static_cast<uint32_t>(binary.GetProgram().size());
    // Unlike the relocatable hash, this covers only the magic, size and program words, with no
    // runtime padding.
    std::vector<uint32_t> words = {ECFORGE_PROGRAM_MAGIC, blob.program_words};
    words.insert(words.end(), binary.GetProgram().begin(), binary.GetProgram().end());
    blob.hash = Hash(words);
    return blob;
}

// E.g. 0x123450 renders as 0x00123450u.
std::string Hex(uint32_t value)
{
    return fmt::format("0x{:08x}u", value);
}

std::string Render(std::string const& net, std::string const& header_name, std::vector<Pool> const& pools,
                   std::vector<RelocatableBlob> const& relocatable, std::vector<ConstantBlob> const& constant)
{
    // E.g. network "tiny" gives the guard TINY_RELOC_EXPECT_H.
    std::string guard;
    for (char c : net) {
        guard += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    guard += "_RELOC_EXPECT_H";
    std::string out;
    out +=
        fmt::format("/* What the device holds after the init functions of {} ran, computed on the host. */\n",
                    header_name);
    out +=
        "/* Generated by reloc_expect_gen from the images of the blob header and the network's pool table.\n";
    out += " * Include it before the blob header (it defines the pools' base symbols) and expand the blob\n";
    out += " * lists after it (they name the header's arrays). */\n";
    out += fmt::format("#ifndef {0}\n#define {0}\n\n", guard);
    out += "#include <stddef.h>\n#include <stdint.h>\n\n#include \"reloc_expect.h\"\n\n";

    out += "/* Base symbols of the relocatable pools, at their first address. */\n";
    // Each base symbol is defined at its phase-0 address, in the order the pools were first used.
    for (Pool const& pool : pools) {
        out += fmt::format("static unsigned char *{} = (unsigned char *)(uintptr_t){};\n", pool.base_symbol,
                           Hex(pool.bases[0]));
    }
    out += "\n";
    out += fmt::format("#define {}_NUM_POOLS {}u\n", net, pools.size());
    // With no pool the macro is NULL, since C has no zero-length array to point at.
    if (pools.empty()) {
        out += fmt::format("#define {}_POOLS NULL\n\n", net);
    } else {
        out += fmt::format("#define {0}_POOLS {0}_expect_pools\n", net);
        out += "/* name, base symbol, moves per inference, address in each phase */\n";
        out += fmt::format("static const RelocExpectPool {}_expect_pools[{}] = {{\n", net, pools.size());
        for (Pool const& pool : pools) {
            // Doubled braces are fmt's escapes for literal braces in the C initializer.
            out += fmt::format("  {{ \"{}\", &{}, {}, {{ {}, {}, {} }} }},\n", pool.name, pool.base_symbol,
                               pool.per_inference ? "true" : "false", Hex(pool.bases[0]), Hex(pool.bases[1]),
                               Hex(pool.bases[2]));
        }
        out += "};\n\n";
    }

    for (RelocatableBlob const& blob : relocatable) {
        out += "/* word offset, pool, value in each phase */\n";
        out += fmt::format("static const RelocExpectWord {}_expect_words[{}] = {{\n", blob.name,
                           blob.words.size());
        for (RelocatedWord const& word : blob.words) {
            out += fmt::format("  {{ {}u, {}u, {{ {}, {}, {} }} }},\n", word.offset, word.pool,
                               Hex(word.values[0]), Hex(word.values[1]), Hex(word.values[2]));
        }
        out += "};\n\n";
    }

    out += "/* X(blob, runtime elements, program words, image index of the first program word,\n";
    out += " *   relocated per inference, relocated words, hash of the runtime copy in each phase) */\n";
    out += fmt::format("#define {}_NUM_RELOCATABLE_BLOBS {}u\n", net, relocatable.size());
    // Each blob becomes one X(...) entry continued with a backslash-newline, so the whole list is
    // one macro.
    out += fmt::format("#define {}_RELOCATABLE_BLOBS(X)", net);
    for (RelocatableBlob const& blob : relocatable) {
        out += fmt::format(" \\\n  X({}, {}u, {}u, {}u, {}, {}u, {}, {}, {})", blob.name, blob.elements,
                           blob.program_words, blob.program_index, blob.per_inference ? "true" : "false",
                           blob.words.size(), Hex(blob.hashes[0]), Hex(blob.hashes[1]), Hex(blob.hashes[2]));
    }
    // The newlines end the macro's last line.
    out += "\n\n";
    out += "/* X(blob, program words, hash of the program section) */\n";
    out += fmt::format("#define {}_NUM_CONSTANT_BLOBS {}u\n", net, constant.size());
    out += fmt::format("#define {}_CONSTANT_BLOBS(X)", net);
    for (ConstantBlob const& blob : constant) {
        out += fmt::format(" \\\n  X({}, {}u, {})", blob.name, blob.program_words, Hex(blob.hash));
    }
    out += "\n\n";
    out += fmt::format("#endif /* {} */\n", guard);
    return out;
}

void Generate(std::string const& header_file, std::string const& net, std::string const& output_file)
{
    HeaderContents const contents = ParseHeader(header_file);
    if (contents.arrays.empty()) {
        throw BaseError("No blob array in '" + header_file + "'");
    }
    // One scratch path beside the output serves every image, since ReadImage removes it after each
    // read.
    std::string const scratch_file = output_file + ".image.tmp";
    std::vector<Pool> pools;
    std::vector<RelocatableBlob> relocatable;
    std::vector<ConstantBlob> constant;
    for (HeaderArray const& array : contents.arrays) {
        // After ToBytes the image's first 4 bytes are the low half of its first value, so that
        // half is the magic.
        uint32_t const magic = static_cast<uint32_t>(array.values.front());
        // ECFORGE_BINARY_MAGIC marks an image with a file header, taken as a relocatable blob;
        // ECFORGE_PROGRAM_MAGIC marks a bare program section.
        if (magic == ECFORGE_BINARY_MAGIC) {
            relocatable.push_back(DescribeRelocatable(array, contents, pools, scratch_file));
        } else if (magic == ECFORGE_PROGRAM_MAGIC) {
            constant.push_back(DescribeConstant(array, scratch_file));
        } else {
            throw BaseError(fmt::format("Array '{}' starts with 0x{:08x}, neither an EC file nor a program",
                                        array.name, magic));
        }
    }
    // With no '/' find_last_of returns npos, and npos + 1 wraps to 0, so the whole string is the
    // name.
    std::string const header_name = header_file.substr(header_file.find_last_of('/') + 1);
    std::string const text = Render(net, header_name, pools, relocatable, constant);
    std::ofstream out(output_file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing first flushes the text, so a failed write shows in the state checked next; a failed
    // output file is removed.
    out.close();
    if (!out) {
        std::remove(output_file.c_str());
        throw BaseError("Cannot write file '" + output_file + "'");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit status 2 is a usage error, 1 a BaseError whose messages go to stderr one per line, 0
    // success.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <blob header> <network name> <output header>\n", argv[0]);
        return 2;
    }
    try {
        Generate(argv[1], argv[2], argv[3]);
    } catch (BaseError const& error) {
        for (std::string const& msg : error.GetMsgs()) {
            std::fprintf(stderr, "%s\n", msg.c_str());
        }
        return 1;
    }
    return 0;
}
