// Validation of an EC program against the register map: every access must name registers and
// fields the map describes, and absolute addresses must lie in the memory the program may reach.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "instruction_walk.h"
#include "program.h"

namespace EcforgeCli {

// A memory window an address register may point into: [base, base + size).
struct AddressWindow {
    uint64_t base = 0;
    uint64_t size = 0;
};

struct Finding {
    enum class Severity { kError, kWarning };
    Severity severity = Severity::kError;
    uint32_t word_offset = 0;
    std::string message;
};

// Checks a program entry by entry, in program order, so that a caller can report the findings of each
// entry before it decodes the next.
class ProgramChecker {
  public:
    explicit ProgramChecker(std::vector<AddressWindow> const& windows);
    ~ProgramChecker();
    ProgramChecker(ProgramChecker const&) = delete;
    ProgramChecker& operator=(ProgramChecker const&) = delete;

    // Returns the findings on `entry`, which starts at the word offset `word_offset`; they stay valid
    // until the next call.
    std::vector<Finding> const& Check(EpochController::InstrBase const& entry, uint32_t word_offset);
    // The same for an entry of a record walk.
    std::vector<Finding> const& Check(RecordEntry const& entry, uint32_t word_offset);

  private:
    struct State;
    std::unique_ptr<State> state;
};

// Returns the findings on `program`, in program order. Without windows an absolute value in an
// address register is a warning; with windows, one outside all of them is an error.
std::vector<Finding> CheckProgram(EpochController::Program const& program,
                                  std::vector<AddressWindow> const& windows);

// Reads BASE:SIZE (each decimal or "0x" hexadecimal, 32 bits); returns an empty text on success,
// else what is wrong.
std::string ParseWindow(std::string const& text, AddressWindow& window);

}  // namespace EcforgeCli
