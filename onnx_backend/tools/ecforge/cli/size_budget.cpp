// Budgets of `ecforge size`: totals against limits, and the lines that report them.
#include "size_budget.h"

#include <fmt/format.h>

#include "byte_counts.h"

namespace EcforgeCli {

std::vector<SizeBudget> CheckBudgets(SizeTotals const& total, std::optional<uint64_t> flash_limit,
                                     std::optional<uint64_t> ram_limit)
{
    std::vector<SizeBudget> budgets;
    // Only limits that were given produce a budget, so with neither limit the result is empty.
    // Flash always comes before RAM.
    if (flash_limit) {
        budgets.push_back({"Flash", *flash_limit, total.flash_bytes});
    }
    if (ram_limit) {
        budgets.push_back({"RAM", *ram_limit, total.RamBytes()});
    }
    return budgets;
}

std::string BudgetVerdict(SizeBudget const& budget)
{
    // The branch chosen by Exceeded keeps the unsigned subtraction from wrapping. For example,
    // used 7640 against limit 4096 gives "over by 3544 B". Used equal to limit counts as fitting,
    // with 0 B left.
    return budget.Exceeded() ? fmt::format("over by {} B", budget.used - budget.limit)
                             : fmt::format("fits, {} B left", budget.limit - budget.used);
}

std::string BudgetLines(std::vector<SizeBudget> const& budgets)
{
    std::string lines;
    for (SizeBudget const& budget : budgets) {
        lines += fmt::format("{} {} of the budget of {}: {}\n", budget.memory, BytesAndKib(budget.used),
                             BytesAndKib(budget.limit), BudgetVerdict(budget));
    }
    return lines;
}

}  // namespace EcforgeCli
