// Program: ownership and copying of the instruction list, sizes, comment merging and equality.
#include "program.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "instruction_cast.h"

namespace EpochController {

Program::Program(Program const& other)
{
    instructions.reserve(other.instructions.size());
    for (auto const& instr : other.instructions) {
        AddInstr(*instr);
    }
}

Program& Program::operator=(Program const& other)
{
    if (this != &other) {
        Clear();
        instructions.reserve(other.instructions.size());
        for (auto const& instr : other.instructions) {
            AddInstr(*instr);
        }
    }
    return *this;
}

Program::Program(Program&& other) noexcept
    : pool(std::move(other.pool)), instructions(std::move(other.instructions)),
      num_words(std::exchange(other.num_words, 0))
{
    other.instructions.clear();
}

// The instructions go before the pool that holds some of them.
Program& Program::operator=(Program&& other) noexcept
{
    if (this != &other) {
        Clear();
        instructions = std::move(other.instructions);
        other.instructions.clear();
        pool = std::move(other.pool);
        num_words = std::exchange(other.num_words, 0);
    }
    return *this;
}

void Program::Append(InstrHandle instr)
{
    num_words += instr->GetSize();
    instructions.push_back(std::move(instr));
}

void Program::AddInstr(InstrBase const& instr)
{
    Append(InstrHandle(instr.Copy()));
}

void Program::AddInstr(std::unique_ptr<InstrBase> instr)
{
    if (instr != nullptr) {
        Append(InstrHandle(instr.release()));
    }
}

void Program::Clear()
{
    instructions.clear();
    pool.Reset();
    num_words = 0;
}

void Program::RemoveDebugInfo()
{
    auto const first_removed = std::remove_if(instructions.begin(), instructions.end(),
                                              [](InstrHandle const& instr) { return instr->IsDebugInfo(); });
    instructions.erase(first_removed, instructions.end());
}

// Each run of comments is joined once and the list is compacted in one pass: erasing entries one
// by one would move the tail of the list for every joined comment, which grows with the square of
// the program length on a recorded blob (two adjacent comments at every epoch boundary).
void Program::FixUp()
{
    auto const as_comment = [this](std::size_t i) -> InstrDebugInfo const* {
        InstrBase const& instr = *instructions[i];
        return instr.IsDebugInfo() ? &InstrCast<InstrDebugInfo>(instr) : nullptr;
    };
    std::size_t kept = 0;
    std::size_t i = 0;
    while (i < instructions.size()) {
        std::size_t end = i + 1;
        if (InstrDebugInfo const* const first = as_comment(i)) {
            while (end < instructions.size() && as_comment(end) != nullptr) {
                ++end;
            }
            if (end - i > 1) {
                std::string text = first->GetInfo();
                for (std::size_t k = i + 1; k < end; ++k) {
                    text += '\n';
                    text += as_comment(k)->GetInfo();
                }
                instructions[i] = Make<InstrDebugInfo>(text);
            }
        }
        if (kept != i) {
            instructions[kept] = std::move(instructions[i]);
        }
        ++kept;
        i = end;
    }
    instructions.erase(instructions.begin() + static_cast<std::ptrdiff_t>(kept), instructions.end());
}

bool Program::IsEqual(Program const& other, unsigned int& index) const
{
    if (instructions.size() != other.instructions.size()) {
        index = 0xFFFFFFFFu;
        return false;
    }
    index = 0;
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        index = static_cast<unsigned int>(i);
        if (!instructions[i]->IsEqual(other.instructions[i].get())) {
            return false;
        }
    }
    index = static_cast<unsigned int>(instructions.size());
    return true;
}

}  // namespace EpochController
