// The columns of the size report, declared once: the text table, the HTML page and the JSON document
// each show the columns that have a title or key for them, in this order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "program_sizes.h"

namespace EcforgeCli {

struct SizeColumn {
    enum class Unit { kCount, kKib };

    char const* text_title;  // in the text table; nullptr: not there
    char const* page_title;  // in the summary table of the HTML page; nullptr: not there
    char const* json_key;    // of each program and of the total in the JSON document; nullptr: not there
    uint64_t (*value)(SizeTotals const& size);
    Unit unit;
    // Counts relocations by when they are applied, which a program's row shows as "-" when its input does
    // not say.
    bool by_kind;
    char const* budget_memory;  // the memory of the budget that covers it ("Flash", "RAM"), else nullptr
};

std::vector<SizeColumn> const& SizeColumns();

// Returns the cell of `column` in a program's row and in the total row.
std::string SizeCell(SizeColumn const& column, ProgramSize const& size);
std::string SizeCell(SizeColumn const& column, SizeTotals const& total);

}  // namespace EcforgeCli
