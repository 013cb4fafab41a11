// Checks of a network's memory-pool table before anything is recorded against it.
#pragma once

#include "ecscribe.h"

namespace Ecscribe {

// Stops the run, naming `function`, when the header could not represent the table: a row whose name is
// empty or not a C identifier, a relocatable row whose base symbol is not a C identifier, or two rows of
// one name.
void CheckPoolTable(mpool_reloc_info_t const* pools, char const* function);

// Writes one warning line on standard error for each pair of rows that share a base address where the
// earlier row, which every lookup by that address finds, records writes differently from the later one.
void WarnShadowedPools(mpool_reloc_info_t const* pools);

}  // namespace Ecscribe
