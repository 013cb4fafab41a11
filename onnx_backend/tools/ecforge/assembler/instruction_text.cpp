// Assembly text of the EC instructions: one line per instruction, printed by ToAsm and read by FromAsm,
// every class through the codec (instruction_codec.h).
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>

#include "instruction_records.h"
#include "instruction_set.h"
#include "instructions.h"
#include "strkit.h"
#include "textscan.h"

namespace EpochController {

namespace {

// The mnemonic of every code of the opcode field ("" for unassigned codes), looked up by index,
// with its length.
constexpr std::array<std::string_view, kOpcodeField.Limit()> MnemonicTable()
{
    // The table is built at compile time. Codes with no row in kInstructionSet keep an empty view,
    // so AppendAsm appends no mnemonic for them.
    std::array<std::string_view, kOpcodeField.Limit()> table{};
    for (std::string_view& mnemonic : table) {
        mnemonic = "";
    }
    for (InstrInfo const& info : kInstructionSet) {
        table[static_cast<std::size_t>(info.opcode)] = info.mnemonic;
    }
    return table;
}

constexpr std::array<std::string_view, kOpcodeField.Limit()> kMnemonics = MnemonicTable();

// Reads a number operand up to the largest value its word field holds.
unsigned ParseOperandNumber(SimpleTextParser& parser, Operand const& operand)
{
    // The upper bound comes from the operand's field width. For example, the 6-bit IP id accepts 0
    // to 63 and the 10-bit register id accepts 0 to 1023, so the narrowing casts of the callers
    // lose nothing.
    return parser.ParseUInt(operand.name, 0, operand.field.Max());
}

}  // namespace

// ---- Operands ----------------------------------------------------------------------------------

std::string LsbMsb::ToAsm() const
{
    std::string text;
    AppendAsm(text);
    return text;
}

void LsbMsb::AppendAsm(std::string& out) const
{
    AppendRangeAsm(out, lsb, msb);
}

LsbMsb* LsbMsb::FromAsm(SimpleTextParser& parser)
{
    uint32_t lsb = 0;
    uint32_t msb = 0;
    // When ParseRange yields false, this returns null. Otherwise the caller owns the new LsbMsb.
    if (!ParseRange(parser, lsb, msb)) {
        return nullptr;
    }
    return new LsbMsb(static_cast<uint8_t>(lsb), static_cast<uint8_t>(msb));
}

std::string RelocValue::ToAsm() const
{
    std::string text;
    AppendAsm(text);
    return text;
}

void RelocValue::AppendAsm(std::string& out) const
{
    AppendValueAsm(out, value, reloc_id);
}

RelocValue* RelocValue::FromAsm(SimpleTextParser& parser)
{
    // Calling Scratch here empties the thread's store values. Because of that, this must not run
    // while another conversion on the same thread still needs them.
    SymbolTable& symbols = Records::Scratch().symbols;
    RecordValue const read = ParseValue(parser, symbols);
    return new RelocValue(read.value, symbols.Name(read.symbol));
}

// ---- Dispatch ----------------------------------------------------------------------------------

std::string InstrBase::ToAsm() const
{
    std::string text;
    AppendAsm(text);
    return text;
}

void InstrBase::AppendAsm(std::string& out) const
{
    // The opcode field is 5 bits, so the table has 32 entries. Any negative code or any code of 32
    // or more appends nothing instead of reading past the table.
    if (opcode >= 0 && static_cast<std::size_t>(opcode) < kMnemonics.size()) {
        std::string_view const mnemonic = kMnemonics[static_cast<std::size_t>(opcode)];
        out.append(mnemonic.data(), mnemonic.size());
    }
}

InstrBase* InstrBase::FromAsm(SimpleTextParser& parser)
{
    std::string const token = parser.ParseToken({});
    if (token.compare(0, 2, ";;") == 0) {
        // The text starts right after ";;", whatever follows it on the line.
        parser.SetPos(parser.GetPos() - static_cast<unsigned>(token.size()) + 2);
        return InstrDebugInfo::FromAsm(parser);
    }
    // An unknown mnemonic, or a code without a row, yields null rather than an instruction.
    InstrInfo const* const row = FindInstruction(MnemonicToOpcode(token));
    if (row == nullptr) {
        return nullptr;
    }
    RecordStore& store = Records::Scratch();
    InstrRecord record;
    ParseRecordOperands(parser, *row, record, store);
    // Text left over after the operands is refused before any instruction is built.
    RequireEndOfLine(parser);
    return FromRecord(record, store);
}

// ---- Debug information -------------------------------------------------------------------------

void InstrDebugInfo::AppendAsm(std::string& out) const
{
    // Each line of `info` becomes its own ";;" line, joined by '\n' with no newline after the
    // last. A space is added only before a line that starts with a non-space character, and
    // trailing whitespace is cut. For example, "a  \n b" prints as ";; a", then ";; b".
    bool first = true;
    for (std::string const& line : StringUtils::GetLines(info)) {
        if (!first) {
            out += '\n';
        }
        first = false;
        out += ";;";
        if (!line.empty() && std::isspace(static_cast<unsigned char>(line[0])) == 0) {
            out += ' ';
        }
        out += StringUtils::RemoveTrailing(line, StringUtils::kWhitespace);
    }
}

InstrDebugInfo* InstrDebugInfo::FromAsm(SimpleTextParser& parser)
{
    return new InstrDebugInfo(parser.ParseRest());
}

// ---- Operand readers of the register accesses --------------------------------------------------

void InstrReadWrite::FromAsm(SimpleTextParser& parser, uint8_t& ip_id, uint16_t& reg_id)
{
    // Both numbers are bounded by their word fields, which checks them in the same way as the
    // codec's rows.
    ip_id = static_cast<uint8_t>(ParseOperandNumber(parser, Operands::kIpId));
    reg_id = static_cast<uint16_t>(ParseOperandNumber(parser, Operands::kRegId));
}

void InstrReadWriteLsbMsb::FromAsm(SimpleTextParser& parser, uint8_t& ip_id, uint16_t& reg_id,
                                   LsbMsb*& lsb_msb)
{
    InstrReadWrite::FromAsm(parser, ip_id, reg_id);
    lsb_msb = LsbMsb::FromAsm(parser);
}

void InstrReadWriteLsbMsbValue::FromAsm(SimpleTextParser& parser, uint8_t& ip_id, uint16_t& reg_id,
                                        LsbMsb*& lsb_msb, RelocValue*& value)
{
    LsbMsb* range = nullptr;
    InstrReadWriteLsbMsb::FromAsm(parser, ip_id, reg_id, range);
    // The range is held here while the value is read. If RelocValue::FromAsm leaves by an
    // exception, the range is freed, and the caller receives it only after the value has been
    // read.
    std::unique_ptr<LsbMsb> range_owner(range);
    value = RelocValue::FromAsm(parser);
    lsb_msb = range_owner.release();
}

void InstrReadWriteLsbMsbValue::FromAsm(SimpleTextParser& parser, uint8_t& ip_id, uint16_t& reg_id,
                                        RelocValue*& value)
{
    // This overload reads no bit range, only the IP id, the register id and the value.
    InstrReadWrite::FromAsm(parser, ip_id, reg_id);
    value = RelocValue::FromAsm(parser);
}

// ---- Every instruction through the codec -------------------------------------------------------

void InstrReadWrite::AppendAsm(std::string& out) const
{
    // Every class prints through its record, so the operand order and format come only from its
    // row in kInstructionSet.
    Records::Print(*this, out);
}

void InstrReadWriteLsbMsb::AppendAsm(std::string& out) const
{
    Records::Print(*this, out);
}

void InstrReadWriteLsbMsbValue::AppendAsm(std::string& out) const
{
    Records::Print(*this, out);
}

void InstrPoll::AppendAsm(std::string& out) const
{
    Records::Print(*this, out);
}

void InstrBurstWrite::AppendAsm(std::string& out) const
{
    Records::Print(*this, out);
}

void InstrWriteField::AppendAsm(std::string& out) const
{
    Records::Print(*this, out);
}

void InstrMod::AppendAsm(std::string& out) const
{
    Records::Print(*this, out);
}

void InstrWFI::AppendAsm(std::string& out) const
{
    Records::Print(*this, out);
}

void InstrWFT::AppendAsm(std::string& out) const
{
    Records::Print(*this, out);
}

void InstrGenLabel::AppendAsm(std::string& out) const
{
    Records::Print(*this, out);
}

InstrWrite* InstrWrite::FromAsm(SimpleTextParser& parser)
{
    // The opcode picks the row whose operands are read, so it has to be the one
    // instruction_set.def pairs with this class.
    return Records::Parse<InstrWrite>(parser, OP_WRITE);
}

InstrPoll* InstrPoll::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrPoll>(parser, OP_POLL);
}

InstrLoad* InstrLoad::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrLoad>(parser, OP_LOAD);
}

InstrLoadClr* InstrLoadClr::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrLoadClr>(parser, OP_LOADCLR);
}

InstrStore* InstrStore::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrStore>(parser, OP_STORE);
}

InstrBurstWrite* InstrBurstWrite::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrBurstWrite>(parser, OP_BURSTWRITE);
}

InstrBurstWriteInc* InstrBurstWriteInc::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrBurstWriteInc>(parser, OP_BURSTWRITEINC);
}

InstrWriteField* InstrWriteField::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrWriteField>(parser, OP_WRITEFIELD);
}

InstrMod* InstrMod::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrMod>(parser, OP_MOD);
}

InstrModClr* InstrModClr::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrModClr>(parser, OP_MODCLR);
}

InstrWFI* InstrWFI::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrWFI>(parser, OP_WFI);
}

InstrWFT* InstrWFT::FromAsm(SimpleTextParser& parser)
{
    return Records::Parse<InstrWFT>(parser, OP_WFT);
}

uint32_t InstrGenLabel::LabelFromAsm(SimpleTextParser& parser, Opcode opcode)
{
    RecordStore& store = Records::Scratch();
    InstrRecord record;
    // Only the label operand is needed, so no instruction is built. `opcode` must have a row,
    // because the result of FindInstruction is dereferenced without a check.
    ParseRecordOperands(parser, *FindInstruction(opcode), record, store);
    return LabelOf(record);
}

}  // namespace EpochController
