// Recorder steps behind the C entry points, with the memory-pool table passed in.
#pragma once

#include <cstdint>
#include <string>

#include "ecscribe.h"

namespace Ecscribe {

// Starts a recording session against the memory-pool table `pools`: forgets any earlier blobs and an
// unfinished header, checks the network name and the table, opens the header under a temporary name and
// writes its prologue. Stops the run when a name cannot be written into the header or the header file
// cannot be created or written.
void StartSession(std::string const& header_file_name, std::string const& network_name,
                  mpool_reloc_info_t const* pools);

// Records a write of `base` + `offset` against the pool table `pools`: a plain value for an absolute
// pool, the offset relative to the pool's name otherwise; stops when no row has `base` and the
// terminator is not absolute.
void RecordRelocWrite(mpool_reloc_info_t const* pools, uint32_t ip_id, uint32_t reg_id, uint32_t base,
                      uint32_t offset);

}  // namespace Ecscribe
