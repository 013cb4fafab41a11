// Lookups in a network's memory-pool table.
#include "pool_table.h"

namespace Ecscribe {

// The table must end with a row whose name is null. The walk stops at that row and returns it, so
// a miss still gives a row whose fields the caller can read.
mpool_reloc_info_t const* FindPoolByBase(mpool_reloc_info_t const* pools, uint64_t base)
{
    mpool_reloc_info_t const* row = pools;
    while (row->name != nullptr && row->base_addr != base) {
        ++row;
    }
    return row;
}

// The std::string comparison goes by content and case, not by pointer.
mpool_reloc_info_t const* FindPoolByName(mpool_reloc_info_t const* pools, std::string const& name)
{
    mpool_reloc_info_t const* row = pools;
    while (row->name != nullptr && name != row->name) {
        ++row;
    }
    return row;
}

}  // namespace Ecscribe
