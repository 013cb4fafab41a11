// Fuzz target: arbitrary bytes shape a valid program, which must survive encoding, the binary file
// image, reading back and decoding (equal), and printing and reading back (equal up to the space
// that printing puts in front of each comment line; a field write past bit 31 lists as text that is
// refused).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "binary.h"
#include "binary_file.h"
#include "error_core.h"
#include "fuzz_support.h"
#include "instruction_set.h"
#include "instructions.h"
#include "listing_support.h"
#include "program.h"

namespace {

using namespace EpochController;
using ZunoFuzz::ByteSource;

// The largest value of an operand's word field: every limit below comes from the instruction set.
constexpr uint32_t Largest(Operand const& operand)
{
    return operand.field.Max();
}

// A relocation identifier: letters, digits and underscores, not starting with a digit.
std::string RelocId(ByteSource& in)
{
    static char const alphabet[] = "abxAB_0189";
    std::string id;
    for (uint32_t n = in.Below(5) + 1; n > 0; --n) {
        id.push_back(alphabet[in.U8() % (sizeof(alphabet) - 1)]);
    }
    return id[0] >= '0' && id[0] <= '9' ? "_" + id : id;
}

RelocValue* Value(ByteSource& in)
{
    uint32_t const value = in.U32();
    return in.Bit() ? new RelocValue(value, RelocId(in)) : new RelocValue(value);
}

// The whole register now and then, otherwise any range.
LsbMsb* Range(ByteSource& in)
{
    if (in.Bit()) {
        return nullptr;
    }
    uint8_t const lsb = static_cast<uint8_t>(in.Below(Largest(Operands::kLsb)));
    return new LsbMsb(lsb, static_cast<uint8_t>(lsb + in.Below(Largest(Operands::kMsb) - lsb)));
}

// Comment text: lines of printable characters without trailing spaces, joined by line feeds.
std::string CommentText(ByteSource& in)
{
    std::string text;
    for (uint32_t lines = in.Below(2) + 1, first = 1; lines > 0; --lines, first = 0) {
        std::string line;
        for (uint32_t n = in.Below(9); n > 0; --n) {
            line.push_back(static_cast<char>(' ' + in.U8() % 95u));
        }
        line.erase(line.find_last_not_of(' ') + 1);
        text += (first != 0 ? "" : "\n") + line;
    }
    return text;
}

// An instruction of class `Instr` from the unit and register drawn for every row and more bytes.
// The label family, whose rows differ by opcode alone, shares this maker; the other classes have
// their own below.
template <class Instr>
std::unique_ptr<InstrBase> Make(ByteSource& in, uint8_t, uint16_t)
{
    static_assert(std::is_base_of_v<InstrGenLabel, Instr>, "a new instruction class needs its own maker");
    return std::make_unique<Instr>(in.Below(Largest(Operands::kLabel)));
}

template <>
std::unique_ptr<InstrBase> Make<InstrWrite>(ByteSource& in, uint8_t ip, uint16_t reg)
{
    LsbMsb* range = Range(in);
    return std::make_unique<InstrWrite>(ip, reg, range, Value(in));
}

template <>
std::unique_ptr<InstrBase> Make<InstrWriteField>(ByteSource& in, uint8_t ip, uint16_t reg)
{
    uint8_t const lsb = static_cast<uint8_t>(in.Below(Largest(Operands::kFieldLsb)));
    // Any width the word holds, so a field may run past the register's last bit.
    uint8_t const width = static_cast<uint8_t>(1 + in.Below(Largest(Operands::kFieldMsb)));
    uint8_t const field_reg = static_cast<uint8_t>(reg % (Largest(Operands::kFieldRegId) + 1u));
    return std::make_unique<InstrWriteField>(ip, field_reg, lsb, width, in.U8());
}

// Either burst row builds either kind of burst, one more bit choosing, as the saved inputs expect.
std::unique_ptr<InstrBase> MakeBurst(ByteSource& in, uint8_t ip, uint16_t reg)
{
    std::vector<RelocValue const*> values;
    for (uint32_t n = in.Bit() ? in.Below(Largest(Operands::kBurstValues)) % (in.Left() + 1) : in.Below(4);
         n > 0; --n) {
        values.push_back(Value(in));
    }
    if (in.Bit()) {
        return std::make_unique<InstrBurstWrite>(ip, reg, values);
    }
    return std::make_unique<InstrBurstWriteInc>(ip, reg, values);
}

template <>
std::unique_ptr<InstrBase> Make<InstrBurstWrite>(ByteSource& in, uint8_t ip, uint16_t reg)
{
    return MakeBurst(in, ip, reg);
}

template <>
std::unique_ptr<InstrBase> Make<InstrBurstWriteInc>(ByteSource& in, uint8_t ip, uint16_t reg)
{
    return MakeBurst(in, ip, reg);
}

template <>
std::unique_ptr<InstrBase> Make<InstrPoll>(ByteSource& in, uint8_t ip, uint16_t reg)
{
    LsbMsb* range = Range(in);
    RelocValue* value = Value(in);
    return std::make_unique<InstrPoll>(ip, reg, range, value, in.U32());
}

template <>
std::unique_ptr<InstrBase> Make<InstrLoad>(ByteSource& in, uint8_t ip, uint16_t reg)
{
    return std::make_unique<InstrLoad>(ip, reg, Range(in));
}

template <>
std::unique_ptr<InstrBase> Make<InstrLoadClr>(ByteSource& in, uint8_t ip, uint16_t reg)
{
    return std::make_unique<InstrLoadClr>(ip, reg, Range(in));
}

template <>
std::unique_ptr<InstrBase> Make<InstrStore>(ByteSource& in, uint8_t ip, uint16_t reg)
{
    return std::make_unique<InstrStore>(ip, reg, Range(in));
}

template <>
std::unique_ptr<InstrBase> Make<InstrMod>(ByteSource& in, uint8_t, uint16_t)
{
    LsbMsb* range = Range(in);
    return std::make_unique<InstrMod>(range, Value(in));
}

template <>
std::unique_ptr<InstrBase> Make<InstrModClr>(ByteSource& in, uint8_t, uint16_t)
{
    LsbMsb* range = Range(in);
    return std::make_unique<InstrModClr>(range, Value(in));
}

template <>
std::unique_ptr<InstrBase> Make<InstrWFI>(ByteSource& in, uint8_t, uint16_t)
{
    // One expression, as before: the saved inputs were found with its order of evaluation.
    return std::make_unique<InstrWFI>(static_cast<uint8_t>(in.Below(Largest(Operands::kIrqId))),
                                      in.Below(Largest(Operands::kTimeout)));
}

template <>
std::unique_ptr<InstrBase> Make<InstrWFT>(ByteSource& in, uint8_t, uint16_t)
{
    uint8_t const trigger = static_cast<uint8_t>(in.Below(Largest(Operands::kTriggerId)));
    uint32_t const timeout = in.Below(Largest(Operands::kTimeout));
    return std::make_unique<InstrWFT>(trigger, timeout, in.U32());
}

using Maker = std::unique_ptr<InstrBase> (*)(ByteSource&, uint8_t, uint16_t);

// The maker of each row of the instruction set, in table order.
constexpr Maker kMakers[] = {
#define EC_INSTRUCTION(code, enumerator, mnemonic, Class, ...) &Make<Class>,
#include "instruction_set.def"
#undef EC_INSTRUCTION
};
constexpr std::size_t kRows = std::size(kMakers);

// The rows in the order a drawn byte picks them: those naming a unit register first, then the
// others, each group in table order; the saved inputs were found with this order.
constexpr std::array<std::size_t, kRows> DrawOrder()
{
    std::array<std::size_t, kRows> order{};
    std::size_t next = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t row = 0; row < kRows; ++row) {
            if (AddressesUnitRegister(kInstructionSet[row]) == (pass == 0)) {
                order[next++] = row;
            }
        }
    }
    return order;
}
constexpr std::array<std::size_t, kRows> kDrawOrder = DrawOrder();

std::unique_ptr<InstrBase> MakeInstr(ByteSource& in)
{
    uint8_t const ip = static_cast<uint8_t>(in.Below(Largest(Operands::kIpId)));
    uint16_t const reg = static_cast<uint16_t>(in.Below(Largest(Operands::kRegId)));
    return kMakers[kDrawOrder[in.U8() % kRows]](in, ip, reg);
}

// The program as it reads back from its listing: every comment line that does not start with
// whitespace gains the space printed after ";;".
Program AsListed(Program const& program)
{
    Program listed;
    for (auto const& instr : program.GetInstructions()) {
        auto const* debug = dynamic_cast<InstrDebugInfo const*>(instr.get());
        if (debug == nullptr) {
            listed.AddInstr(*instr);
            continue;
        }
        std::string text;
        std::string const& info = debug->GetInfo();
        std::size_t start = 0;
        for (;;) {
            std::size_t const end = info.find('\n', start);
            std::string const line =
                info.substr(start, end == std::string::npos ? std::string::npos : end - start);
            text += (!line.empty() && line[0] != ' ' ? " " : "") + line;
            if (end == std::string::npos) {
                break;
            }
            text += "\n";
            start = end + 1;
        }
        listed.AddInstr(std::make_unique<InstrDebugInfo>(text));
    }
    return listed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    // The header-kept warning goes to standard output; it is not what is checked here.
    static bool const quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    static ZunoFuzz::ScratchFile const raw(".bin");
    static ZunoFuzz::ScratchFile const listing(".s");

    ByteSource in(data, size);
    bool const remove_header = in.Bit();
    Program program;
    bool last_was_comment = false;
    while (!in.Empty()) {
        // Never two comments in a row: the file form keeps one text per word offset.
        if (!last_was_comment && in.U8() % 4u == 0) {
            program.AddInstr(std::make_unique<InstrDebugInfo>(CommentText(in)));
            last_was_comment = true;
        } else {
            program.AddInstr(MakeInstr(in));
            last_was_comment = false;
        }
    }
    unsigned index = 0;

    // Encode, lay out as a file, read back, decode.
    std::unique_ptr<Binary> const binary = program.ToBinary();
    ZUNO_FUZZ_CHECK(binary->GetProgram().size() == program.GetSize());
    BinaryFile const image = binary->GetBinaryFile(remove_header);
    ZUNO_FUZZ_CHECK(image.IsComplete());
    std::ostringstream c_text;
    image.SaveC("blob", "static const", in.Bit(), in.Bit(), in.Bit(), c_text);
    std::vector<uint8_t> const bytes = image.GetBytes();
    raw.Write(bytes.data(), bytes.size());
    bool const headerless =
        remove_header && binary->GetRelocTable().empty() && binary->GetDebugInfo().empty();
    Binary read;
    if (headerless) {
        ZUNO_FUZZ_CHECK(bytes.size() == EC_FIELD_POS(EC_PROGRAM_WORDS_IDX + binary->GetProgram().size()));
        try {
            read.FromFile(raw.Path());
            ZUNO_FUZZ_CHECK(false);
        } catch (BaseError const&) {
        }
    } else {
        read.FromFile(raw.Path());
        ZUNO_FUZZ_CHECK(read.GetProgram() == binary->GetProgram());
        ZUNO_FUZZ_CHECK(read.GetRelocTable() == binary->GetRelocTable());
        ZUNO_FUZZ_CHECK(read.GetDebugInfo() == binary->GetDebugInfo());
        Program decoded;
        decoded.FromBinary(read);
        ZUNO_FUZZ_CHECK(decoded.IsEqual(program, index));
    }

    // Print, read back; a field write past bit 31 has no text that reads back.
    std::string const text = program.ToAsm("", false);
    listing.Write(text.data(), text.size());
    Program reread;
    if (ZunoFuzz::HasFieldWritePastBit31(program)) {
        try {
            reread.FromAsm(listing.Path());
            ZUNO_FUZZ_CHECK(false);
        } catch (BaseError const&) {
        }
        return 0;
    }
    reread.FromAsm(listing.Path());
    ZUNO_FUZZ_CHECK(reread.IsEqual(AsListed(program), index));
    return 0;
}
