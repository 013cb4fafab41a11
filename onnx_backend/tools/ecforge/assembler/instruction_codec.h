// The codec of the EC instructions, driven by the instruction set table: an instruction as a plain
// record of operand values, and one encoder, decoder, printer and parser that walk the operands of
// the record's row (instruction_set.h). The instruction classes convert to and from records and leave
// words and text to these functions; a reader that only looks at instructions can use records alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "instruction_set.h"

class SimpleTextParser;

namespace EpochController {

class Binary;

// Names of relocation symbols, each held once and found by index; index 0 is the empty name, which
// marks an absolute value.
class SymbolTable {
  public:
    static constexpr uint32_t kNone = 0;

    SymbolTable();
    SymbolTable(SymbolTable const&) = delete;
    SymbolTable& operator=(SymbolTable const&) = delete;

    // Returns the index of `name`, adding it on first use; "" is kNone.
    uint32_t Intern(std::string_view name);
    // Returns the name of `index`.
    std::string const& Name(uint32_t index) const { return *names[index]; }
    // Returns the number of names, the empty one included.
    std::size_t Size() const { return names.size(); }
    // Forgets every name but the empty one.
    void Clear();

  private:
    std::deque<std::string> storage;
    std::vector<std::string const*> names;
    std::unordered_map<std::string_view, uint32_t> indices;
    // The names interned last, looked at before the hash: a program's values use a few symbols over
    // and over.
    std::array<uint32_t, 4> recent{};
    std::size_t next_recent = 0;
};

// A relocatable value of a record.
struct RecordValue {
    uint32_t value = 0;
    uint32_t symbol = SymbolTable::kNone;
};

// What records refer to: the values of their value lists and the names of their symbols. One store
// serves any number of records.
struct RecordStore {
    std::vector<RecordValue> values;
    SymbolTable symbols;

    // Forgets all values and symbols.
    void Clear()
    {
        values.clear();
        symbols.Clear();
    }
};

// The position of each member among the operands of each code's row, -1 where it has none.
using OperandSlots = std::array<std::array<int8_t, kMemberCount>, kOpcodeField.Limit()>;

constexpr OperandSlots MakeOperandSlots()
{
    OperandSlots slots{};
    for (auto& row : slots) {
        for (int8_t& slot : row) {
            slot = -1;
        }
    }
    for (InstrInfo const& info : kInstructionSet) {
        for (std::size_t k = 0; k < info.operands.size(); ++k) {
            slots[static_cast<std::size_t>(info.opcode)][static_cast<std::size_t>(info.operands[k].member)] =
                static_cast<int8_t>(k);
        }
    }
    return slots;
}

inline constexpr OperandSlots kOperandSlots = MakeOperandSlots();

// An instruction as data: its opcode and one entry per operand of its row, in the row's order.
struct InstrRecord {
    InstrBase::Opcode opcode = InstrBase::OP_NONE;
    // A number; the bit number for the MSB of a range (writefield's too, not its width); the value
    // for a relocatable value; the number of values for a value list.
    std::array<uint32_t, kMaxOperands> operands{};
    // The symbol of a relocatable value.
    std::array<uint32_t, kMaxOperands> symbols{};
    // The index of a value list's first value in the store.
    uint32_t first_value = 0;

    // Returns the row of the opcode; a record without one is a fatal report.
    InstrInfo const& Row() const
    {
        InstrInfo const* const row = FindInstruction(opcode);
        if (row == nullptr) {
            ReportMissing("row == nullptr");
        }
        return *row;
    }
    // Returns the program words of the instruction.
    std::size_t Words() const;

    // Return and set the operand that holds `member`; a row without it is a fatal report.
    uint32_t Get(Member member) const { return operands[Slot(member)]; }
    void Set(Member member, uint32_t value) { operands[Slot(member)] = value; }
    // Return and set the relocatable value that holds `member`.
    RecordValue GetValue(Member member) const
    {
        std::size_t const slot = Slot(member);
        return {operands[slot], symbols[slot]};
    }
    void SetValue(Member member, RecordValue value)
    {
        std::size_t const slot = Slot(member);
        operands[slot] = value.value;
        symbols[slot] = value.symbol;
    }
    // Returns the position of each member's operand in the opcode's row (-1: none), for filling
    // several operands without looking the row up each time.
    std::array<int8_t, kMemberCount> const& Slots() const
    {
        if (static_cast<uint32_t>(opcode) >= kOperandSlots.size()) {
            ReportMissing("row == nullptr");
        }
        return kOperandSlots[static_cast<std::size_t>(opcode)];
    }
    // Tells whether the row has an operand holding `member`.
    bool Has(Member member) const { return SlotOf(member) >= 0; }
    // Returns the position of the operand holding `member` in the row.
    std::size_t Slot(Member member) const
    {
        int const slot = SlotOf(member);
        if (slot < 0) {
            ReportMissing("slot < 0");
        }
        return static_cast<std::size_t>(slot);
    }

  private:
    int SlotOf(Member member) const
    {
        if (static_cast<uint32_t>(opcode) >= kOperandSlots.size()) {
            return -1;
        }
        return kOperandSlots[static_cast<std::size_t>(opcode)][static_cast<std::size_t>(member)];
    }
    // Reports a record without a row or without the operand asked for.
    [[noreturn]] static void ReportMissing(char const* expression);
};

// A word of an encoded instruction whose value is relative to a symbol.
struct RelocMark {
    uint32_t symbol;    // index in the store's symbol table
    uint32_t position;  // word position, counted from the instruction's first word
};

// ---- Encoding ----------------------------------------------------------------------------------
// A value that does not fit its word field is a fatal report quoting the check.

// Appends the words of `record` to `words`, and a mark for each relocatable value word to `relocs`.
void EncodeRecord(InstrRecord const& record, RecordStore const& store, std::vector<uint32_t>& words,
                  std::vector<RelocMark>& relocs);
// Appends the words of `record` to `binary`, and each relocatable value word to its relocation table.
void EncodeRecord(InstrRecord const& record, RecordStore const& store, Binary& binary);

// ---- Decoding ----------------------------------------------------------------------------------

// Decodes the instruction at `pos` of `binary` (which must lie inside the program) into `record`,
// its list values appended to `store`, its symbols (found in the relocation table) interned there.
// Returns false, leaving `pos`, for a code without an instruction; otherwise moves `pos` past the
// instruction. Words that no instruction accepts throw a BaseError "Cannot decode instruction at
// offset <pos>: ..." saying why.
bool DecodeRecord(Binary const& binary, unsigned& pos, InstrRecord& record, RecordStore& store);
// Decodes the words at `pos` as an instruction of `row`, whatever their opcode field holds.
void DecodeRecordAs(InstrInfo const& row, Binary const& binary, unsigned& pos, InstrRecord& record,
                    RecordStore& store);

// ---- Assembly text -----------------------------------------------------------------------------

// Appends the assembly line of `record`, without a line feed.
void AppendRecordAsm(std::string& out, InstrRecord const& record, RecordStore const& store);
// Reads a line: true with the record filled when its first token is a mnemonic, false (the cursor
// after that token) otherwise. Bad operands and text after them throw a BaseError at the position.
bool ParseRecord(SimpleTextParser& parser, InstrRecord& record, RecordStore& store);
// Reads the operands of `row` after its mnemonic, up to where they end.
void ParseRecordOperands(SimpleTextParser& parser, InstrInfo const& row, InstrRecord& record,
                         RecordStore& store);
// Throws "Unexpected character '<c>'" unless the line is finished.
void RequireEndOfLine(SimpleTextParser& parser);

// The operand forms on their own, for the value types' text functions.
// Appends "0x<hex>", or "<symbol>(0x<hex>)" for a relocatable value.
void AppendValueAsm(std::string& out, uint32_t value, std::string const& symbol);
// Reads a relocatable value: a number, "symbol(number)", "(number)", or a symbol ending the line.
RecordValue ParseValue(SimpleTextParser& parser, SymbolTable& symbols);
// Appends " [lsb]" or " [lsb:msb]", or nothing for the whole register.
void AppendRangeAsm(std::string& out, uint32_t lsb, uint32_t msb);
// Reads an optional bracketed range; false, with the cursor unmoved, when none follows.
bool ParseRange(SimpleTextParser& parser, uint32_t& lsb, uint32_t& msb);

}  // namespace EpochController
