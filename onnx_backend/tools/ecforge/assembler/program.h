// Program: an owned, ordered list of Epoch Controller instructions interleaved with debug information.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "binary.h"
#include "instruction_pool.h"
#include "instructions.h"

namespace EpochController {

class Program {
  public:
    // An owned instruction: built in the program's pool or taken over from the heap.
    using InstrHandle = std::unique_ptr<InstrBase, InstrDeleter>;
    using InstrList = std::vector<InstrHandle>;

    // Builds an empty program.
    Program() = default;
    // Duplicates every instruction of `other`.
    Program(Program const& other);
    // Clears the program, then duplicates every instruction of `other`.
    Program& operator=(Program const& other);
    Program(Program&& other) noexcept;
    Program& operator=(Program&& other) noexcept;
    ~Program() = default;

    // Appends a copy of `instr`; the caller keeps its own object.
    void AddInstr(InstrBase const& instr);
    // Appends `instr`, taking it over (nothing is appended for null).
    void AddInstr(std::unique_ptr<InstrBase> instr);
    // Appends a new `Instr` built from `args` in the program's own storage, which is kept from
    // one filling to the next (see InstrPool): the way to fill a program with many instructions.
    template <class Instr, class... Args>
    Instr const& Emplace(Args&&... args)
    {
        InstrHandle instr = Make<Instr>(std::forward<Args>(args)...);
        Instr const& built = static_cast<Instr const&>(*instr);
        Append(std::move(instr));
        return built;
    }
    // Destroys every instruction.
    void Clear();

    // Returns the instructions in order.
    InstrList const& GetInstructions() const { return instructions; }
    // Returns the number of program words of all instructions.
    unsigned int GetSize() const { return num_words; }

    // Destroys every debug-information entry; the instructions keep their order.
    void RemoveDebugInfo();
    // Joins each run of adjacent debug-information entries into one, texts separated by line feeds.
    void FixUp();
    // Folds runs of full-register writes into burst writes.
    void Optimize();

    // Compares entry by entry. `index` is 0xFFFFFFFF when the entry counts differ, the first
    // differing position otherwise, or the entry count when the programs are equal.
    bool IsEqual(Program const& other, unsigned int& index) const;

    // Returns the encoded program.
    std::unique_ptr<Binary> ToBinary() const;
    // Encodes the program into `binary`, replacing its contents; the room of its words is reused.
    void ToBinary(Binary& binary) const;
    // Replaces the contents with the program decoded from `binary`.
    void FromBinary(Binary const& binary);
    // Replaces the contents with the program of an EC binary file.
    void FromBinaryFile(std::string const& file_name);
    // Replaces the contents with the program of an EC assembly file.
    void FromAsm(std::string const& file_name);
    // Returns the assembly text, each line after `prefix` and, with `with_offsets`, the word offset.
    std::string ToAsm(std::string const& prefix, bool with_offsets) const;
    // Writes the assembly text (no prefix, no offsets) to `file_name`.
    void ToAsmFile(std::string const& file_name) const;

  private:
    // Returns a new `Instr` built from `args` in the pool.
    template <class Instr, class... Args>
    InstrHandle Make(Args&&... args)
    {
        void* const room = pool.Allocate(sizeof(Instr), alignof(Instr));
        return InstrHandle(new (room) Instr(std::forward<Args>(args)...), InstrDeleter{true});
    }
    // Appends `instr` and counts its words.
    void Append(InstrHandle instr);

    // Declared before the list, which is destroyed first: the pool holds some of its instructions.
    InstrPool pool;
    InstrList instructions;
    unsigned int num_words = 0;  // the sum of the instructions' sizes, kept by every change of the list
};

}  // namespace EpochController
