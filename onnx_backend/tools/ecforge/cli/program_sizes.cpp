// Sizes of EC programs: the images and runtime arrays a blob header declares, or what a binary would
// need, with the words of every epoch and of every relocation.
#include "program_sizes.h"

#include <algorithm>
#include <utility>

#include "binary_file.h"
#include "ec.h"
#include "input.h"
#include "instructions.h"

namespace EcforgeCli {

namespace {

using EpochController::InstrBase;

// The device the header is compiled for, a Cortex-M55: 32-bit pointers, and uint64_t arrays aligned to
// 8 bytes. The runtime objects of a blob are 8-byte aligned copies and 4-byte pointers and bases.
constexpr uint64_t kDevicePointerBytes = 4;
constexpr uint64_t kRuntimeCopyAlignment = 8;

// Bytes of the uint64_t array that holds an image of `image_bytes` bytes.
uint64_t ArrayBytes(uint64_t image_bytes)
{
    return (image_bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t) * sizeof(uint64_t);
}

// Adds the entry `instr`, which starts at the word offset `offset`, to `epochs`: a label opens an epoch,
// and every entry after it counts in its words.
void AddToEpochs(std::vector<EpochSize>& epochs, RecordEntry const& entry, uint32_t offset)
{
    if (!entry.IsDebugInfo() && entry.record->opcode == InstrBase::OP_LABEL) {
        EpochSize epoch;
        epoch.epoch = entry.record->Get(EpochController::Member::kLabel);
        epoch.first_word = offset;
        epochs.push_back(epoch);
    }
    if (!epochs.empty()) {
        epochs.back().words = offset + entry.Words() - epochs.back().first_word;
    }
}

// Measures what the program of `input` holds; the caller fills in what its container declares.
ProgramSize Measure(Input& input)
{
    EpochController::Binary const& binary = input.GetBinary();
    ProgramSize size;
    size.file = input.GetName();
    size.words = static_cast<uint32_t>(binary.GetProgram().size());
    input.ForEachRecord([&size](RecordEntry const& entry, uint32_t offset) {
        AddToEpochs(size.epochs, entry, offset);
        return true;
    });
    unsigned index = 0;
    for (auto const& entry : binary.GetRelocTable()) {
        RelocationSize relocation;
        relocation.symbol = entry.first;
        relocation.index = index++;
        relocation.words = entry.second.size();
        size.relocations.push_back(std::move(relocation));
    }
    size.relocatable = !size.relocations.empty();
    size.flash_bytes = ArrayBytes(input.GetImageSize());
    if (size.relocatable) {
        size.runtime_copy_bytes = EpochController::RuntimeArrayElements(size.words) * sizeof(uint64_t);
    }
    return size;
}

// Completes `size` with what the header declares for `blob`: its arrays and when its relocations apply.
void Declared(ProgramSize& size, EpochController::Blob const& blob)
{
    size.blob = blob.name;
    size.relocatable = size.relocatable || blob.relocatable;
    if (blob.runtime_words != 0 || blob.relocatable) {
        size.runtime_copy_bytes = blob.runtime_words * sizeof(uint64_t);
    }
    size.previous_base_bytes = blob.previous_bases * sizeof(ECAddr);
    // A blob with per-inference relocations keeps its relocation-table pointer beside its previous
    // bases, a static in the runtime section; the network init function keeps any other blob's
    // pointer on its stack.
    if (blob.per_inference) {
        size.table_pointer_bytes = kDevicePointerBytes;
    }
    // The compiler puts a blob's 4-byte objects next to its runtime copy, which must start on an 8-byte
    // boundary: each blob's group of them ends padded to 8 bytes, as an -O2 build with the Cortex-M55
    // flags (-fdata-sections) lays them out. Other orders may need less padding.
    uint64_t const small_objects = size.previous_base_bytes + size.table_pointer_bytes;
    size.padding_bytes =
        (kRuntimeCopyAlignment - small_objects % kRuntimeCopyAlignment) % kRuntimeCopyAlignment;
    for (RelocationSize& relocation : size.relocations) {
        for (EpochController::BlobRelocation const& declared : blob.relocations) {
            if (declared.symbol == relocation.symbol) {
                relocation.kind = declared.kind;
                relocation.base_symbol = declared.base_symbol;
            }
        }
    }
}

}  // namespace

std::vector<ProgramSize> SizesOf(std::string const& path, std::string const& blob)
{
    std::vector<ProgramSize> sizes;
    if (IsBinaryFileWithHeader(path)) {
        Input input(path, blob);
        sizes.push_back(Measure(input));
        return sizes;
    }
    std::string content = ReadWholeFile(path);
    std::string const name = DisplayName(path);
    if (DetectForm(content, path) != InputForm::kCSource) {
        Input input(path, blob, std::move(content));
        sizes.push_back(Measure(input));
        return sizes;
    }
    EpochController::BlobHeader const header(content, name);
    std::vector<EpochController::Blob const*> chosen;
    if (blob.empty()) {
        for (EpochController::Blob const& each : header.GetBlobs()) {
            chosen.push_back(&each);
        }
    } else {
        chosen.push_back(&ChooseBlob(header, blob, name));
    }
    for (EpochController::Blob const* each : chosen) {
        Input input =
            Input::OfBlob(header.GetBlobs().size() > 1 ? name + "(" + each->name + ")" : name, each->image);
        sizes.push_back(Measure(input));
        sizes.back().file = name;
        Declared(sizes.back(), *each);
    }
    return sizes;
}

RelocationCounts CountRelocations(ProgramSize const& size)
{
    RelocationCounts counts;
    for (RelocationSize const& relocation : size.relocations) {
        ++counts.all;
        if (!relocation.kind) {
            ++counts.unclassified;
            continue;
        }
        switch (*relocation.kind) {
        case EpochController::RelocationKind::kPerInference:
            ++counts.per_inference;
            break;
        case EpochController::RelocationKind::kNetworkInit:
            ++counts.network_init;
            break;
        case EpochController::RelocationKind::kNotApplied:
            ++counts.not_applied;
            break;
        }
    }
    return counts;
}

SizeTotals TotalOf(ProgramSize const& size)
{
    SizeTotals total;
    total.flash_bytes = size.flash_bytes;
    total.runtime_copy_bytes = size.runtime_copy_bytes;
    total.previous_base_bytes = size.previous_base_bytes;
    total.table_pointer_bytes = size.table_pointer_bytes;
    total.padding_bytes = size.padding_bytes;
    total.words = size.words;
    total.epochs = size.epochs.size();
    total.relocations = CountRelocations(size);
    return total;
}

SizeTotals TotalOf(std::vector<ProgramSize> const& sizes)
{
    SizeTotals total;
    for (ProgramSize const& size : sizes) {
        SizeTotals const own = TotalOf(size);
        total.flash_bytes += own.flash_bytes;
        total.runtime_copy_bytes += own.runtime_copy_bytes;
        total.previous_base_bytes += own.previous_base_bytes;
        total.table_pointer_bytes += own.table_pointer_bytes;
        total.padding_bytes += own.padding_bytes;
        total.words += own.words;
        total.epochs += own.epochs;
        total.relocations.all += own.relocations.all;
        total.relocations.per_inference += own.relocations.per_inference;
        total.relocations.network_init += own.relocations.network_init;
        total.relocations.not_applied += own.relocations.not_applied;
        total.relocations.unclassified += own.relocations.unclassified;
    }
    return total;
}

std::vector<std::string> ProgramNames(std::vector<ProgramSize> const& sizes)
{
    bool const one_file = std::all_of(
        sizes.begin(), sizes.end(), [&](ProgramSize const& size) { return size.file == sizes.front().file; });
    std::vector<std::string> names;
    for (ProgramSize const& size : sizes) {
        if (size.blob.empty()) {
            names.push_back(size.file);
        } else {
            names.push_back(one_file ? size.blob : size.file + "(" + size.blob + ")");
        }
    }
    return names;
}

std::string KindName(std::optional<EpochController::RelocationKind> kind)
{
    if (!kind) {
        return "unclassified";
    }
    switch (*kind) {
    case EpochController::RelocationKind::kPerInference:
        return "per_inference";
    case EpochController::RelocationKind::kNetworkInit:
        return "network_init";
    case EpochController::RelocationKind::kNotApplied:
        break;
    }
    return "not_applied";
}

}  // namespace EcforgeCli
