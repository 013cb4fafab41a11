// Notes naming the registers and fields an instruction touches, and the listing that carries them.
#include "register_notes.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "instruction_codec.h"
#include "line_break.h"
#include "number_text.h"
#include "register_view.h"
#include "strkit.h"

namespace EcforgeCli {

namespace {

// The column where notes start, unless the instruction is longer.
constexpr std::size_t kNoteColumn = 30;

// Gives the value in hexadecimal, led by the relocation name when there is one: "0x10" or
// "sym(0x10)".
std::string RelocText(Access const& access)
{
    return access.reloc_id.empty() ? fmt::format("0x{:x}", access.value)
                                   : fmt::format("{}(0x{:x})", access.reloc_id, access.value);
}

// The non-zero fields of a full register value: "DIR=STR2BUS SIZE0=8".
std::string DecodedFields(ZunoRegmap::Register const& reg, uint32_t value)
{
    std::vector<std::string> fields;
    for (FieldPart const& part : FieldParts(reg)) {
        // Each field's value is shifted down to bit 0 before it is named: the mask 0xf0 applied to
        // 0x35 gives 3.
        uint32_t const field_value = (value & part.Mask()) >> part.lsb;
        if (field_value != 0) {
            fields.push_back(fmt::format("{}={}", part.name, FieldValueText(part, field_value)));
        }
    }
    // Set bits outside every field are shown together as one reserved value after the fields.
    uint32_t const reserved = value & ReservedBits(reg);
    if (reserved != 0) {
        fields.push_back(fmt::format("reserved=0x{:x}", reserved));
    }
    // Fields are joined with single spaces. A value of zero with no reserved bits gives an empty
    // text.
    return fmt::format("{}", fmt::join(fields, " "));
}

// The one piece that bits lsb..msb of `reg` are, or nothing.
std::optional<FieldPart> OnePiece(ZunoRegmap::Register const& reg, Access const& access)
{
    std::optional<std::vector<FieldPart>> const parts = PartsOfRange(reg, access.lsb, access.msb);
    // A range that splits into no parts, or into more than one, is not a single piece.
    if (!parts || parts->size() != 1) {
        return std::nullopt;
    }
    return parts->front();
}

// The value of a bit range: the name the map gives it when the range is one field, else the number.
std::string RangeValueText(ZunoRegmap::Register const& reg, Access const& access)
{
    std::optional<FieldPart> const piece = OnePiece(reg, access);
    return piece ? FieldValueText(*piece, access.value) : FieldValueText(access.value);
}

// "STRENG0.CTRL.DIR", "CLKCTRL.BGATES[14] DECUN0", "STRENG0.CTRL.SIZE0..SIZE1", or the register
// and the range when the range is no run of fields.
std::string RangeName(ZunoRegmap::RegisterRef const& ref, Access const& access)
{
    std::string const reg_name = ref.Name();
    std::optional<std::vector<FieldPart>> const parts = PartsOfRange(*ref.reg, access.lsb, access.msb);
    std::string const bits = access.lsb == access.msb ? fmt::format("[{}]", access.lsb)
                                                      : fmt::format("[{}:{}]", access.lsb, access.msb);
    // A range with no field parts is shown by register and bits, for example "CTRL[3:5] (not a
    // field)".
    if (!parts || parts->empty()) {
        return reg_name + bits + " (not a field)";
    }
    FieldPart const& first = parts->front();
    FieldPart const& last = parts->back();
    // A single piece counts as a whole field only when it spans the field's full width. Part of a
    // field keeps its bit range in the name.
    bool const whole_field = parts->size() == 1 && first.width == first.field->width;
    if (whole_field) {
        return reg_name + "." + first.name;
    }
    // Several parts are named by the first and last only, joined by "..".
    std::string const names = parts->size() == 1 ? first.name : first.name + ".." + last.name;
    return reg_name + bits + " " + names;
}

std::string NoteOf(Access const& access)
{
    std::optional<ZunoRegmap::RegisterRef> const ref = ZunoRegmap::FindRegister(access.ip_id, access.reg_id);
    if (!ref) {
        return UnmappedName(access) + " (not in the register map)";
    }
    // A ranged access is named by its bits and fields. A full access is named by the register
    // alone.
    bool const ranged = access.field_instr || !access.WholeRegister();
    std::string const name = ranged ? RangeName(*ref, access) : ref->Name();
    switch (access.kind) {
    case Access::Kind::kRead:
        return name;
    case Access::Kind::kPoll:
        // A poll shows the value it waits for. A ranged poll names the value through its field
        // when the range is one piece.
        return name + " == " + (ranged ? RangeValueText(*ref->reg, access) : RelocText(access));
    case Access::Kind::kWrite:
        break;
    }
    // A ranged write with a relocation shows the relocation text rather than a field value name.
    if (ranged) {
        return name + " = " +
               (access.reloc_id.empty() ? RangeValueText(*ref->reg, access) : RelocText(access));
    }
    std::string note = name + " = " + RelocText(access);
    // Field decoding is added only for a full write without a relocation, after a colon.
    std::string const fields =
        access.reloc_id.empty() ? FieldsNote(access.ip_id, access.reg_id, access.value) : "";
    return fields.empty() ? note : note + ": " + fields;
}

std::vector<std::string> NotesOf(std::vector<Access> const& accesses)
{
    std::vector<std::string> notes;
    for (Access const& access : accesses) {
        notes.push_back(NoteOf(access));
    }
    return notes;
}

// Appends the lines of an entry of the assembly text `text` with `notes` after its first line.
void AppendAnnotatedLines(std::string& out, std::string const& text, std::vector<std::string> const& notes,
                          uint32_t offset, bool with_offsets)
{
    // Notes go on the first line only. With offsets, that line starts with the offset
    // right-aligned to three columns plus a space, and later lines are indented four spaces to
    // match.
    std::vector<std::string> const lines = StringUtils::GetLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line;
        if (with_offsets) {
            line = i == 0 ? StringUtils::PrintDec(offset, 3, ' ') + " " : std::string(4, ' ');
        }
        line += lines[i];
        out += i == 0 ? AppendNotes(line, notes) : line;
        out += '\n';
    }
}

}  // namespace

std::string RegisterWordName(unsigned ip_id, unsigned reg_id)
{
    std::optional<ZunoRegmap::RegisterRef> const ref = ZunoRegmap::FindRegister(ip_id, reg_id);
    return ref ? ref->Name() : fmt::format("unit {} register {} (not in the register map)", ip_id, reg_id);
}

std::string FieldsNote(unsigned ip_id, unsigned reg_id, uint32_t value)
{
    std::optional<ZunoRegmap::RegisterRef> const ref = ZunoRegmap::FindRegister(ip_id, reg_id);
    return ref && HasFields(*ref->reg) ? DecodedFields(*ref->reg, value) : std::string();
}

std::vector<std::string> RegisterNotes(EpochController::InstrBase const& instr)
{
    return NotesOf(AccessesOf(instr));
}

// Lines shorter than column 30 are padded out to it, and longer lines get one space. Each further
// note goes on its own line, starting at column 30.
std::string AppendNotes(std::string const& line, std::vector<std::string> const& notes)
{
    if (notes.empty()) {
        return line;
    }
    std::string const pad(kNoteColumn, ' ');
    std::string text = line;
    // A 12-character line gets 18 spaces, so its note starts at column 30.
    text += line.size() < kNoteColumn ? std::string(kNoteColumn - line.size(), ' ') : std::string(" ");
    text += "; " + notes.front();
    for (std::size_t i = 1; i < notes.size(); ++i) {
        text += "\n" + pad + "; " + notes[i];
    }
    return text;
}

void AppendAnnotatedEntry(std::string& out, EpochController::InstrBase const& instr, uint32_t offset,
                          bool with_offsets)
{
    AppendAnnotatedLines(out, instr.ToAsm(), RegisterNotes(instr), offset, with_offsets);
}

void AppendAnnotatedRecord(std::string& out, RecordEntry const& entry, uint32_t offset, bool with_offsets)
{
    // A debug text is wrapped as an InstrDebugInfo and goes through the instruction path, so it is
    // laid out the same way as in AnnotatedAsm.
    if (entry.IsDebugInfo()) {
        AppendAnnotatedEntry(out, EpochController::InstrDebugInfo(*entry.debug_text), offset, with_offsets);
        return;
    }
    // The line is written in place, its notes after it; only a text with a line break (a symbol
    // name can hold one) goes through the line splitting of AppendAnnotatedLines.
    std::size_t const line_start = out.size();
    if (with_offsets) {
        NumberText::AppendDecimal(out, offset, 3, ' ');
        out += ' ';
    }
    std::size_t const text_start = out.size();
    EpochController::AppendRecordAsm(out, *entry.record, *entry.store);
    std::vector<Access> const accesses = AccessesOf(*entry.record, *entry.store);
    // When the text holds a line break, everything from line_start is dropped and written again
    // through AppendAnnotatedLines.
    if (FindLineBreak(out, text_start) != std::string::npos) {
        std::string const text = out.substr(text_start);
        out.resize(line_start);
        AppendAnnotatedLines(out, text, NotesOf(accesses), offset, with_offsets);
        return;
    }
    // The width includes the offset column, so the notes line up at column 30 as AppendNotes
    // places them.
    std::size_t const width = out.size() - line_start;
    for (std::size_t i = 0; i < accesses.size(); ++i) {
        if (i == 0) {
            out.append(width < kNoteColumn ? kNoteColumn - width : 1, ' ');
        } else {
            out += '\n';
            out.append(kNoteColumn, ' ');
        }
        out += "; ";
        out += NoteOf(accesses[i]);
    }
    out += '\n';
}

std::string AnnotatedAsm(EpochController::Program const& program, bool with_offsets)
{
    std::string result;
    unsigned offset = 0;
    // Offsets advance by each instruction's size in words, matching the offsets CheckProgram
    // reports.
    for (auto const& instr : program.GetInstructions()) {
        AppendAnnotatedEntry(result, *instr, offset, with_offsets);
        offset += instr->GetSize();
    }
    return result;
}

// Cuts each line at its first ';', but keeps whole any line whose first non-blank characters are
// ";;". The padding before a cut note stays, and line breaks are kept as they were.
std::string DropNotes(std::string const& text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = FindLineBreak(text, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::size_t const first = text.find_first_not_of(" \t\f\v", start);
        // The first + 1 < end test keeps a ';' that is the last character of the line from
        // counting as ";;".
        bool const debug =
            first != std::string::npos && first + 1 < end && text[first] == ';' && text[first + 1] == ';';
        std::size_t const cut =
            debug ? end
                  : static_cast<std::size_t>(std::find(text.begin() + start, text.begin() + end, ';') -
                                             text.begin());
        result.append(text, start, cut - start);
        std::size_t next = end;
        if (next < text.size()) {
            // A "\r\n" pair is copied as one break, and any other break character is copied alone.
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        }
        result.append(text, end, next - end);
        start = next;
    }
    return result;
}

}  // namespace EcforgeCli
