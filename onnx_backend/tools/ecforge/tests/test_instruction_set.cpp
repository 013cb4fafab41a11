// Tests that walk the instruction set table: every row, with each operand at its smallest and its
// largest value, is read, encoded into the words its fields describe, decoded, printed and read again
// unchanged; one past a limit is refused by the reader with the operand's name. Nothing here names
// an opcode, so a row is tested the day it is added.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assembler_test_util.h"
#include "binary.h"
#include "error_core.h"
#include "instruction_set.h"
#include "textscan.h"

namespace EpochController {
namespace {

using test::Messages;
using test::ParseLine;

// One value per operand of a row, in text order; a value list has its count.
using Values = std::vector<uint64_t>;

// The values of a burst list; the largest ones exercise every bit of the value words.
uint32_t ListValue(uint64_t index)
{
    return 0xFFFFFFFFu - static_cast<uint32_t>(index);
}

// The smallest value of operand `k` once the operands before it have `values`: an MSB starts at
// its LSB, the operand before it.
uint64_t Lowest(OperandList const& operands, std::size_t k, Values const& values)
{
    OperandForm const form = operands[k].form;
    return form == OperandForm::kRangeMsb || form == OperandForm::kFieldMsb ? values[k - 1] : 0;
}

// The largest value of operand `k`: the field's largest; writefield's MSB lies at most that far above
// its LSB, and at most at the register's last bit.
uint64_t Highest(OperandList const& operands, std::size_t k, Values const& values)
{
    Operand const& operand = operands[k];
    if (operand.form == OperandForm::kFieldMsb) {
        return std::min<uint64_t>(values[k - 1] + operand.field.Max(), operands[k - 1].field.Max());
    }
    return operand.field.Max();
}

// Samples of a row: every operand at its lowest, every operand at its highest, and each operand in
// turn at its lowest and its highest with the others at their lowest.
std::vector<Values> Samples(InstrInfo const& info)
{
    OperandList const& operands = info.operands;
    auto const sample = [&operands](std::size_t varied, bool high, bool others_high) {
        Values values;
        for (std::size_t k = 0; k < operands.size(); ++k) {
            bool const take_high = k == varied ? high : others_high;
            values.push_back(take_high ? Highest(operands, k, values) : Lowest(operands, k, values));
        }
        return values;
    };
    std::size_t const none = operands.size();
    std::vector<Values> samples = {sample(none, false, false), sample(none, false, true)};
    for (std::size_t k = 0; k < operands.size(); ++k) {
        samples.push_back(sample(k, false, false));
        samples.push_back(sample(k, true, false));
    }
    return samples;
}

std::string Number(Operand const& operand, uint64_t value)
{
    if (operand.form == OperandForm::kHex || operand.form == OperandForm::kValue) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        return text;
    }
    return std::to_string(value);
}

std::string RangeText(uint64_t lsb, uint64_t msb)
{
    return lsb == msb ? " [" + std::to_string(lsb) + "]"
                      : " [" + std::to_string(lsb) + ":" + std::to_string(msb) + "]";
}

// The line as the printer writes it: the whole-register range is left out, a one-bit range is
// "[lsb]".
std::string Line(InstrInfo const& info, Values const& values)
{
    OperandList const& operands = info.operands;
    std::string line = info.mnemonic;
    for (std::size_t k = 0; k < operands.size(); ++k) {
        Operand const& operand = operands[k];
        switch (operand.form) {
        case OperandForm::kDecimal:
        case OperandForm::kHex:
        case OperandForm::kValue:
            line += " " + Number(operand, values[k]);
            break;
        case OperandForm::kValueList:
            for (uint64_t i = 0; i < values[k]; ++i) {
                line += " " + Number(Operands::kValue, ListValue(i));
            }
            break;
        case OperandForm::kRangeLsb: {
            bool const whole_register = values[k] == 0 && values[k + 1] == operands[k + 1].field.Max();
            line += whole_register ? std::string() : RangeText(values[k], values[k + 1]);
            break;
        }
        case OperandForm::kFieldLsb:
            line += RangeText(values[k], values[k + 1]);
            break;
        case OperandForm::kRangeMsb:
        case OperandForm::kFieldMsb:
            break;
        }
    }
    return line;
}

// The words the row's fields describe for `values`.
std::vector<uint32_t> Words(InstrInfo const& info, Values const& values)
{
    OperandList const& operands = info.operands;
    std::vector<uint32_t> words(info.words, 0);
    words[0] = kOpcodeField.Put(static_cast<uint32_t>(info.opcode));
    for (std::size_t k = 0; k < operands.size(); ++k) {
        Operand const& operand = operands[k];
        uint64_t const stored =
            operand.form == OperandForm::kFieldMsb ? values[k] - values[k - 1] : values[k];
        words[operand.word] |= operand.field.Put(static_cast<uint32_t>(stored));
        if (operand.form == OperandForm::kValueList) {
            for (uint64_t i = 0; i < values[k]; ++i) {
                words.push_back(ListValue(i));
            }
        }
    }
    return words;
}

TEST(InstructionSet, EveryRowIsAnInstructionOfItsOwn)
{
    for (InstrInfo const& info : kInstructionSet) {
        SCOPED_TRACE(info.mnemonic);
        EXPECT_EQ(InstrBase::OpcodeToMnemonic(info.opcode), info.mnemonic);
        EXPECT_EQ(InstrBase::MnemonicToOpcode(info.mnemonic), info.opcode);
        EXPECT_EQ(FindInstruction(info.opcode), &info);
        for (std::size_t k = 0; k < info.operands.size(); ++k) {
            OperandForm const form = info.operands[k].form;
            // A range is read as LSB then MSB, so the two are neighbours in that order.
            if (form == OperandForm::kRangeLsb || form == OperandForm::kFieldLsb) {
                ASSERT_LT(k + 1, info.operands.size());
                OperandForm const next = info.operands[k + 1].form;
                EXPECT_EQ(next,
                          form == OperandForm::kRangeLsb ? OperandForm::kRangeMsb : OperandForm::kFieldMsb);
            }
        }
    }
}

TEST(InstructionSet, EveryOperandRoundTripsAtItsLimits)
{
    for (InstrInfo const& info : kInstructionSet) {
        for (Values const& values : Samples(info)) {
            std::string const line = Line(info, values);
            SCOPED_TRACE(line.substr(0, 100));
            std::unique_ptr<InstrBase> const read = ParseLine(line);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetOpcode(), info.opcode);

            Binary binary;
            read->ToBinary(binary);
            std::vector<uint32_t> const words = Words(info, values);
            EXPECT_EQ(binary.GetProgram(), words);
            EXPECT_EQ(read->GetSize(), words.size());

            unsigned pos = 0;
            std::unique_ptr<InstrBase> const decoded(InstrBase::FromBinary(binary, pos));
            ASSERT_NE(decoded, nullptr);
            EXPECT_EQ(pos, words.size());
            EXPECT_TRUE(decoded->IsEqual(read.get()));

            EXPECT_EQ(decoded->ToAsm(), line);
            std::unique_ptr<InstrBase> const read_again = ParseLine(decoded->ToAsm());
            ASSERT_NE(read_again, nullptr);
            EXPECT_TRUE(read_again->IsEqual(decoded.get()));
        }
    }
}

TEST(InstructionSet, OnePastALimitIsRefusedByName)
{
    for (InstrInfo const& info : kInstructionSet) {
        OperandList const& operands = info.operands;
        for (std::size_t k = 0; k < operands.size(); ++k) {
            Values values;
            for (std::size_t j = 0; j < operands.size(); ++j) {
                values.push_back(j == k ? Highest(operands, j, values) + 1 : Lowest(operands, j, values));
            }
            Operand const& operand = operands[k];
            std::string const token = Number(operand, values[k]);
            std::string expected;
            if (operand.form == OperandForm::kValueList) {
                expected = "Too many burst values: at most " + std::to_string(values[k] - 1) + " are allowed";
            } else if (values[k] > 0xFFFFFFFFu) {
                expected =
                    "Invalid " + std::string(operand.name) + " '" + token + "': Its value is too large";
            } else {
                expected = "Invalid " + std::string(operand.name) + " '" + token +
                           "': Allowed values are between " + std::to_string(Lowest(operands, k, values)) +
                           " and " + std::to_string(values[k] - 1) + " included";
            }
            std::string const line = Line(info, values);
            SCOPED_TRACE(line.substr(0, 100));
            SimpleTextParser parser(line);
            try {
                std::unique_ptr<InstrBase> const read(InstrBase::FromAsm(parser));
                ADD_FAILURE() << "read " << (read ? read->ToAsm() : std::string("nothing"));
            } catch (BaseError const& error) {
                EXPECT_EQ(Messages(error), expected);
            }
        }
    }
}

}  // namespace
}  // namespace EpochController
