// The register names and notes of `ecforge diff --regs`: registers, fields and the instructions of
// events named from the register map as the listings of `annotate` name them.
#pragma once

#include "program.h"
#include "semantic_diff.h"

namespace EcforgeCli {

// Returns the naming of a report on programs `a` and `b` (it keeps what it needs of them).
EpochController::DiffNaming RegisterDiffNaming(EpochController::Program const& a,
                                               EpochController::Program const& b);

}  // namespace EcforgeCli
