// The assembly listing of a program, written entry by entry.
#pragma once

#include <cstdint>
#include <string>

#include "instruction_walk.h"
#include "instructions.h"

namespace EcforgeCli {

// Appends the lines of one entry as Program::ToAsm("", with_offsets) lists it: with `with_offsets`,
// the word offset in front of its first line and four spaces in front of each further line.
void AppendListingEntry(std::string& out, EpochController::InstrBase const& entry, uint32_t offset,
                        bool with_offsets);
// Appends the same lines for an entry of a record walk.
void AppendListingRecord(std::string& out, RecordEntry const& entry, uint32_t offset, bool with_offsets);

}  // namespace EcforgeCli
