// Binary <-> EC binary file: the file layout writer, the writer chosen by file name, and the raw file reader.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "binary.h"
#include "binary_file.h"
#include "ec_file_writer.h"
#include "error_core.h"
#include "fatal_report.h"
#include "file_forms.h"
#include "strkit.h"

namespace EpochController {

namespace {

// Appends zero bytes up to the section alignment.
void PadSection(std::vector<uint8_t>& section)
{
    section.resize(ec_padded_section_size(section.size()), 0);
}

// Appends the program section: its head, then the words.
void WriteProgramSection(BinaryFile& file, std::vector<uint32_t> const& program)
{
    std::vector<uint8_t> head(EC_FIELD_POS(EC_PROGRAM_WORDS_IDX));
    ec_write_program_head(head.data(), static_cast<::ECFileEntry>(program.size()));
    file.Write(head);
    file.Write(program);
}

// Prints the notice that a header was asked to be left out but has to stay.
void WarnHeaderKept(bool has_relocs, bool has_debug)
{
    std::string text = "\nWarning: Could not remove header because there ";
    text += (has_relocs && has_debug) ? "are " : "is ";
    if (has_relocs) {
        text += "a relocation table";
    }
    if (has_relocs && has_debug) {
        text += " and ";
    }
    if (has_debug) {
        text += "debug information";
    }
    text += "\n\n";
    fmt::print(stdout, "{}", text);
    std::fflush(stdout);
}

}  // namespace

BinaryFile Binary::GetBinaryFile(bool remove_header) const
{
    bool const has_relocs = !reloc_table.empty();
    bool const has_debug = !debug_info.empty();
    ::ECFileEntry const num_words = static_cast<::ECFileEntry>(program.size());

    if (remove_header && (has_relocs || has_debug)) {
        WarnHeaderKept(has_relocs, has_debug);
    }

    if (remove_header && !has_relocs && !has_debug) {
        BinaryFile file(EC_FIELD_POS(EC_PROGRAM_WORDS_IDX + std::size_t{num_words}));
        WriteProgramSection(file, program);
        return file;
    }

    // Relocation section: N, the N entries, the offsets arrays, then the names.
    std::vector<uint8_t> reloc_section;
    if (has_relocs) {
        FATAL_IF((::ECFileEntry)reloc_table.size() != reloc_table.size());
        std::vector<std::vector<uint32_t>> offsets;
        std::vector<ECRelocSource> sources;
        offsets.reserve(reloc_table.size());
        for (auto r = reloc_table.begin(); r != reloc_table.end(); ++r) {
            FATAL_IF((::ECFileEntry)r->second.size() != r->second.size());
            offsets.emplace_back(r->second.begin(), r->second.end());
            sources.push_back({r->first.data(), r->first.size(), offsets.back().data(),
                               static_cast<uint32_t>(offsets.back().size())});
        }
        auto const num_ids = static_cast<uint32_t>(sources.size());
        reloc_section.resize(ec_reloc_section_size(sources.data(), num_ids), 0);
        std::size_t const j = ec_write_reloc_section(reloc_section.data(), sources.data(), num_ids);
        FATAL_IF(j != reloc_section.size());
        PadSection(reloc_section);
    }

    // Debug section: K, the K entries, then the texts.
    std::vector<uint8_t> debug_section;
    if (has_debug) {
        FATAL_IF((::ECFileEntry)debug_info.size() != debug_info.size());
        std::vector<ECDebugSource> sources;
        for (auto const& entry : debug_info) {
            sources.push_back({entry.second.data(), entry.second.size(), entry.first});
        }
        auto const num_entries = static_cast<uint32_t>(sources.size());
        debug_section.resize(ec_debug_section_size(sources.data(), num_entries), 0);
        std::size_t const j = ec_write_debug_section(debug_section.data(), sources.data(), num_entries);
        FATAL_IF(j != debug_section.size());
        PadSection(debug_section);
    }

    ECFileHeader const header = ec_file_header(reloc_section.size(), debug_section.size());
    ::ECFileEntry const reloc_offset = header.reloc_offset;
    ::ECFileEntry const debug_offset = header.debug_offset;
    BinaryFile file(header.program_offset + EC_FIELD_POS(EC_PROGRAM_WORDS_IDX + std::size_t{num_words}));
    std::vector<uint8_t> header_bytes(EC_FILE_HEADER_SIZE);
    ec_write_header(header_bytes.data(), &header);
    file.Write(header_bytes);
    if (has_relocs) {
        FATAL_IF(file.GetPos() != reloc_offset);
        file.Write(reloc_section);
    }
    if (has_debug) {
        FATAL_IF(file.GetPos() != debug_offset);
        file.Write(debug_section);
    }
    // Both sections are padded, so the program section already starts on an aligned boundary; the
    // report of the check names the alignment.
    static_assert(EC_FILE_SECTION_ALIGN == 8, "the check below names the section alignment");
    FATAL_IF((file.GetPos() % 8) != 0);
    WriteProgramSection(file, program);
    return file;
}

void Binary::ToFile(std::string const& file_name, bool remove_header) const
{
    BinaryFile const file = GetBinaryFile(remove_header);
    switch (FileFormOf(file_name)) {
    case FileForm::kRaw:
        file.SaveRaw(file_name);
        break;
    case FileForm::kCSource:
        file.SaveC(file_name, StringUtils::ConvertToId(WithoutExtension(file_name, FileForm::kCSource)));
        break;
    case FileForm::kAssembly:
    case FileForm::kUnknown:
        throw BaseError("Don't know which format to use for dumping binary file to '" + file_name + "' file");
    }
}

namespace {

// Byte ranges [start, end) of a file, each claimed once.
class ByteRanges {
  public:
    // Claims [start, end); false when it overlaps a range claimed before.
    bool Claim(uint64_t start, uint64_t end)
    {
        auto const next = ranges.lower_bound(start);
        if (next != ranges.end() && next->first < end) {
            return false;
        }
        if (next != ranges.begin() && std::prev(next)->second > start) {
            return false;
        }
        ranges.emplace_hint(next, start, end);
        return true;
    }

  private:
    std::map<uint64_t, uint64_t> ranges;  // start -> end
};

// Reads the fields of one raw EC binary file; every read reports success instead of throwing,
// so that the caller attaches the message of the field it was reading.
class RawFileReader {
  public:
    // Bytes are read as the fields ask for them and kept: the reader jumps between sections and
    // strings, and every jump of a stdio stream would drop its buffer and read it again. Reading
    // only what is asked for stops a pipe or a device early (a bad magic after its four bytes) and
    // keeps memory to what the file holds, never to what a damaged size field claims.
    explicit RawFileReader(std::string const& file_name) : file(std::fopen(file_name.c_str(), "rb"))
    {
        // The size a regular file reports bounds its strings; a directory reports a size no read
        // delivers, but then no string is read either.
        struct stat info {};
        if (file != nullptr && ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_size > 0) {
            file_size = static_cast<uint64_t>(info.st_size);
        }
    }
    ~RawFileReader()
    {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    RawFileReader(RawFileReader const&) = delete;
    RawFileReader& operator=(RawFileReader const&) = delete;

    bool IsOpen() const { return file != nullptr; }

    // Moves to byte `offset` of the file; as with any stream, a position past the end is
    // accepted and the next read fails.
    bool Seek(uint64_t offset)
    {
        if (offset > static_cast<uint64_t>(LONG_MAX)) {
            return false;
        }
        pos = offset;
        return true;
    }

    // Returns the current byte offset.
    uint64_t Tell() const { return pos; }

    bool ReadField(::ECFileEntry& value)
    {
        if (!Fill(pos + EC_FILE_ENTRY_SIZE)) {
            pos = bytes.size();
            return false;
        }
        value = FieldAt(static_cast<std::size_t>(pos));
        pos += EC_FILE_ENTRY_SIZE;
        return true;
    }

    // Reads up to `count` fields, never more than the file still holds, appending them to
    // `values`; returns the number of complete fields read.
    std::size_t ReadFields(uint64_t count, std::vector<uint32_t>& values)
    {
        Fill(pos + EC_FILE_ENTRY_SIZE * count);
        uint64_t const available = Available() / EC_FILE_ENTRY_SIZE;
        std::size_t const got = static_cast<std::size_t>(count < available ? count : available);
        values.reserve(values.size() + got);
        for (std::size_t w = 0; w < got; ++w) {
            values.push_back(FieldAt(static_cast<std::size_t>(pos)));
            pos += EC_FILE_ENTRY_SIZE;
        }
        return got;
    }

    enum class StringRead { kRead, kEnd, kOverlap };

    // Reads bytes up to, and not including, a zero byte. The names and texts of a file lie in bytes
    // of their own, so all of them together, zero bytes included, fit in the file; a damaged file
    // whose entries point into one long string again and again would otherwise take time and
    // memory that grow with the square of its size.
    StringRead ReadString(std::string& text)
    {
        text.clear();
        for (;;) {
            if (!Fill(pos + 1)) {
                return StringRead::kEnd;
            }
            // A stream tells no size: what was read of it so far stands for it.
            if (string_bytes_read >= std::max<uint64_t>(file_size, bytes.size())) {
                return StringRead::kOverlap;
            }
            ++string_bytes_read;
            uint8_t const c = bytes[static_cast<std::size_t>(pos++)];
            if (c == 0) {
                return StringRead::kRead;
            }
            text.push_back(static_cast<char>(c));
        }
    }

  private:
    // Makes the first `end` bytes of the file available, reading on from where the last read stopped;
    // false when the file ends first.
    bool Fill(uint64_t end)
    {
        std::size_t constexpr kChunk = std::size_t{1} << 20;
        while (bytes.size() < end && !at_end) {
            std::size_t const have = bytes.size();
            uint64_t limit = std::min<uint64_t>(end - have, kChunk);
            // A damaged count asks for far more than a small file holds: ask a regular file for no
            // more than its size, and one byte past it to see its end, so that nothing is allocated
            // and cleared for bytes that cannot come.
            if (file_size != 0) {
                limit = std::min<uint64_t>(limit, file_size > have ? file_size - have : 1);
            }
            std::size_t const want = static_cast<std::size_t>(limit);
            bytes.resize(have + want);
            std::size_t const got = std::fread(bytes.data() + have, 1, want, file);
            bytes.resize(have + got);
            at_end = got < want;
        }
        return bytes.size() >= end;
    }

    uint64_t Available() const { return pos < bytes.size() ? bytes.size() - pos : 0; }

    ::ECFileEntry FieldAt(std::size_t at) const { return ec_read_field(bytes.data(), at); }

    FILE* file;
    uint64_t file_size = 0;  // 0: unknown
    bool at_end = false;
    std::vector<uint8_t> bytes;
    uint64_t pos = 0;
    uint64_t string_bytes_read = 0;
};

// What the reader could not read, for each field of the header, of the entries and of the program
// section's head; the switches cover every field that ec.h lists.
char const* UnreadableField(ECFileHeaderField field)
{
    switch (field) {
    case EC_FILE_MAGIC_IDX:
        return "Cannot read from";
    case EC_FILE_RELOC_OFFSET_IDX:
        return "Cannot read relocation table offset from";
    case EC_FILE_DEBUG_OFFSET_IDX:
        return "Cannot read debug section offset from";
    case EC_FILE_PROGRAM_OFFSET_IDX:
        return "Cannot read program section offset from";
    case EC_FILE_HEADER_FIELDS:
        break;
    }
    return "";
}

char const* UnreadableField(ECRelocEntryField field)
{
    switch (field) {
    case EC_RELOC_NAME_FIELD:
        return "Cannot read offset of identifier of relocation";
    case EC_RELOC_NUM_VALUES_FIELD:
        return "Cannot read the number of values having relocation";
    case EC_RELOC_ARRAY_FIELD:
        return "Cannot read offset of relocation";
    case EC_RELOC_ENTRY_FIELDS:
        break;
    }
    return "";
}

char const* UnreadableField(ECDebugEntryField field)
{
    switch (field) {
    case EC_DEBUG_TEXT_FIELD:
        return "Cannot read offset of string associated with debug information";
    case EC_DEBUG_WORD_FIELD:
        return "Cannot read offset of instruction associated with debug information";
    case EC_DEBUG_ENTRY_FIELDS:
        break;
    }
    return "";
}

char const* UnreadableField(ECProgramHeadField field)
{
    switch (field) {
    case EC_PROGRAM_MAGIC_IDX:
        return "Cannot read magic number of Epoch Controller program from";
    case EC_PROGRAM_SIZE_IDX:
        return "Cannot read program size from";
    case EC_PROGRAM_WORDS_IDX:
        break;
    }
    return "";
}

}  // namespace

void Binary::FromFile(std::string const& file_name)
{
    program.clear();
    reloc_table.clear();
    reloc_index.Drop();
    debug_info.clear();

    std::string const in_file = "' binary file";
    auto fail = [&file_name, &in_file](std::string const& what) {
        throw BaseError(what + " '" + file_name + in_file);
    };
    auto fail_entry = [&file_name, &in_file](std::string const& what, std::size_t i,
                                             std::string const& rest) {
        throw BaseError(what + " " + std::to_string(i) + " " + rest + " '" + file_name + in_file);
    };
    auto check_string = [&fail_entry, &file_name, &in_file](RawFileReader::StringRead read,
                                                            std::string const& what, std::size_t i) {
        if (read == RawFileReader::StringRead::kEnd) {
            fail_entry(what, i, "from");
        }
        if (read == RawFileReader::StringRead::kOverlap) {
            throw BaseError(what + " " + std::to_string(i) + " from '" + file_name + in_file +
                            ": identifiers and texts overlap");
        }
    };

    // Opened for reading only: a file that may not be written is still a valid input.
    RawFileReader file(file_name);
    if (!file.IsOpen()) {
        throw BaseError("Cannot open file '" + file_name + "'");
    }

    ::ECFileEntry header[EC_FILE_HEADER_FIELDS] = {};
    for (int idx = 0; idx < EC_FILE_HEADER_FIELDS; ++idx) {
        if (!file.ReadField(header[idx])) {
            fail(UnreadableField(static_cast<ECFileHeaderField>(idx)));
        }
        if (idx == EC_FILE_MAGIC_IDX && header[idx] != ECFORGE_BINARY_MAGIC) {
            throw BaseError("Epoch Controller '" + file_name + in_file + " is invalid");
        }
    }
    ::ECFileEntry const reloc_offset = header[EC_FILE_RELOC_OFFSET_IDX];
    ::ECFileEntry const debug_offset = header[EC_FILE_DEBUG_OFFSET_IDX];
    ::ECFileEntry const program_offset = header[EC_FILE_PROGRAM_OFFSET_IDX];
    if (program_offset == 0) {
        throw BaseError("Program section offset in '" + file_name + in_file + " is invalid");
    }

    if (reloc_offset != 0) {
        if (!file.Seek(reloc_offset)) {
            fail("Cannot read relocation table from");
        }
        ::ECFileEntry num_ids = 0;
        if (!file.ReadField(num_ids)) {
            fail("Cannot read relocation table size from");
        }
        ByteRanges arrays;
        std::size_t constexpr kNoEntry = SIZE_MAX;
        std::size_t bad_name = kNoEntry;
        for (std::size_t i = 0; i < num_ids; ++i) {
            ::ECFileEntry entry[EC_RELOC_ENTRY_FIELDS] = {};
            for (int field = 0; field < EC_RELOC_ENTRY_FIELDS; ++field) {
                if (!file.ReadField(entry[field])) {
                    fail_entry(UnreadableField(static_cast<ECRelocEntryField>(field)), i, "from");
                }
            }
            ::ECFileEntry const name_offset = entry[EC_RELOC_NAME_FIELD];
            ::ECFileEntry const num_offsets = entry[EC_RELOC_NUM_VALUES_FIELD];
            ::ECFileEntry const array_offset = entry[EC_RELOC_ARRAY_FIELD];
            // Every identifier relocates at least one word; an empty set would vanish on the next write.
            if (num_offsets == 0) {
                fail_entry("Relocation", i, "has no offsets in");
            }
            uint64_t const next_entry = file.Tell();

            std::string name;
            if (!file.Seek(uint64_t{reloc_offset} + name_offset)) {
                fail_entry("Cannot read identifier of relocation", i, "from");
            }
            check_string(file.ReadString(name), "Cannot read the identifier of relocation", i);
            if (bad_name == kNoEntry && !StringUtils::IsId(name)) {
                bad_name = i;
            }
            uint64_t const array_start = uint64_t{reloc_offset} + array_offset;
            if (!file.Seek(array_start)) {
                fail_entry("Cannot read relocation", i, "from");
            }
            std::vector<uint32_t> offsets;
            if (file.ReadFields(num_offsets, offsets) != num_offsets) {
                fail_entry("Cannot read offsets of relocation", i, "from");
            }
            // Each array lies in bytes of its own, so all of them together fit in the file; entries
            // sharing one long array would otherwise take time and memory that grow with the square
            // of the file size.
            if (!arrays.Claim(array_start, array_start + EC_FIELD_POS(uint64_t{num_offsets}))) {
                throw BaseError("Cannot read offsets of relocation " + std::to_string(i) + " from '" +
                                file_name + in_file + ": offsets arrays overlap");
            }
            reloc_table[name] = std::set<uint32_t>(offsets.begin(), offsets.end());
            if (!file.Seek(next_entry)) {
                fail("Cannot read newx relocation from");
            }
        }
        // Assembly text names a symbol by an identifier; any other name would print as other text,
        // or as other instructions. Checked once the table is read, so that a table damaged in its
        // structure is reported as such.
        if (bad_name != kNoEntry) {
            throw BaseError("Relocation " + std::to_string(bad_name) + " has an invalid identifier in '" +
                            file_name + in_file +
                            ": expected letters, digits and '_', not starting with a digit");
        }
    }

    if (debug_offset != 0) {
        if (!file.Seek(debug_offset)) {
            fail("Cannot read debug information from");
        }
        ::ECFileEntry num_entries = 0;
        if (!file.ReadField(num_entries)) {
            fail("Cannot read debug section size from");
        }
        std::vector<std::pair<::ECFileEntry, ::ECFileEntry>> entries;
        for (std::size_t i = 0; i < num_entries; ++i) {
            ::ECFileEntry entry[EC_DEBUG_ENTRY_FIELDS] = {};
            for (int field = 0; field < EC_DEBUG_ENTRY_FIELDS; ++field) {
                if (!file.ReadField(entry[field])) {
                    fail_entry(UnreadableField(static_cast<ECDebugEntryField>(field)), i, "from");
                }
            }
            entries.emplace_back(entry[EC_DEBUG_TEXT_FIELD], entry[EC_DEBUG_WORD_FIELD]);
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            std::string text;
            if (!file.Seek(uint64_t{debug_offset} + entries[i].first)) {
                fail_entry("Cannot read string associated with debug information", i, "from");
            }
            check_string(file.ReadString(text), "Cannot read the string associated with debug information",
                         i);
            debug_info[entries[i].second] = text;
        }
    }

    if (!file.Seek(program_offset)) {
        fail("Cannot read program section from");
    }
    ::ECFileEntry head[EC_PROGRAM_WORDS_IDX] = {};
    for (int idx = 0; idx < EC_PROGRAM_WORDS_IDX; ++idx) {
        if (!file.ReadField(head[idx])) {
            fail(UnreadableField(static_cast<ECProgramHeadField>(idx)));
        }
        if (idx == EC_PROGRAM_MAGIC_IDX && head[idx] != ECFORGE_PROGRAM_MAGIC) {
            fail("Invalid magic number of Epoch Controller program in");
        }
    }
    ::ECFileEntry const num_words = head[EC_PROGRAM_SIZE_IDX];
    std::size_t const words_read = file.ReadFields(num_words, program);
    if (words_read != num_words) {
        fail("Cannot read program word " + std::to_string(words_read) + " from");
    }
}

}  // namespace EpochController
