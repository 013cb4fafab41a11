// The HTML page of `ecforge size --html`: one self-contained file, no script and nothing fetched, with
// the size table, a flash and RAM bar chart of the programs, the words of every epoch, the relocation
// table and, when given, the budgets. It prints as it shows: every value is written on the page.
#pragma once

#include <string>
#include <vector>

#include "program_sizes.h"
#include "size_budget.h"

namespace EcforgeCli {

std::string SizePage(std::vector<ProgramSize> const& sizes, std::vector<SizeBudget> const& budgets);

}  // namespace EcforgeCli
