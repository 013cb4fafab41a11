// Flash and RAM budgets of `ecforge size`: the total of every program measured against a limit, so
// that a build can fail when its EC programs outgrow the memory set aside for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program_sizes.h"

namespace EcforgeCli {

struct SizeBudget {
    std::string memory;  // "Flash" or "RAM"
    uint64_t limit = 0;  // bytes
    uint64_t used = 0;   // bytes, the total of all programs

    bool Exceeded() const { return used > limit; }
};

// Returns the budgets given, flash first, each with what `total` uses of it.
std::vector<SizeBudget> CheckBudgets(SizeTotals const& total, std::optional<uint64_t> flash_limit,
                                     std::optional<uint64_t> ram_limit);

// Returns one line per budget: "Flash 7640 B (7.46 KiB) of the budget of 4096 B (4.00 KiB): over by
// 3544 B" or "...: fits, 1312 B left".
std::string BudgetLines(std::vector<SizeBudget> const& budgets);

// Returns the verdict of one budget, as BudgetLines ends its line: "over by 3544 B" or "fits, 1312 B left".
std::string BudgetVerdict(SizeBudget const& budget);

}  // namespace EcforgeCli
