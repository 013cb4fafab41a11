// Assembly text of the EC instructions: one line per instruction, printed by ToAsm and read by FromAsm.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "instruction_set.h"
#include "instructions.h"
#include "number_text.h"
#include "strkit.h"
#include "textscan.h"

namespace EpochController {

namespace {

using namespace Operands;

std::string Dec(uint32_t value)
{
    // Dec renders a limit as decimal text for the parser's error messages.
    return std::to_string(value);
}

// The mnemonic of every code of the opcode field ("" for unassigned codes), looked up by index,
// with its length.
constexpr std::array<std::string_view, kOpcodeField.Limit()> MnemonicTable()
{
    // The table has one slot per value of the 5-bit opcode field, 32 slots in all. Every slot
    // starts empty, so an unassigned code prints no mnemonic.
    std::array<std::string_view, kOpcodeField.Limit()> table{};
    for (std::string_view& mnemonic : table) {
        mnemonic = "";
    }
    for (InstrInfo const& info : kInstructionSet) {
        // The static_assert in instruction_set.h keeps every code within the opcode field, so this
        // index stays inside the table.
        table[static_cast<std::size_t>(info.opcode)] = info.mnemonic;
    }
    return table;
}

// The table is built at compile time, so printing an instruction's mnemonic is a plain index with
// no search.
constexpr std::array<std::string_view, kOpcodeField.Limit()> kMnemonics = MnemonicTable();

// Writes " " and `value` in decimal at `out`; returns the end.
char* PutSpacedDec(char* out, uint32_t value)
{
    char digits[NumberText::kMaxDecimalDigits];
    char* const end = digits + sizeof digits;
    // The digits are written backwards so that they end at `end`. `first` is the leading digit, so
    // `end - first` is the digit count: 42 gives 2.
    char const* const first = NumberText::WriteDecimalBackwards(end, value);
    std::size_t const count = static_cast<std::size_t>(end - first);
    *out = ' ';
    std::memcpy(out + 1, first, count);
    return out + 1 + count;
}

// Writes " 0x" and `value` in hexadecimal at `out`; returns the end.
char* PutSpacedHex(char* out, uint32_t value)
{
    std::memcpy(out, " 0x", 3);
    // Only the significant digits are written. For example, 0x1F takes 2 digits, so the text is 5
    // characters long and the function returns out + 5.
    unsigned const count = NumberText::HexDigitCount(value);
    NumberText::WriteHex(out + 3, value, count);
    return out + 3 + count;
}

// Appends " " and `value` in decimal.
// (Each operand goes into the buffer in one append: listings hold millions of them.)
void AppendSpacedDec(std::string& out, uint32_t value)
{
    char text[1 + NumberText::kMaxDecimalDigits];
    // The buffer is not null-terminated. The length comes from the returned end.
    out.append(text, static_cast<std::size_t>(PutSpacedDec(text, value) - text));
}

// Appends " 0x" and `value` in hexadecimal.
void AppendSpacedHex(std::string& out, uint32_t value)
{
    // The buffer holds " 0x" plus the at most 8 hex digits of a 32-bit value.
    char text[3 + 8];
    out.append(text, static_cast<std::size_t>(PutSpacedHex(text, value) - text));
}

// Appends "[lsb]" for a one-bit range, else "[lsb:msb]".
void AppendBracketedRange(std::string& out, unsigned lsb, unsigned msb)
{
    out += '[';
    NumberText::AppendDecimal(out, lsb);
    // A one-bit range prints as "[4]", and bits 3 to 7 print as "[3:7]".
    if (msb != lsb) {
        out += ':';
        NumberText::AppendDecimal(out, msb);
    }
    out += ']';
}

// Reads a number operand up to the largest value its word field holds.
unsigned ParseOperand(SimpleTextParser& parser, Operand const& operand)
{
    // The allowed range comes from the operand's own field. For example, a register id has 10
    // bits, so it is 0 to 1023, and an IP id is 0 to 63. Values out of range are reported by the
    // parser under the operand's name.
    return parser.ParseUInt(operand.name, 0, operand.field.Max());
}

// Reads an optional ":" MSB in [lsb, max_msb]; without it the range is one bit wide.
unsigned ParseOptionalMsb(SimpleTextParser& parser, Operand const& msb, unsigned lsb, unsigned max_msb)
{
    unsigned const before = parser.GetPos();
    // The next character is read and, unless it is ':', the saved position is restored so that the
    // caller sees that character. Requiring the MSB to be at least `lsb` refuses reversed ranges
    // such as "[5:3]".
    if (parser.ParseChar({}) == ':') {
        return parser.ParseUInt(msb.name, lsb, max_msb);
    }
    parser.SetPos(before);
    return lsb;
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
    // A full-register range prints nothing, and FromAsm reads the absence of '[' back as exactly
    // that.
    if (!IsFullRegister()) {
        out += ' ';
        AppendBracketedRange(out, lsb, msb);
    }
}

LsbMsb* LsbMsb::FromAsm(SimpleTextParser& parser)
{
    unsigned const before = parser.GetPos();
    // A missing '[' returns null and restores the position, so the caller treats the access as one
    // to the whole register. On success the caller receives a new object.
    if (parser.ParseChar({}) != '[') {
        parser.SetPos(before);
        return nullptr;
    }
    unsigned const lsb = ParseOperand(parser, kLsb);
    unsigned const msb = ParseOptionalMsb(parser, kMsb, lsb, kMsb.field.Max());
    parser.ParseChar({']'});
    // The casts lose nothing, because both values were checked against 5-bit fields, that is, at
    // most 31.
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
    // A plain value prints as prefixed hex, and a relocatable one as its identifier followed by
    // the value in parentheses.
    if (reloc_id.empty()) {
        NumberText::AppendPrefixedHex(out, value);
        return;
    }
    out += reloc_id;
    out += '(';
    NumberText::AppendPrefixedHex(out, value);
    out += ')';
}

RelocValue* RelocValue::FromAsm(SimpleTextParser& parser)
{
    unsigned const before = parser.GetPos();
    std::string const token = parser.ParseToken(SimpleTextParser::GetPunctChars());
    // Any numeric spelling is rewound and read again through ParseOperand. That way the number
    // gets the range check and the error message that belong to the value operand.
    if (StringUtils::IsBin(token, true) || StringUtils::IsAbsDec(token) || StringUtils::IsHex(token, true)) {
        parser.SetPos(before);
        return new RelocValue(ParseOperand(parser, kValue));
    }
    // A symbol is an identifier: a mistyped number ("0X10", "0x1G", "12ab") is no symbol.
    if (!token.empty() && !StringUtils::IsId(token)) {
        // A token that starts with a digit is reported as a bad number, and any other token as a
        // bad identifier.
        bool const number_like = token[0] >= '0' && token[0] <= '9';
        parser.ThrowError(
            number_like ? "Invalid " + std::string(kValue.name) + " " + SimpleTextParser::QuoteInput(token) +
                              ": Expected an unsigned integer value"
                        : "Invalid relocation identifier " + SimpleTextParser::QuoteInput(token) +
                              ": Expected letters, digits and '_'");
    }
    if (parser.IsFinished()) {
        // A symbol alone at the end of the line is its base address; nothing at all is a missing value.
        uint32_t const value = token.empty() ? ParseOperand(parser, kValue) : 0;
        return new RelocValue(value, token);
    }
    // When more text follows, the symbol must carry its value in parentheses. In a burst list,
    // therefore, a bare symbol is accepted only as the last value.
    parser.ParseChar({'('});
    uint32_t const value = ParseOperand(parser, kValue);
    parser.ParseChar({')'});
    return new RelocValue(value, token);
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
    // An opcode outside the table appends nothing, and so does an unassigned code, whose slot is
    // empty.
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
    // The unique_ptr frees the instruction when the leftover-text check below throws.
    std::unique_ptr<InstrBase> instr;
    // The cases are generated from instruction_set.def, one per opcode, each calling its class's
    // FromAsm. A token that names no opcode falls to the default case and returns null.
    switch (MnemonicToOpcode(token)) {
#define EC_INSTRUCTION(code, enumerator, mnemonic, Class, ...) \
    case enumerator:                                           \
        instr.reset(Class::FromAsm(parser));                   \
        break;
#include "instruction_set.def"
#undef EC_INSTRUCTION
    default:
        return nullptr;
    }
    // The whole line must be consumed. The first leftover character is read only so that it can be
    // named in the error.
    if (!parser.IsFinished()) {
        char const unexpected = parser.ParseChar({});
        parser.ThrowError(std::string("Unexpected character '") + unexpected + "'");
    }
    return instr.release();
}

// ---- Debug information -------------------------------------------------------------------------

void InstrDebugInfo::AppendAsm(std::string& out) const
{
    // Each line of a multi-line text becomes its own ";;" line. A space follows ";;" unless the
    // line already begins with whitespace, and trailing whitespace is dropped.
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
    // Everything that remains on the line becomes the text.
    return new InstrDebugInfo(parser.ParseRest());
}

// ---- Register accesses -------------------------------------------------------------------------

void InstrReadWrite::AppendAsm(std::string& out) const
{
    InstrBase::AppendAsm(out);
    AppendSpacedDec(out, ip_id);
    AppendSpacedDec(out, reg_id);
}

void InstrReadWrite::FromAsm(SimpleTextParser& parser, uint8_t& ip_id, uint16_t& reg_id)
{
    // The casts fit their types, because an IP id is checked to 6 bits and a register id to 10.
    ip_id = static_cast<uint8_t>(ParseOperand(parser, kIpId));
    reg_id = static_cast<uint16_t>(ParseOperand(parser, kRegId));
}

void InstrReadWriteLsbMsb::AppendAsm(std::string& out) const
{
    InstrReadWrite::AppendAsm(out);
    GetLsbMsb().AppendAsm(out);
}

void InstrReadWriteLsbMsb::FromAsm(SimpleTextParser& parser, uint8_t& ip_id, uint16_t& reg_id,
                                   LsbMsb*& lsb_msb)
{
    InstrReadWrite::FromAsm(parser, ip_id, reg_id);
    // The range is optional, so `lsb_msb` may be null, which means the whole register.
    lsb_msb = LsbMsb::FromAsm(parser);
}

void InstrReadWriteLsbMsbValue::AppendAsm(std::string& out) const
{
    // The common full-register write with a plain value is formatted into a stack buffer and
    // appended once. This relies on the mnemonic and the three operands fitting in 48 characters.
    if (GetLsbMsb().IsFullRegister() && !GetValue().IsRelocatable()) {
        // Most recorded lines are "write <unit> <register> 0x<value>": formatted in one piece.
        std::string_view const mnemonic = kMnemonics[static_cast<std::size_t>(GetOpcode())];
        char text[48];
        std::memcpy(text, mnemonic.data(), mnemonic.size());
        char* end = PutSpacedDec(text + mnemonic.size(), GetIpId());
        end = PutSpacedDec(end, GetRegId());
        end = PutSpacedHex(end, GetValue().GetValue());
        out.append(text, static_cast<std::size_t>(end - text));
        return;
    }
    InstrReadWriteLsbMsb::AppendAsm(out);
    out += ' ';
    GetValue().AppendAsm(out);
}

void InstrReadWriteLsbMsbValue::FromAsm(SimpleTextParser& parser, uint8_t& ip_id, uint16_t& reg_id,
                                        LsbMsb*& lsb_msb, RelocValue*& value)
{
    LsbMsb* range = nullptr;
    InstrReadWriteLsbMsb::FromAsm(parser, ip_id, reg_id, range);
    // The range stays owned while the value is parsed, so a throw from RelocValue::FromAsm frees
    // it. It is handed out only after both parts have been read.
    std::unique_ptr<LsbMsb> range_owner(range);
    value = RelocValue::FromAsm(parser);
    lsb_msb = range_owner.release();
}

void InstrReadWriteLsbMsbValue::FromAsm(SimpleTextParser& parser, uint8_t& ip_id, uint16_t& reg_id,
                                        RelocValue*& value)
{
    InstrReadWrite::FromAsm(parser, ip_id, reg_id);
    // This overload reads no bit range: the value follows the register id directly.
    value = RelocValue::FromAsm(parser);
}

InstrWrite* InstrWrite::FromAsm(SimpleTextParser& parser)
{
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    LsbMsb* lsb_msb = nullptr;
    RelocValue* value = nullptr;
    InstrReadWriteLsbMsbValue::FromAsm(parser, ip_id, reg_id, lsb_msb, value);
    return new InstrWrite(ip_id, reg_id, lsb_msb, value);
}

void InstrPoll::AppendAsm(std::string& out) const
{
    InstrReadWriteLsbMsbValue::AppendAsm(out);
    AppendSpacedDec(out, interval_cycles);
}

InstrPoll* InstrPoll::FromAsm(SimpleTextParser& parser)
{
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    LsbMsb* lsb_msb = nullptr;
    RelocValue* value = nullptr;
    InstrReadWriteLsbMsbValue::FromAsm(parser, ip_id, reg_id, lsb_msb, value);
    // Both parts are held while the interval is parsed, so a bad interval frees them. In the text
    // the value comes before the interval, while in the program words the interval is word 1 and
    // the value word 2.
    std::unique_ptr<LsbMsb> range_owner(lsb_msb);
    std::unique_ptr<RelocValue> value_owner(value);
    uint32_t const interval_cycles = ParseOperand(parser, kPollInterval);
    return new InstrPoll(ip_id, reg_id, range_owner.release(), value_owner.release(), interval_cycles);
}

namespace {

template <class Access>
Access* RangeAccessFromAsm(SimpleTextParser& parser)
{
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    LsbMsb* lsb_msb = nullptr;
    InstrReadWriteLsbMsb::FromAsm(parser, ip_id, reg_id, lsb_msb);
    // Load, loadclr and store share the text form "IP register [range]". Nothing follows the
    // range.
    return new Access(ip_id, reg_id, lsb_msb);
}

// Values run to the end of the line; one more than a burst word can count is refused at its
// first character.
template <class Burst>
Burst* BurstFromAsm(SimpleTextParser& parser)
{
    uint8_t ip_id = 0;
    uint16_t reg_id = 0;
    InstrReadWrite::FromAsm(parser, ip_id, reg_id);
    // Values parsed so far stay owned while the loop runs, so an error partway through frees them.
    // They become raw pointers only after the whole line has been read.
    std::vector<std::unique_ptr<RelocValue const>> owned;
    while (!parser.IsFinished()) {
        // The check comes before the next value is read, so the error points at the first
        // character of the value one past the limit. The burst field has 11 bits, so at most 2047
        // values are allowed.
        if (owned.size() == kBurstValues.field.Max()) {
            parser.ThrowError("Too many burst values: at most " + Dec(kBurstValues.field.Max()) +
                              " are allowed");
        }
        owned.emplace_back(RelocValue::FromAsm(parser));
    }
    std::vector<RelocValue const*> values;
    values.reserve(owned.size());
    for (auto& value : owned) {
        values.push_back(value.release());
    }
    return new Burst(ip_id, reg_id, values);
}

}  // namespace

InstrLoad* InstrLoad::FromAsm(SimpleTextParser& parser)
{
    return RangeAccessFromAsm<InstrLoad>(parser);
}

InstrLoadClr* InstrLoadClr::FromAsm(SimpleTextParser& parser)
{
    return RangeAccessFromAsm<InstrLoadClr>(parser);
}

InstrStore* InstrStore::FromAsm(SimpleTextParser& parser)
{
    return RangeAccessFromAsm<InstrStore>(parser);
}

void InstrBurstWrite::AppendAsm(std::string& out) const
{
    InstrReadWrite::AppendAsm(out);
    // Each value keeps its own form, plain hex or symbol with value in parentheses, separated by
    // single spaces.
    for (auto const& value : GetValues()) {
        out += ' ';
        value->AppendAsm(out);
    }
}

InstrBurstWrite* InstrBurstWrite::FromAsm(SimpleTextParser& parser)
{
    return BurstFromAsm<InstrBurstWrite>(parser);
}

InstrBurstWriteInc* InstrBurstWriteInc::FromAsm(SimpleTextParser& parser)
{
    return BurstFromAsm<InstrBurstWriteInc>(parser);
}

// ---- Other instructions ------------------------------------------------------------------------

void InstrWriteField::AppendAsm(std::string& out) const
{
    InstrBase::AppendAsm(out);
    AppendSpacedDec(out, ip_id);
    AppendSpacedDec(out, reg_id);
    out += ' ';
    // The stored width gives back the MSB as lsb + width - 1, so lsb 4 with width 3 prints
    // "[4:6]". Unlike a register access, a one-bit field still prints its brackets.
    AppendBracketedRange(out, lsb, lsb + width - 1u);
    AppendSpacedHex(out, value);
}

// The word holds MSB - LSB, so the field is at most that many bits wider than one; it ends at the
// register's last bit at the latest.
InstrWriteField* InstrWriteField::FromAsm(SimpleTextParser& parser)
{
    unsigned const ip_id = ParseOperand(parser, kFieldIpId);
    unsigned const reg_id = ParseOperand(parser, kFieldRegId);
    parser.ParseChar({'['});
    unsigned const lsb = ParseOperand(parser, kFieldLsb);
    // The MSB may be at most lsb + 7, because the 3-bit field holds width - 1. It may also be at
    // most 31: lsb 2 allows up to 9, and lsb 28 allows up to 31.
    unsigned const msb = ParseOptionalMsb(parser, kFieldMsb, lsb,
                                          std::min(lsb + kFieldMsb.field.Max(), kFieldLsb.field.Max()));
    parser.ParseChar({']'});
    // The value fits the 8-bit field, so it is at most 0xFF.
    unsigned const value = ParseOperand(parser, kFieldValue);
    // The stored width is msb - lsb + 1, that is, 1 to 8 bits.
    return new InstrWriteField(static_cast<uint8_t>(ip_id), static_cast<uint8_t>(reg_id),
                               static_cast<uint8_t>(lsb), static_cast<uint8_t>(msb - lsb + 1),
                               static_cast<uint8_t>(value));
}

void InstrMod::AppendAsm(std::string& out) const
{
    // Mod names no unit or register. Only the optional range and the value follow the mnemonic.
    InstrBase::AppendAsm(out);
    GetLsbMsb().AppendAsm(out);
    out += ' ';
    GetValue().AppendAsm(out);
}

namespace {

template <class Mod>
Mod* ModFromAsm(SimpleTextParser& parser)
{
    // The range is held while the value is parsed, so a bad value frees it.
    std::unique_ptr<LsbMsb> lsb_msb(LsbMsb::FromAsm(parser));
    RelocValue* value = RelocValue::FromAsm(parser);
    return new Mod(lsb_msb.release(), value);
}

}  // namespace

InstrMod* InstrMod::FromAsm(SimpleTextParser& parser)
{
    return ModFromAsm<InstrMod>(parser);
}

InstrModClr* InstrModClr::FromAsm(SimpleTextParser& parser)
{
    return ModFromAsm<InstrModClr>(parser);
}

void InstrWFI::AppendAsm(std::string& out) const
{
    InstrBase::AppendAsm(out);
    AppendSpacedDec(out, irq_id);
    AppendSpacedDec(out, timeout);
}

InstrWFI* InstrWFI::FromAsm(SimpleTextParser& parser)
{
    // The IRQ id takes 4 bits (0 to 15) and the timeout 23 bits, up to 8388607.
    unsigned const irq_id = ParseOperand(parser, kIrqId);
    unsigned const timeout = ParseOperand(parser, kTimeout);
    return new InstrWFI(static_cast<uint8_t>(irq_id), timeout);
}

// The text has the events before the timeout.
void InstrWFT::AppendAsm(std::string& out) const
{
    InstrBase::AppendAsm(out);
    AppendSpacedDec(out, trigger_id);
    AppendSpacedHex(out, events);
    AppendSpacedDec(out, timeout);
}

InstrWFT* InstrWFT::FromAsm(SimpleTextParser& parser)
{
    unsigned const trigger_id = ParseOperand(parser, kTriggerId);
    // The operands are read in text order: trigger, events, timeout. The constructor takes the
    // timeout before the events.
    unsigned const events = ParseOperand(parser, kEvents);
    unsigned const timeout = ParseOperand(parser, kTimeout);
    return new InstrWFT(static_cast<uint8_t>(trigger_id), timeout, events);
}

void InstrGenLabel::AppendAsm(std::string& out) const
{
    InstrBase::AppendAsm(out);
    // The label is always printed in hex, as "0x" followed by its significant digits.
    AppendSpacedHex(out, label);
}

uint32_t InstrGenLabel::LabelFromAsm(SimpleTextParser& parser)
{
    // The label is checked against its 27-bit field, so it is at most 0x7FFFFFF.
    return ParseOperand(parser, kLabel);
}

}  // namespace EpochController
