// The table-driven codec: every function walks the operands of the record's row and does what each
// operand's form and word field say.
#include "instruction_codec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "binary.h"
#include "error_core.h"
#include "fatal_report.h"
#include "field_checks.h"
#include "number_text.h"
#include "strkit.h"
#include "textscan.h"

namespace EpochController {

// ---- Symbols and records -----------------------------------------------------------------------

SymbolTable::SymbolTable()
{
    Clear();
}

// Clears by rebuilding index 0: an empty string in the deque that names[0] points to, so kNone
// names "" again. The cache is refilled with kNone so that no index from before the clear can be
// returned.
void SymbolTable::Clear()
{
    storage.clear();
    indices.clear();
    // The deque keeps the addresses of its strings when it grows at the end, so the pointers in
    // `names` and the string_view keys in `indices` stay valid as names are added.
    storage.emplace_back();
    names.assign(1, &storage.front());
    recent.fill(kNone);
    next_recent = 0;
}

uint32_t SymbolTable::Intern(std::string_view name)
{
    // The empty name is never put in `indices` or the cache; it always maps straight to kNone.
    if (name.empty()) {
        return kNone;
    }
    // Checks a four-entry cache before the hash lookup. Slots still holding kNone are skipped.
    for (uint32_t const index : recent) {
        if (index != kNone && *names[index] == name) {
            return index;
        }
    }
    uint32_t index = kNone;
    // `indices` is keyed by string_view, so the lookup needs no temporary std::string.
    auto const found = indices.find(name);
    if (found != indices.end()) {
        index = found->second;
    } else {
        // The map key views the copy kept in `storage`, not the caller's text. That is why Clear
        // empties both containers together.
        std::string const& kept = storage.emplace_back(name);
        index = static_cast<uint32_t>(names.size());
        names.push_back(&kept);
        indices.emplace(kept, index);
    }
    // The cache is replaced round-robin. After interning a, b, c, d and then e, the slots hold e,
    // b, c, d and next_recent is 1.
    recent[next_recent] = index;
    next_recent = (next_recent + 1) % recent.size();
    return index;
}

void InstrRecord::ReportMissing(char const* expression)
{
    FatalError::Print(expression, __FILE__, __LINE__, true);
}

// Counts the fixed words of the row, plus the count stored in each value-list operand, because the
// list's values follow the fixed part. For example, a row of 2 words with a list of 3 values takes
// 5 words.
std::size_t InstrRecord::Words() const
{
    InstrInfo const& row = Row();
    std::size_t words = row.words;
    for (std::size_t k = 0; k < row.operands.size(); ++k) {
        if (row.operands[k].form == OperandForm::kValueList) {
            words += operands[k];
        }
    }
    return words;
}

// ---- Encoding ----------------------------------------------------------------------------------
// The encoder and the printer are instantiated once per row over its operands, so that every
// operand's form, word and field are constants where they are used; one function per row is
// picked by the record's opcode.

namespace {

// The rows' indices as a sequence, to instantiate a function per row.
using RowIndices = std::make_index_sequence<std::size(kInstructionSet)>;

// Returns the index of the record's row in kInstructionSet.
std::size_t RowOf(InstrRecord const& record)
{
    // The index is the row's distance from the table's start. It selects the per-row function in
    // the encoder and printer tables.
    return static_cast<std::size_t>(&record.Row() - kInstructionSet);
}

// The words of a row's fixed part, its relocatable value words and its value list.
struct FixedWords {
    // The fixed words start at zero and each operand ORs its field in. Word 0 starts with the
    // opcode.
    uint32_t words[kMaxRowWords] = {};
    // For each relocatable value operand with a symbol, its word within the fixed part, counted
    // from the instruction's first word.
    unsigned reloc_words[kMaxRowWords] = {};
    uint32_t reloc_symbols[kMaxRowWords] = {};
    // How many entries of reloc_words and reloc_symbols are used.
    unsigned relocs = 0;
    // The value list's count, and its first value's index in the store's values. Both stay 0 for a
    // row without a list.
    uint32_t list_count = 0;
    uint32_t list_first = 0;
};

// A writefield range is stored as its width less one: the checks quote that width.
void CheckFieldWidth(uint32_t lsb, uint32_t msb, WordField field)
{
    // Unsigned arithmetic: an MSB one below the LSB wraps the width to 0, which is reported. For
    // example, LSB 4 and MSB 11 give width 8, and the stored 7 must not exceed field.Max().
    uint32_t const width = msb - lsb + 1;
    if (width == 0) {
        FieldChecks::Report("width == 0");
    }
    if (width - 1 > field.Max()) {
        FieldChecks::ReportWidthLessOne(field);
    }
}

template <std::size_t kRow, std::size_t kOperand>
[[gnu::always_inline]] inline void EncodeOperand(InstrRecord const& record, FixedWords& fixed)
{
    // Each operand's description is a constant, so only the branch for its form is compiled into
    // the row's function.
    constexpr Operand kThis = kInstructionSet[kRow].operands[kOperand];
    uint32_t stored = record.operands[kOperand];
    if constexpr (kThis.form == OperandForm::kValue) {
        // A value with a symbol records a relocation at its word within the fixed part. Its number
        // still goes into the field below.
        if (record.symbols[kOperand] != SymbolTable::kNone) {
            fixed.reloc_words[fixed.relocs] = kThis.word;
            fixed.reloc_symbols[fixed.relocs] = record.symbols[kOperand];
            ++fixed.relocs;
        }
    } else if constexpr (kThis.form == OperandForm::kValueList) {
        // The count must fit its field. The values themselves are appended from the store after
        // the fixed words.
        FieldChecks::Limit("values.size()", stored, kThis.field);
        fixed.list_count = stored;
        fixed.list_first = record.first_value;
    } else if constexpr (kThis.form == OperandForm::kFieldMsb) {
        // The operand before an MSB holds its LSB. The width is checked against the MSB first,
        // then only MSB − LSB is stored. For example, LSB 4 and MSB 11 store 7.
        CheckFieldWidth(record.operands[kOperand - 1], stored, kThis.field);
        stored -= record.operands[kOperand - 1];
    } else {
        // Every other form must fit the mask of its field as it stands.
        FieldChecks::Mask(MemberName(kThis.member), stored, kThis.field);
    }
    // Each form ends here, so each word collects the fields of every operand that names it.
    fixed.words[kThis.word] |= kThis.field.Put(stored);
}

template <std::size_t kRow, std::size_t... kOperands>
[[gnu::always_inline]] inline FixedWords EncodeFixed(InstrRecord const& record,
                                                     std::index_sequence<kOperands...>)
{
    FixedWords fixed;
    // The fold below runs the operands in row order. Relocation marks therefore come out in
    // operand order.
    fixed.words[0] = kOpcodeField.Put(static_cast<uint32_t>(kInstructionSet[kRow].opcode));
    (EncodeOperand<kRow, kOperands>(record, fixed), ...);
    return fixed;
}

template <std::size_t kRow>
[[gnu::always_inline]] inline FixedWords EncodeFixed(InstrRecord const& record)
{
    return EncodeFixed<kRow>(record, std::make_index_sequence<kInstructionSet[kRow].operands.size()>());
}

template <std::size_t kRow>
void EncodeRowToWords(InstrRecord const& record, RecordStore const& store, std::vector<uint32_t>& words,
                      std::vector<RelocMark>& relocs)
{
    // Only the row's own word count is copied, not the whole kMaxRowWords array. `start` is the
    // instruction's first word in `words`.
    FixedWords const fixed = EncodeFixed<kRow>(record);
    constexpr unsigned kWords = kInstructionSet[kRow].words;
    uint32_t const start = static_cast<uint32_t>(words.size());
    words.insert(words.end(), fixed.words, fixed.words + kWords);
    for (unsigned r = 0; r < fixed.relocs; ++r) {
        relocs.push_back({fixed.reloc_symbols[r], fixed.reloc_words[r]});
    }
    for (uint32_t i = 0; i < fixed.list_count; ++i) {
        RecordValue const& value = store.values[fixed.list_first + i];
        if (value.symbol != SymbolTable::kNone) {
            // The mark counts from the instruction's first word. For example, with start 10 and 2
            // fixed words, the first list value sits at size 12, giving position 2.
            relocs.push_back({value.symbol, static_cast<uint32_t>(words.size()) - start});
        }
        words.push_back(value.value);
    }
}

template <std::size_t kRow>
void EncodeRowToBinary(InstrRecord const& record, RecordStore const& store, Binary& binary)
{
    FixedWords const fixed = EncodeFixed<kRow>(record);
    constexpr unsigned kWords = kInstructionSet[kRow].words;
    // The position AddWord gives for the first word is the base that each fixed relocation's word
    // offset is added to.
    uint32_t const start = binary.AddWord(fixed.words[0]);
    for (unsigned w = 1; w < kWords; ++w) {
        binary.AddWord(fixed.words[w]);
    }
    for (unsigned r = 0; r < fixed.relocs; ++r) {
        // The binary's relocation table takes the symbol's name, not its index in this store.
        binary.AddReloc(store.symbols.Name(fixed.reloc_symbols[r]), start + fixed.reloc_words[r]);
    }
    for (uint32_t i = 0; i < fixed.list_count; ++i) {
        RecordValue const& value = store.values[fixed.list_first + i];
        // A list value's relocation uses the position of its own word.
        uint32_t const position = binary.AddWord(value.value);
        if (value.symbol != SymbolTable::kNone) {
            binary.AddReloc(store.symbols.Name(value.symbol), position);
        }
    }
}

using ToWords = void (*)(InstrRecord const&, RecordStore const&, std::vector<uint32_t>&,
                         std::vector<RelocMark>&);
using ToBinary = void (*)(InstrRecord const&, RecordStore const&, Binary&);

// Instantiates one encoder per row index. Entry i serves kInstructionSet[i], matching RowOf.
template <std::size_t... kRows>
constexpr std::array<ToWords, sizeof...(kRows)> WordEncoders(std::index_sequence<kRows...>)
{
    return {&EncodeRowToWords<kRows>...};
}

template <std::size_t... kRows>
constexpr std::array<ToBinary, sizeof...(kRows)> BinaryEncoders(std::index_sequence<kRows...>)
{
    return {&EncodeRowToBinary<kRows>...};
}

// Built at compile time, so dispatching costs one indexed call.
constexpr auto kWordEncoders = WordEncoders(RowIndices());
constexpr auto kBinaryEncoders = BinaryEncoders(RowIndices());

}  // namespace

void EncodeRecord(InstrRecord const& record, RecordStore const& store, std::vector<uint32_t>& words,
                  std::vector<RelocMark>& relocs)
{
    kWordEncoders[RowOf(record)](record, store, words, relocs);
}

void EncodeRecord(InstrRecord const& record, RecordStore const& store, Binary& binary)
{
    kBinaryEncoders[RowOf(record)](record, store, binary);
}

// ---- Decoding ----------------------------------------------------------------------------------

namespace {

std::string AtOffset(unsigned pos)
{
    return "Cannot decode instruction at offset " + std::to_string(pos) + ": ";
}

// Words left in the program from `pos` on.
std::size_t WordsLeft(Binary const& binary, unsigned pos)
{
    std::size_t const size = binary.GetProgram().size();
    // A position at or past the end yields 0 rather than wrapping around.
    return pos < size ? size - pos : 0;
}

RecordValue ValueAt(Binary const& binary, unsigned position, SymbolTable& symbols)
{
    // A word without a relocation id gets kNone. Otherwise the id is interned, so repeated names
    // share one index.
    std::string const& id = binary.FindRelocId(position);
    return {binary.GetProgram()[position], id.empty() ? SymbolTable::kNone : symbols.Intern(id)};
}

}  // namespace

void DecodeRecordAs(InstrInfo const& row, Binary const& binary, unsigned& pos, InstrRecord& record,
                    RecordStore& store)
{
    // The fixed part is checked before any word is read. For example, size 10, pos 8 and a row of
    // 3 words throw "the program ends after 2 of its 3 words".
    std::size_t const left = WordsLeft(binary, pos);
    if (left < row.words) {
        throw BaseError(AtOffset(pos) + "the program ends after " + std::to_string(left) + " of its " +
                        std::to_string(row.words) + " words");
    }
    uint32_t const* const words = binary.GetProgram().data() + pos;
    record.opcode = row.opcode;
    // Where the instruction ends. A value list moves it past its values.
    unsigned next = pos + row.words;
    for (std::size_t k = 0; k < row.operands.size(); ++k) {
        Operand const& operand = row.operands[k];
        uint32_t const stored = operand.field.Get(words[operand.word]);
        record.operands[k] = stored;
        // Reset for every operand, so a reused record keeps no symbol from an earlier instruction.
        record.symbols[k] = SymbolTable::kNone;
        switch (operand.form) {
        case OperandForm::kValue: {
            // Only the symbol is taken from the relocation table, found at the value word's
            // position in the program. The number stays as read from the field.
            RecordValue const value = ValueAt(binary, pos + operand.word, store.symbols);
            record.symbols[k] = value.symbol;
            break;
        }
        case OperandForm::kRangeMsb:
            // No bit range runs downwards.
            if (stored < record.operands[k - 1]) {
                // For example, LSB 8 followed by a stored MSB of 3 throws here.
                throw BaseError(AtOffset(pos) + "MSB " + std::to_string(stored) + " is below LSB " +
                                std::to_string(record.operands[k - 1]));
            }
            break;
        // The word holds MSB − LSB, so the MSB is rebuilt from the preceding LSB. For example, LSB
        // 4 and stored 7 give 11.
        case OperandForm::kFieldMsb:
            // Every word the encoder writes decodes, a field that ends past bit 31 included (the
            // constructor accepts it); `ecforge check` reports such a field.
            record.operands[k] = record.operands[k - 1] + stored;
            break;
        case OperandForm::kValueList: {
            // The list's words must also be present. The sum is taken in size_t. For example, left
            // 5, a row of 2 words and count 4 need 6 words and throw.
            if (left < row.words + std::size_t{stored}) {
                throw BaseError(AtOffset(pos) + "the program ends after " + std::to_string(left) +
                                " of the " + std::to_string(row.words + stored) +
                                " words of a burst (count " + std::to_string(stored) + ")");
            }
            // The list's values are appended contiguously, starting at the store's current size.
            record.first_value = static_cast<uint32_t>(store.values.size());
            for (uint32_t i = 0; i < stored; ++i) {
                // The values follow the fixed words, at `next`, `next + 1`, and so on.
                store.values.push_back(ValueAt(binary, next + i, store.symbols));
            }
            next += stored;
            break;
        }
        default:
            break;
        }
    }
    // `pos` moves only after every check passed, so a throw leaves it unchanged. The record may
    // already be partly filled by then.
    pos = next;
}

bool DecodeRecord(Binary const& binary, unsigned& pos, InstrRecord& record, RecordStore& store)
{
    FATAL_IF(binary.GetProgram().size() <= pos);
    InstrInfo const* const row =
        FindInstruction(static_cast<InstrBase::Opcode>(kOpcodeField.Get(binary.GetProgram()[pos])));
    if (row == nullptr) {
        return false;
    }
    DecodeRecordAs(*row, binary, pos, record, store);
    return true;
}

// ---- Printing ----------------------------------------------------------------------------------

namespace {

// Most decimal digits of a 32-bit number.
constexpr std::size_t kMaxUint32Digits = 10;

// Returns the number of decimal digits of `value`, so that they can be written in place.
inline unsigned DecimalDigits(uint32_t value)
{
    // Stops at 10 digits, so the bound's wrap after 10^9 is never compared. For example, 0 gives
    // 1, 999 gives 3 and 1000 gives 4.
    unsigned digits = 1;
    for (uint32_t bound = 10; digits < kMaxUint32Digits && value >= bound; bound *= 10) {
        ++digits;
    }
    return digits;
}

// A line is formatted in a buffer of its own and appended in one piece; a symbol name or a long
// value list passes the buffer on to the output on the way.
class LineBuffer {
  public:
    explicit LineBuffer(std::string& out) : out(out) {}
    // Flushing on destruction is what delivers a row's line: PrintRow never flushes explicitly.
    ~LineBuffer() { Flush(); }
    LineBuffer(LineBuffer const&) = delete;
    LineBuffer& operator=(LineBuffer const&) = delete;

    void Text(char const* text, std::size_t size)
    {
        Reserve(size);
        std::memcpy(end, text, size);
        end += size;
    }
    void Char(char c)
    {
        Reserve(1);
        *end++ = c;
    }
    void Decimal(uint32_t value)
    {
        Reserve(kMaxUint32Digits);
        // The end is moved first and the digits are written back from it, so the first digit's
        // place need not be computed.
        end += DecimalDigits(value);
        NumberText::WriteDecimalBackwards(end, value);
    }
    void Hex(uint32_t value)
    {
        // Ten bytes fit "0x" plus at most eight hex digits.
        Reserve(10);
        *end++ = '0';
        *end++ = 'x';
        unsigned const count = NumberText::HexDigitCount(value);
        NumberText::WriteHex(end, value, count);
        end += count;
    }
    // Writes a long text straight to the output.
    void LongText(std::string const& text)
    {
        // Pending text is flushed before a long text goes straight to the output, which keeps the
        // line in order.
        if (text.size() > sizeof buffer / 2) {
            Flush();
            out += text;
            return;
        }
        Text(text.data(), text.size());
    }
    void Value(uint32_t value, uint32_t symbol, SymbolTable const& symbols)
    {
        // An absolute value prints as hex alone. A relocatable one prints as "name(0x…)".
        if (symbol == SymbolTable::kNone) {
            Hex(value);
            return;
        }
        LongText(symbols.Name(symbol));
        Char('(');
        Hex(value);
        Char(')');
    }
    void Range(uint32_t lsb, uint32_t msb)
    {
        Char('[');
        Decimal(lsb);
        // One bit prints as "[lsb]", several as "[lsb:msb]".
        if (msb != lsb) {
            Char(':');
            Decimal(msb);
        }
        Char(']');
    }

  private:
    void Reserve(std::size_t size)
    {
        // Flushes only when the remaining room is smaller than the request.
        if (static_cast<std::size_t>(buffer + sizeof buffer - end) < size) {
            Flush();
        }
    }
    void Flush()
    {
        out.append(buffer, static_cast<std::size_t>(end - buffer));
        end = buffer;
    }

    std::string& out;
    char buffer[256];
    char* end = buffer;
};

}  // namespace

namespace {

template <std::size_t kRow, std::size_t kOperand>
[[gnu::always_inline]] inline void PrintOperand(InstrRecord const& record,
                                                [[maybe_unused]] RecordStore const& store,
                                                [[maybe_unused]] LineBuffer& line)
{
    constexpr OperandList kOperands = kInstructionSet[kRow].operands;
    constexpr Operand kThis = kOperands[kOperand];
    // MSB operands print nothing on their own: the LSB branch prints both.
    [[maybe_unused]] uint32_t const value = record.operands[kOperand];
    if constexpr (kThis.form == OperandForm::kDecimal) {
        line.Char(' ');
        line.Decimal(value);
    } else if constexpr (kThis.form == OperandForm::kHex) {
        line.Char(' ');
        line.Hex(value);
    } else if constexpr (kThis.form == OperandForm::kValue) {
        line.Char(' ');
        line.Value(value, record.symbols[kOperand], store.symbols);
    } else if constexpr (kThis.form == OperandForm::kValueList) {
        // A list prints its values only. Its count is the number printed, and the parser recounts
        // them.
        for (uint32_t i = 0; i < value; ++i) {
            RecordValue const& listed = store.values[record.first_value + i];
            line.Char(' ');
            line.Value(listed.value, listed.symbol, store.symbols);
        }
    } else if constexpr (kThis.form == OperandForm::kRangeLsb) {
        // The whole register is no range at all.
        if (value != 0 || record.operands[kOperand + 1] != kOperands[kOperand + 1].field.Max()) {
            line.Char(' ');
            line.Range(value, record.operands[kOperand + 1]);
        }
    } else if constexpr (kThis.form == OperandForm::kFieldLsb) {
        // A writefield's range always prints, even when it spans the whole register.
        line.Char(' ');
        line.Range(value, record.operands[kOperand + 1]);
    }
}

template <std::size_t kRow, std::size_t... kOperands>
void PrintRow(InstrRecord const& record, RecordStore const& store, std::string& out,
              std::index_sequence<kOperands...>)
{
    constexpr std::string_view kMnemonic = kInstructionSet[kRow].mnemonic;
    // The line is appended to `out` when `line` is destroyed at the end of this function, after
    // the fold.
    LineBuffer line(out);
    line.Text(kMnemonic.data(), kMnemonic.size());
    (PrintOperand<kRow, kOperands>(record, store, line), ...);
}

template <std::size_t kRow>
void PrintRow(InstrRecord const& record, RecordStore const& store, std::string& out)
{
    PrintRow<kRow>(record, store, out, std::make_index_sequence<kInstructionSet[kRow].operands.size()>());
}

using Printer = void (*)(InstrRecord const&, RecordStore const&, std::string&);

template <std::size_t... kRows>
constexpr std::array<Printer, sizeof...(kRows)> Printers(std::index_sequence<kRows...>)
{
    return {&PrintRow<kRows>...};
}

constexpr auto kPrinters = Printers(RowIndices());

}  // namespace

void AppendRecordAsm(std::string& out, InstrRecord const& record, RecordStore const& store)
{
    // Picks the printer that was instantiated for this record's row.
    kPrinters[RowOf(record)](record, store, out);
}

void AppendValueAsm(std::string& out, uint32_t value, std::string const& symbol)
{
    if (symbol.empty()) {
        NumberText::AppendPrefixedHex(out, value);
        return;
    }
    out += symbol;
    out += '(';
    NumberText::AppendPrefixedHex(out, value);
    out += ')';
}

void AppendRangeAsm(std::string& out, uint32_t lsb, uint32_t msb)
{
    // The whole register, 0 up to the MSB field's largest value, prints nothing, as the record
    // printer does.
    if (lsb == 0 && msb == Operands::kMsb.field.Max()) {
        return;
    }
    LineBuffer line(out);
    line.Char(' ');
    line.Range(lsb, msb);
}

// ---- Parsing -----------------------------------------------------------------------------------

namespace {

// The characters a reader requires, built once instead of at every call.
std::set<char> const kOpenBracket{'['};
std::set<char> const kCloseBracket{']'};
std::set<char> const kOpenParen{'('};
std::set<char> const kCloseParen{')'};
std::set<char> const kAnyChar;

std::set<char> const& AnyChar()
{
    return kAnyChar;
}

// Reads a number operand up to the largest value its word field holds.
uint32_t ParseNumber(SimpleTextParser& parser, Operand const& operand)
{
    // The operand's name goes into the parser's error. Values above its field's largest value are
    // refused.
    return parser.ParseUInt(operand.name, 0, operand.field.Max());
}

// Reads an optional ":" MSB in [lsb, max_msb]; without it the range is one bit wide.
uint32_t ParseOptionalMsb(SimpleTextParser& parser, Operand const& msb, uint32_t lsb, uint32_t max_msb)
{
    // Without ':' the cursor is restored. For example, in "[3]" the ']' is put back and the MSB is
    // 3.
    unsigned const before = parser.GetPos();
    if (parser.ParseChar(AnyChar()) == ':') {
        // The lower bound is the LSB, so a range running downwards is refused while parsing.
        return parser.ParseUInt(msb.name, lsb, max_msb);
    }
    parser.SetPos(before);
    return lsb;
}

// Reads an optional "[" LSB [":" MSB] "]"; false, with the cursor unmoved, when no "[" follows.
bool ParseRangeOf(SimpleTextParser& parser, Operand const& lsb_operand, Operand const& msb_operand,
                  uint32_t& lsb, uint32_t& msb)
{
    unsigned const before = parser.GetPos();
    // Without '[' the outputs are untouched, so callers must preset their defaults.
    if (parser.ParseChar(AnyChar()) != '[') {
        parser.SetPos(before);
        return false;
    }
    lsb = ParseNumber(parser, lsb_operand);
    msb = ParseOptionalMsb(parser, msb_operand, lsb, msb_operand.field.Max());
    // The closing ']' is required.
    parser.ParseChar(kCloseBracket);
    return true;
}

}  // namespace

bool ParseRange(SimpleTextParser& parser, uint32_t& lsb, uint32_t& msb)
{
    return ParseRangeOf(parser, Operands::kLsb, Operands::kMsb, lsb, msb);
}

RecordValue ParseValue(SimpleTextParser& parser, SymbolTable& symbols)
{
    Operand const& operand = Operands::kValue;
    unsigned const before = parser.GetPos();
    // The token is read up to punctuation, only to classify it.
    std::string const token = parser.ParseToken(SimpleTextParser::GetPunctChars());
    if (StringUtils::IsBin(token, true) || StringUtils::IsAbsDec(token) || StringUtils::IsHex(token, true)) {
        // A numeric token is reread through ParseUInt, which checks its range and reports errors
        // at the number.
        parser.SetPos(before);
        return {ParseNumber(parser, operand), SymbolTable::kNone};
    }
    // A symbol is an identifier: a mistyped number ("0X10", "0x1G", "12ab") is no symbol.
    if (!token.empty() && !StringUtils::IsId(token)) {
        // A token starting with a digit reads as a mistyped number. Any other reads as a bad
        // identifier.
        bool const number_like = token[0] >= '0' && token[0] <= '9';
        parser.ThrowError(
            number_like ? "Invalid " + std::string(operand.name) + " " + SimpleTextParser::QuoteInput(token) +
                              ": Expected an unsigned integer value"
                        : "Invalid relocation identifier " + SimpleTextParser::QuoteInput(token) +
                              ": Expected letters, digits and '_'");
    }
    if (parser.IsFinished()) {
        // A symbol alone at the end of the line is its base address; nothing at all is a missing value.
        uint32_t const value = token.empty() ? ParseNumber(parser, operand) : 0;
        return {value, symbols.Intern(token)};
    }
    // A leading '(' leaves the token empty, and Intern("") is kNone, so "(0x10)" is an absolute
    // value.
    parser.ParseChar(kOpenParen);
    uint32_t const value = ParseNumber(parser, operand);
    parser.ParseChar(kCloseParen);
    return {value, symbols.Intern(token)};
}

void ParseRecordOperands(SimpleTextParser& parser, InstrInfo const& row, InstrRecord& record,
                         RecordStore& store)
{
    record.opcode = row.opcode;
    for (std::size_t k = 0; k < row.operands.size(); ++k) {
        Operand const& operand = row.operands[k];
        // Cleared for every operand. Only a relocatable value sets it again.
        record.symbols[k] = SymbolTable::kNone;
        switch (operand.form) {
        case OperandForm::kDecimal:
        case OperandForm::kHex:
            record.operands[k] = ParseNumber(parser, operand);
            break;
        case OperandForm::kValue: {
            RecordValue const value = ParseValue(parser, store.symbols);
            record.operands[k] = value.value;
            record.symbols[k] = value.symbol;
            break;
        }
        case OperandForm::kValueList: {
            // One value more than the count field holds is refused at its first character.
            record.first_value = static_cast<uint32_t>(store.values.size());
            uint32_t count = 0;
            // The list takes every value up to the end of the line.
            while (!parser.IsFinished()) {
                // The check runs before each value is read. With a largest count of 255, the 256th
                // value throws before it is parsed.
                if (count == operand.field.Max()) {
                    parser.ThrowError("Too many burst values: at most " +
                                      std::to_string(operand.field.Max()) + " are allowed");
                }
                store.values.push_back(ParseValue(parser, store.symbols));
                ++count;
            }
            // Only the count is kept in the record. The values are in the store from first_value
            // on.
            record.operands[k] = count;
            break;
        }
        case OperandForm::kRangeLsb: {
            // No range is the whole register.
            Operand const& msb = row.operands[k + 1];
            // Defaults to the whole register. ParseRangeOf overwrites them only when a '['
            // follows.
            record.operands[k] = 0;
            record.operands[k + 1] = msb.field.Max();
            ParseRangeOf(parser, operand, msb, record.operands[k], record.operands[k + 1]);
            break;
        }
        case OperandForm::kFieldLsb: {
            // The word holds MSB - LSB, so the field is at most that many bits wider than one; it
            // ends at the register's last bit at the latest.
            Operand const& msb = row.operands[k + 1];
            // Unlike a plain range, the brackets are required here.
            parser.ParseChar(kOpenBracket);
            uint32_t const lsb = ParseNumber(parser, operand);
            record.operands[k] = lsb;
            record.operands[k + 1] =
                ParseOptionalMsb(parser, msb, lsb, std::min(lsb + msb.field.Max(), operand.field.Max()));
            parser.ParseChar(kCloseBracket);
            break;
        }
        // The MSB was filled while handling its LSB at k − 1; nothing is read here.
        case OperandForm::kRangeMsb:
        case OperandForm::kFieldMsb:
            record.symbols[k] = SymbolTable::kNone;
            break;
        }
    }
}

void RequireEndOfLine(SimpleTextParser& parser)
{
    if (!parser.IsFinished()) {
        // The offending character is read only to quote it in the error.
        char const unexpected = parser.ParseChar(AnyChar());
        parser.ThrowError(std::string("Unexpected character '") + unexpected + "'");
    }
}

bool ParseRecord(SimpleTextParser& parser, InstrRecord& record, RecordStore& store)
{
    // The first token's mnemonic selects the row. A token without one returns false.
    InstrInfo const* const row = FindInstruction(InstrBase::MnemonicToOpcode(parser.ParseToken(AnyChar())));
    if (row == nullptr) {
        return false;
    }
    ParseRecordOperands(parser, *row, record, store);
    // Text left after the operands throws, so a line holds exactly one instruction.
    RequireEndOfLine(parser);
    return true;
}

}  // namespace EpochController
