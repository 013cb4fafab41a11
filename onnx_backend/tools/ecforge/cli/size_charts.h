// The charts of the size page as inline SVG: flash and RAM per program, the words of every epoch of a
// program, and the budgets. Every bar carries its value as text, so that a printed page says what a
// pointer would show.
#pragma once

#include <string>
#include <vector>

#include "program_sizes.h"
#include "size_budget.h"

namespace EcforgeCli {

// The colours of the charts' bars; a test finds the charts on a screenshot by them.
inline constexpr char kFlashColour[] = "#2f6db5";
inline constexpr char kRamColour[] = "#d9822b";
inline constexpr char kEpochColour[] = "#3c9a5f";
inline constexpr char kOverColour[] = "#c0392b";  // what exceeds a budget

// Flash and RAM bars per program. A series that is zero for every program is left out. The axis is
// logarithmic when the bars differ by two orders of magnitude or more, so that a small program
// still shows a bar beside a large one. Returns the chart after a caption naming its scale.
std::string MemoryChart(std::vector<ProgramSize> const& sizes, std::vector<std::string> const& names);

// Returns the width of the epoch labels of `sizes`, so that the epoch charts of a page line up.
unsigned EpochLabelWidth(std::vector<ProgramSize> const& sizes);

// The words of each epoch of one program, one bar per epoch in program order, after labels
// `label_width` pixels wide.
std::string EpochChart(ProgramSize const& size, std::string const& name, unsigned label_width);

// Per budget a bar of what is used, in the colour of its memory up to the budget and in kOverColour
// past it, with the budget marked as a line.
std::string BudgetChart(std::vector<SizeBudget> const& budgets);

}  // namespace EcforgeCli
