// Binary: the encoded program words, relocation lookups, debug information and the text dumps.
#include "binary.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "error_core.h"
#include "instructions.h"
#include "strkit.h"

namespace EpochController {

namespace {

std::string const kNoRelocId;

// A word as 32 binary digits in groups of four separated by ".", most significant first.
std::string GroupedBinary(uint32_t word)
{
    std::string const digits = StringUtils::PrintInt(word, 2, 32, '0');
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < digits.size(); i += 4) {
        groups.push_back(digits.substr(i, 4));
    }
    return StringUtils::Print(groups, ".", "");
}

}  // namespace

unsigned int Binary::GetRelocIdx(std::string const& reloc_id) const
{
    auto const entry = reloc_table.find(reloc_id);
    if (entry == reloc_table.end()) {
        return kNoRelocIdx;
    }
    return static_cast<unsigned int>(std::distance(reloc_table.begin(), entry));
}

std::string const& Binary::GetRelocId(unsigned int idx) const
{
    if (idx >= reloc_table.size()) {
        return kNoRelocId;
    }
    return std::next(reloc_table.begin(), static_cast<std::ptrdiff_t>(idx))->first;
}

std::string const* Binary::RelocIndex::Find(RelocTable const& table, uint32_t offset)
{
    if (!built) {
        for (auto const& entry : table) {
            for (uint32_t const at : entry.second) {
                ids.emplace_back(at, &entry.first);
            }
        }
        // Stable: of the identifiers that hold one offset, the first in identifier order stays first.
        std::stable_sort(ids.begin(), ids.end(),
                         [](auto const& a, auto const& b) { return a.first < b.first; });
        built = true;
        next = 0;
    }
    auto const below = [](std::pair<uint32_t, std::string const*> const& entry, uint32_t wanted) {
        return entry.first < wanted;
    };
    // The first pair at or above `offset`: a few steps from `next` when offsets ascend from call to
    // call, else found by halving from there (or from the start).
    bool const ascending = next == 0 || ids[next - 1].first < offset;
    auto found = ids.begin() + static_cast<std::ptrdiff_t>(ascending ? next : 0);
    for (int step = 0; step < 4 && found != ids.end() && found->first < offset; ++step) {
        ++found;
    }
    if (found != ids.end() && found->first < offset) {
        found = std::lower_bound(found, ids.end(), offset, below);
    }
    next = static_cast<std::size_t>(found - ids.begin());
    if (found == ids.end() || found->first != offset) {
        return nullptr;
    }
    ++next;
    return found->second;
}

std::string const& Binary::FindRelocId(uint32_t offset) const
{
    std::string const* const id = reloc_index.Find(reloc_table, offset);
    return id != nullptr ? *id : kNoRelocId;
}

void Binary::AddReloc(std::string const& reloc_id, uint32_t offset)
{
    if (pending.active) {
        if (pending.ids.empty() || pending.ids[pending.last_id].first != reloc_id) {
            // Hashed: a program may use as many identifiers as it has values.
            auto const [known, added] = pending.index.try_emplace(reloc_id, pending.ids.size());
            if (added) {
                pending.ids.emplace_back(reloc_id, std::vector<uint32_t>());
            }
            pending.last_id = known->second;
        }
        pending.ids[pending.last_id].second.push_back(offset);
        return;
    }
    reloc_index.Drop();
    // Encoding appends positions in ascending order: the end is where each one goes.
    std::set<uint32_t>& offsets = reloc_table[reloc_id];
    offsets.emplace_hint(offsets.end(), offset);
}

void Binary::Clear()
{
    program.clear();
    reloc_table.clear();
    reloc_index.Drop();
    debug_info.clear();
    pending.ids.clear();
    pending.index.clear();
    pending.last_id = 0;
}

Binary::RelocBatch::RelocBatch(Binary& binary) : binary(binary)
{
    binary.FileRelocs();
    binary.pending.active = true;
}

Binary::RelocBatch::~RelocBatch()
{
    binary.pending.active = false;
    binary.FileRelocs();
}

// Each identifier's offsets go into its set in one pass: inserted at the end, each ascending
// offset costs no search.
void Binary::FileRelocs()
{
    if (!pending.ids.empty()) {
        reloc_index.Drop();
    }
    for (auto const& [reloc_id, offsets] : pending.ids) {
        reloc_table[reloc_id].insert(offsets.begin(), offsets.end());
    }
    pending.ids.clear();
    pending.index.clear();
    pending.last_id = 0;
}

void Binary::AddDebugInfo(unsigned int offset, std::string const& text)
{
    auto const entry = debug_info.find(offset);
    if (entry != debug_info.end()) {
        entry->second += "\n" + text;
    } else {
        debug_info.emplace(offset, text);
    }
}

std::string Binary::ToString(std::string const& prefix) const
{
    std::string const inner = prefix + "  ";
    return prefix + "Epoch Controller Program:\n" + ProgramToString(inner) + prefix + "Relocation Table:\n" +
           RelocTableToString(inner) + prefix + "Debug Information:\n" + DebugInfoToString(inner);
}

// A word that starts no valid instruction (possible only in a damaged file) is shown alone and
// the dump goes on with the next word.
std::string Binary::ProgramToString(std::string const& prefix) const
{
    std::string text;
    unsigned pos = 0;
    while (pos < program.size()) {
        unsigned const start = pos;
        unsigned next = start + 1;
        try {
            std::unique_ptr<InstrBase> const instr(InstrBase::FromBinary(*this, pos));
            if (instr != nullptr) {
                next = pos;
            }
        } catch (BaseError const&) {
            next = start + 1;
        }
        text += prefix + GroupedBinary(program[start]);
        for (unsigned i = start + 1; i < next; ++i) {
            text += " " + StringUtils::PrintInt(program[i], 16, 8, '0');
        }
        text += "\n";
        pos = next;
    }
    return text;
}

std::string Binary::RelocTableToString(std::string const& prefix) const
{
    std::string text;
    for (auto const& entry : reloc_table) {
        text += prefix + "id: " + entry.first + ", offsets: [ " + StringUtils::Print(entry.second, ", ", "") +
                " ]\n";
    }
    return text;
}

std::string Binary::DebugInfoToString(std::string const& prefix) const
{
    std::string text;
    for (auto const& entry : debug_info) {
        text += prefix + "offset: " + std::to_string(entry.first) + ", info: '" + entry.second + "'\n";
    }
    return text;
}

}  // namespace EpochController
