// Checks of a network's memory-pool table: names the header can hold, and rows hidden behind others.
#include "pool_table_check.h"

#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "pool_table.h"
#include "recorder_names.h"
#include "recorder_stop.h"

namespace Ecscribe {
namespace {

std::string Row(mpool_reloc_info_t const* pools, mpool_reloc_info_t const* row)
{
    return fmt::format("mpool_reloc_info[{}]", row - pools);
}

// What a write at the row's base address records.
std::string Recorded(mpool_reloc_info_t const& row)
{
    return row.is_absolute != 0 ? std::string("absolute values") : "values relative to " + Quoted(row.name);
}

}  // namespace

void CheckPoolTable(mpool_reloc_info_t const* pools, char const* function)
{
    for (mpool_reloc_info_t const* row = pools; row->name != nullptr; ++row) {
        std::string const name = row->name;
        if (name.empty()) {
            StopOnUserError(function, Row(pools, row) + " has an empty name");
        }
        if (!IsCIdentifier(name)) {
            StopOnUserError(function,
                            "the name " + Quoted(name) + " of " + Row(pools, row) + " is not a C identifier");
        }
        // The base symbol of a relocatable pool is pasted into the header's defines.
        if (row->is_absolute == 0 && row->base_symbol != nullptr && !IsCIdentifier(row->base_symbol)) {
            StopOnUserError(function, "the base symbol " + Quoted(row->base_symbol) + " of " +
                                          Row(pools, row) + " is not a C identifier");
        }
        for (mpool_reloc_info_t const* earlier = pools; earlier != row; ++earlier) {
            if (name == earlier->name) {
                StopOnUserError(function, Row(pools, earlier) + " and " + Row(pools, row) +
                                              " have the same name " + Quoted(name));
            }
        }
    }
}

void WarnShadowedPools(mpool_reloc_info_t const* pools)
{
    for (mpool_reloc_info_t const* row = pools; row->name != nullptr; ++row) {
        mpool_reloc_info_t const* const found = FindPoolByBase(pools, row->base_addr);
        // Two absolute rows record the same plain value; any other pair records what the earlier says.
        if (found == row || (found->is_absolute != 0 && row->is_absolute != 0)) {
            continue;
        }
        std::string const line = fmt::format(
            "Warning: {} {} and {} {} share the base address 0x{:08x}: writes there record {} only\n",
            Row(pools, found), Quoted(found->name), Row(pools, row), Quoted(row->name), row->base_addr,
            Recorded(*found));
        std::fputs(line.c_str(), stderr);
    }
}

}  // namespace Ecscribe
