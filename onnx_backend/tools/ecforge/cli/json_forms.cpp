// The JSON documents of the ecforge tool, built with nlohmann::json in a fixed key order.
#include "json_forms.h"

#include "blob_header_names.h"
#include "blob_relocations.h"
#include "instructions.h"
#include "size_columns.h"
#include "text_escapes.h"

namespace EcforgeCli {

namespace {

using EpochController::Event;
using EpochController::RegisterValue;
using EpochController::SemanticDifference;

// Sets "symbol" only when the value is symbolic, so a plain value lists as {"value": n} and a
// symbolic one adds its reloc_id beside the value.
Json ValueJson(RegisterValue const& value)
{
    Json json;
    json["value"] = value.value;
    if (value.IsSymbolic()) {
        json["symbol"] = value.reloc_id;
    }
    return json;
}

char const* KindName(Event::Kind kind)
{
    switch (kind) {
    case Event::Kind::kWrite:
        return "write";
    case Event::Kind::kPoll:
        return "poll";
    case Event::Kind::kWait:
        return "wait";
    case Event::Kind::kMarker:
        return "marker";
    case Event::Kind::kStop:
        return "stop";
    case Event::Kind::kNotExecuted:
        return "not_executed";
    }
    // A kind value outside the listed enumerators falls out of the switch and gets the empty name.
    return "";
}

// Adds the fields of `event` to `json`: its word, its line in an assembly input, what it did.
void AddEvent(Json& json, Event const& event, Input const& input)
{
    json["word"] = event.word_offset;
    // The line key is set only when LineOf gives a nonzero line, so events of inputs without a
    // known line leave it out instead of writing 0.
    if (unsigned const line = input.LineOf(event.word_offset)) {
        json["line"] = line;
    }
    json["kind"] = KindName(event.kind);
    json["instruction"] = EpochController::InstrBase::OpcodeToMnemonic(event.opcode);
    // Writes carry unit, register and both values; every other kind carries its text instead.
    if (event.IsWrite()) {
        json["unit"] = event.unit;
        json["register"] = event.reg;
        json["old"] = ValueJson(event.old_value);
        json["new"] = ValueJson(event.new_value);
    } else {
        json["text"] = event.text;
    }
}

Json SideJson(SemanticDifference::Side const& side, Input const& input)
{
    Json json;
    json["present"] = side.present;
    // An absent side has no event to list, only its count.
    if (side.present) {
        AddEvent(json, side.event, input);
    } else {
        json["count"] = side.count;
    }
    return json;
}

Json DifferenceJson(SemanticDifference const& difference, Input const& a, Input const& b)
{
    Json json;
    switch (difference.kind) {
    case SemanticDifference::Kind::kNone:
        // A default-constructed Json is null, so a kNone difference appears in the differences
        // array as null.
        break;
    case SemanticDifference::Kind::kWrite:
        json["kind"] = "write";
        json["unit"] = difference.unit;
        json["register"] = difference.reg;
        json["write_number"] = difference.write_number;
        json["event_number"] = difference.event_number;
        // The key stays in the document either way: with event_number 0 it is null, otherwise it
        // holds after_event, so readers see a fixed set of keys for writes.
        json["after_event"] = difference.event_number == 0 ? Json(nullptr) : Json(difference.after_event);
        json["a"] = SideJson(difference.a, a);
        json["b"] = SideJson(difference.b, b);
        break;
    case SemanticDifference::Kind::kEvent:
        json["kind"] = "event";
        json["event_number"] = difference.event_number;
        json["a"] = SideJson(difference.a, a);
        json["b"] = SideJson(difference.b, b);
        break;
    case SemanticDifference::Kind::kFinalState:
        json["kind"] = "final_state";
        json["unit"] = difference.unit;
        json["register"] = difference.reg;
        // Final-state differences compare register contents only, so each side gives just its
        // value and not a whole event.
        json["a"] = ValueJson(difference.a.value);
        json["b"] = ValueJson(difference.b.value);
        break;
    }
    return json;
}

}  // namespace

void WriteRunJson(EpochController::RunResult const& result, Input const& input,
                  std::function<void(std::string const&)> const& write)
{
    // A value `depth` levels down, as dump(2) indents it.
    auto const indented = [](Json const& value, std::size_t depth) {
        // Every newline inside the dumped value is replaced by a newline plus 2*depth spaces; at
        // depth 2 each line after the first gains four spaces, so an event's closing brace lines
        // up with the four-space lead written before it.
        std::string const margin = "\n" + std::string(2 * depth, ' ');
        std::string text = JsonText(value);
        // The next search starts past the inserted margin, whose own leading newline would
        // otherwise be found again forever.
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + margin.size())) {
            text.replace(at, 1, margin);
        }
        return text;
    };
    auto const member = [&indented](Json const& value) { return indented(value, 1); };
    // The head, the event list and the tail are joined by hand because the events are streamed
    // rather than kept in one tree; member() dumps and quotes the program name like any other
    // value.
    std::string text = "{\n  \"program\": " + member(input.GetName()) +
                       ",\n  \"stopped\": " + member(result.stopped) + ",\n  \"events\": [";
    // 2^20 = 1048576 bytes: text goes to `write` once it reaches that size, so memory holds about
    // one chunk and not the whole run. Flushing happens only after a whole event, so a piece can
    // exceed the chunk by one event.
    std::size_t constexpr kChunk = std::size_t{1} << 20;
    for (std::size_t i = 0; i < result.events.size(); ++i) {
        Json event;
        AddEvent(event, result.events[i], input);
        // Only the first event goes without a leading comma.
        text += (i == 0 ? "\n    " : ",\n    ") + indented(event, 2);
        if (text.size() >= kChunk) {
            write(text);
            text.clear();
        }
    }
    // No events gives "[]" on the key's line; otherwise the bracket closes on its own line at
    // depth 1.
    text += result.events.empty() ? "]" : "\n  ]";
    Json registers = Json::array();
    for (auto const& entry : result.registers.NonZero()) {
        Json reg;
        reg["unit"] = entry.unit;
        reg["register"] = entry.reg;
        // The same value and symbol fields as ValueJson, flattened into the register entry.
        reg["value"] = entry.value.value;
        if (entry.value.IsSymbolic()) {
            reg["symbol"] = entry.value.reloc_id;
        }
        registers.push_back(std::move(reg));
    }
    // This last write always happens, even for an empty run, and ends the document with a newline.
    write(text + ",\n  \"final_registers\": " + member(registers) + "\n}\n");
}

Json DiffJson(Input const& a, Input const& b, std::vector<SemanticDifference> const& shown, std::size_t count)
{
    Json json;
    json["a"] = a.GetName();
    json["b"] = b.GetName();
    // Equivalence and the count come from `count`, not from `shown`: with count 12 and three
    // shown, difference_count is 12 and the array holds three entries.
    json["equivalent"] = count == 0;
    json["difference_count"] = count;
    // Set before the loop so that no shown differences still give [] rather than null.
    json["differences"] = Json::array();
    for (SemanticDifference const& difference : shown) {
        json["differences"].push_back(DifferenceJson(difference, a, b));
    }
    return json;
}

Json BlobsJson(EpochController::BlobHeader const& header, std::string const& file)
{
    Json json;
    json["file"] = file;
    json["blobs"] = Json::array();
    for (EpochController::Blob const& blob : header.GetBlobs()) {
        Json entry;
        entry["name"] = blob.name;
        entry["array"] = blob.array;
        // The document gives blob.line plus one.
        entry["line"] = blob.line + 1;
        entry["relocatable"] = blob.relocatable;
        entry["image_bytes"] = blob.image.size();
        entry["program_words"] = blob.ProgramWords();
        entry["runtime_words"] = blob.runtime_words;
        entry["per_inference"] = blob.per_inference;
        entry["previous_bases"] = blob.previous_bases;
        // Set as an empty array first so that a blob without relocations still lists
        // "relocations": [].
        entry["relocations"] = Json::array();
        for (ListedRelocation const& relocation : ListedRelocations(blob, file)) {
            Json reloc;
            reloc["symbol"] = relocation.symbol;
            reloc["index"] = relocation.index;
            reloc["base_symbol"] = relocation.base_symbol;
            reloc["kind"] = KindName(relocation.kind);
            entry["relocations"].push_back(std::move(reloc));
        }
        json["blobs"].push_back(std::move(entry));
    }
    return json;
}

namespace {

// Adds the figures of the size columns that the JSON document gives.
void AddSizeFigures(Json& json, SizeTotals const& size)
{
    for (SizeColumn const& column : SizeColumns()) {
        // Columns without a json key are left out of the JSON; the others appear in the order
        // SizeColumns gives.
        if (column.json_key != nullptr) {
            json[column.json_key] = column.value(size);
        }
    }
}

}  // namespace

Json SizeJson(std::vector<ProgramSize> const& sizes)
{
    Json json;
    json["blobs"] = Json::array();
    // ProgramNames works on all sizes at once; names[i] belongs to sizes[i].
    std::vector<std::string> const names = ProgramNames(sizes);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        ProgramSize const& size = sizes[i];
        Json entry;
        entry["name"] = names[i];
        entry["file"] = size.file;
        // An empty blob name is written as null rather than "".
        entry["blob"] = size.blob.empty() ? Json() : Json(size.blob);
        entry["relocatable"] = size.relocatable;
        AddSizeFigures(entry, TotalOf(size));
        entry["epoch_words"] = Json::array();
        for (EpochSize const& epoch : size.epochs) {
            entry["epoch_words"].push_back(
                Json{{"epoch", epoch.epoch}, {"first_word", epoch.first_word}, {"words", epoch.words}});
        }
        entry["relocations"] = Json::array();
        for (RelocationSize const& relocation : size.relocations) {
            entry["relocations"].push_back(Json{{"symbol", relocation.symbol},
                                                {"index", relocation.index},
                                                {"kind", KindName(relocation.kind)},
                                                {"words", relocation.words},
                                                {"base_symbol", relocation.base_symbol}});
        }
        json["blobs"].push_back(std::move(entry));
    }
    // The total uses the same columns as each entry, so their figure keys match.
    SizeTotals const total = TotalOf(sizes);
    // operator[] creates the "total" member; it becomes an object on its first key.
    Json& total_json = json["total"];
    AddSizeFigures(total_json, total);
    total_json["relocations"] = Json{{"all", total.relocations.all},
                                     {"per_inference", total.relocations.per_inference},
                                     {"network_init", total.relocations.network_init},
                                     {"not_applied", total.relocations.not_applied},
                                     {"unclassified", total.relocations.unclassified}};
    return json;
}

std::string BlobHeaderNamesJson()
{
    namespace Names = EpochController::BlobHeaderNames;
    Json json;
    json["image_suffix"] = Names::kImageSuffix;
    json["reloc_table_ptr_suffix"] = Names::kRelocTablePtrSuffix;
    json["prev_bases_suffix"] = Names::kPrevBasesSuffix;
    json["reloc_idx_suffix"] = Names::kRelocIdxSuffix;
    json["base_symbol_suffix"] = Names::kBaseSymbolSuffix;
    json["const_section_macro"] = Names::kConstSection;
    json["runtime_section_macro"] = Names::kRuntimeSection;
    json["network_init_prefix"] = Names::kNetworkInitPrefix;
    json["inference_init_prefix"] = Names::kInferenceInitPrefix;
    json["caches_header"] = EC_BLOB_CACHES_HEADER;
    json["header_end"] = EC_BLOB_HEADER_END;
    // Unlike the other forms, this one returns finished text with a trailing newline.
    return JsonText(json) + "\n";
}

}  // namespace EcforgeCli
