// Binary: an encoded Epoch Controller program with its relocation table and debug information.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace EpochController {

class BinaryFile;

class Binary {
  public:
    // Relocation identifier -> ascending word offsets whose value is relative to that symbol.
    // Identifiers are ordered byte-wise; the position of an identifier in this order is its
    // relocation index.
    using RelocTable = std::map<std::string, std::set<uint32_t>>;
    // Word offset -> text attached to the instruction starting there (or to the program end).
    using DebugInfo = std::map<uint32_t, std::string>;

    // Relocation index returned for an identifier that is not in the table.
    static constexpr unsigned int kNoRelocIdx = 0xFFFFFFFFu;

    // Builds an empty image.
    Binary() = default;

    // Return the program words, the relocation table and the debug information.
    std::vector<uint32_t> const& GetProgram() const { return program; }
    RelocTable const& GetRelocTable() const { return reloc_table; }
    DebugInfo const& GetDebugInfo() const { return debug_info; }

    // Returns the relocation index of `reloc_id`, or kNoRelocIdx.
    unsigned int GetRelocIdx(std::string const& reloc_id) const;
    // Returns the identifier with relocation index `idx`, or an empty string.
    std::string const& GetRelocId(unsigned int idx) const;
    // Returns the first identifier, in identifier order, whose offsets hold `offset`, or an empty string.
    std::string const& FindRelocId(uint32_t offset) const;

    // Appends one program word and returns its offset. Inline: encoding calls it for every word.
    uint32_t AddWord(uint32_t word)
    {
        program.push_back(word);
        return static_cast<uint32_t>(program.size() - 1);
    }
    // Makes room for `num_words` program words in all, so that appending them moves nothing.
    void ReserveWords(std::size_t num_words) { program.reserve(num_words); }
    // Records that the word at `offset` is relative to `reloc_id` (created on first use).
    void AddReloc(std::string const& reloc_id, uint32_t offset);
    // Empties the image; the room of its program words is kept for the next image.
    void Clear();

    // While a batch lives, AddReloc of its image only notes identifier and offset; the batch files
    // them into the table when it ends, in one ascending pass per identifier. Encoding a program
    // adds one offset per relocatable word, and filing each at once would look its identifier up
    // in the table every time and scatter the sets' nodes.
    class RelocBatch {
      public:
        explicit RelocBatch(Binary& binary);
        ~RelocBatch();
        RelocBatch(RelocBatch const&) = delete;
        RelocBatch& operator=(RelocBatch const&) = delete;

      private:
        Binary& binary;
    };
    // Attaches `text` to `offset`, joining it to an existing text with a line feed.
    void AddDebugInfo(unsigned int offset, std::string const& text);

    // Returns the full dump: program words, relocation table and debug information under headings.
    std::string ToString(std::string const& prefix) const;
    // Returns one line per instruction: the first word in binary, the other words in hexadecimal.
    std::string ProgramToString(std::string const& prefix) const;
    // Returns one line per relocation identifier with its offsets.
    std::string RelocTableToString(std::string const& prefix) const;
    // Returns one line per debug entry with its offset and text.
    std::string DebugInfoToString(std::string const& prefix) const;

    // Lays the image out as an EC binary file, without the header when `remove_header` and
    // both tables are empty.
    BinaryFile GetBinaryFile(bool remove_header) const;
    // Writes the image as a raw (".bin") or C-array (".c") EC binary file.
    void ToFile(std::string const& file_name, bool remove_header) const;
    // Replaces the contents with those of a raw EC binary file.
    void FromFile(std::string const& file_name);

  private:
    // Word offset -> first identifier, in identifier order, whose offsets hold it: decoding asks once
    // per value word, and a walk through the table each time grows with the square of the program.
    // The pairs are sorted by offset, and decoding asks in ascending order: each search starts
    // where the one before ended, so a program is looked up in one forward walk over memory
    // that lies in order (a hash table would jump around a large image). Built on the first
    // lookup and dropped whenever the table changes; a copy starts without it, since it points
    // into the table it was built from.
    class RelocIndex {
      public:
        RelocIndex() = default;
        RelocIndex(RelocIndex const&) {}
        RelocIndex& operator=(RelocIndex const&)
        {
            Drop();
            return *this;
        }

        // Returns the identifier of `offset`, or null.
        std::string const* Find(RelocTable const& table, uint32_t offset);
        void Drop()
        {
            ids.clear();
            built = false;
            next = 0;
        }

      private:
        std::vector<std::pair<uint32_t, std::string const*>> ids;
        bool built = false;
        std::size_t next = 0;  // where the search for a higher offset than the last one starts
    };

    // The relocations a RelocBatch has noted: the identifiers in order of first use, each with its
    // offsets in the order they came.
    struct PendingRelocs {
        bool active = false;
        std::vector<std::pair<std::string, std::vector<uint32_t>>> ids;
        std::unordered_map<std::string, std::size_t> index;  // identifier -> its position in `ids`
        std::size_t last_id = 0;  // the identifier of the latest offset, which the next one most often shares
    };

    // Files the noted relocations into the table.
    void FileRelocs();

    std::vector<uint32_t> program;
    RelocTable reloc_table;
    PendingRelocs pending;
    DebugInfo debug_info;
    mutable RelocIndex reloc_index;
};

}  // namespace EpochController
