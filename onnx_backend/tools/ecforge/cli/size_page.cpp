// Writes the size page: tables as HTML, charts as inline SVG, so that any browser shows it as it is and
// prints it as it shows.
#include "size_page.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include <fmt/format.h>

#include "byte_counts.h"
#include "size_charts.h"
#include "size_columns.h"
#include "text_escapes.h"

namespace EcforgeCli {

namespace {

// A table row; the cells at `marked` are shown as exceeding a budget.
std::string Cells(char const* tag, std::vector<std::string> const& cells,
                  std::set<std::size_t> const& marked = {})
{
    // The tag is named once and placed in both the opening and the closing element through the
    // positional argument {0}. Cells are escaped here, so callers pass raw text. A marked index
    // gets the class "over", which the page's style draws in kOverColour.
    std::string row = "<tr>";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        char const* const over = marked.count(i) != 0 ? " class=\"over\"" : "";
        row += fmt::format("<{0}{1}>{2}</{0}>", tag, over, HtmlText(cells[i]));
    }
    return row + "</tr>\n";
}

// `names` runs parallel to `sizes`: rows are created from the names and then filled by program
// index, so both vectors must have the same length.
std::string SummaryTable(std::vector<ProgramSize> const& sizes, std::vector<std::string> const& names,
                         std::vector<SizeBudget> const& budgets)
{
    std::vector<std::string> titles = {"Blob"};
    std::vector<std::vector<std::string>> rows;
    for (std::string const& name : names) {
        rows.push_back({name});
    }
    std::vector<std::string> total = {"Total"};
    std::set<std::size_t> over;
    SizeTotals const totals = TotalOf(sizes);
    for (SizeColumn const& column : SizeColumns()) {
        if (column.page_title == nullptr) {
            continue;
        }
        // Only budgets that are exceeded and that cover this column's memory mark it. Several
        // matching budgets insert the same index, and the set keeps it once.
        for (SizeBudget const& budget : budgets) {
            if (budget.Exceeded() && column.budget_memory != nullptr &&
                budget.memory == column.budget_memory) {
                // This is the index the column is about to take, because "Blob" sits at index 0.
                // For example, the first page column is Flash, which gets index 1.
                over.insert(titles.size());
            }
        }
        titles.push_back(column.page_title);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            rows[i].push_back(SizeCell(column, sizes[i]));
        }
        total.push_back(SizeCell(column, totals));
    }
    std::string html = "<table>\n" + Cells("th", titles);
    for (std::vector<std::string> const& cells : rows) {
        html += Cells("td", cells);
    }
    // Only the total row carries the marks. The program rows are never highlighted.
    html += Cells("th", total, over);
    return html + "</table>\n";
}

std::string BudgetSection(std::vector<SizeBudget> const& budgets)
{
    // Without budgets the page has no budget heading, table or chart at all.
    if (budgets.empty()) {
        return "";
    }
    std::string html = "<h2>Budgets</h2>\n<table class=\"budgets\">\n" +
                       Cells("th", {"Memory", "Used", "Budget", "Verdict"});
    for (SizeBudget const& budget : budgets) {
        // When a budget is exceeded, cells 1 and 3 (Used and Verdict) are marked, and the Budget
        // cell is not.
        html += Cells(
            "td", {budget.memory, BytesAndKib(budget.used), BytesAndKib(budget.limit), BudgetVerdict(budget)},
            budget.Exceeded() ? std::set<std::size_t>{1, 3} : std::set<std::size_t>{});
    }
    return html + "</table>\n" + BudgetChart(budgets);
}

std::string RelocationTable(std::vector<ProgramSize> const& sizes, std::vector<std::string> const& names)
{
    std::string rows;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // There is one row per relocation, with programs in input order and each program's
        // relocations in its own order.
        for (RelocationSize const& relocation : sizes[i].relocations) {
            std::string kind = KindName(relocation.kind);
            // Each underscore of the kind's name becomes a space for display.
            std::replace(kind.begin(), kind.end(), '_', ' ');
            rows += Cells("td", {names[i], relocation.symbol, std::to_string(relocation.index), kind,
                                 std::to_string(relocation.words),
                                 relocation.base_symbol.empty() ? "-" : relocation.base_symbol});
        }
    }
    // The rows stay empty only when no program has any relocation, and then the table is replaced
    // by a sentence.
    if (rows.empty()) {
        return "<p>No program has relocations: every image runs from flash as it is.</p>\n";
    }
    return "<table class=\"relocations\">\n" +
           Cells("th", {"Blob", "Symbol", "Index", "Applied", "Words relocated", "Base symbol"}) + rows +
           "</table>\n";
}

std::string BaseName(std::string const& path)
{
    // BaseName returns the part after the last '/'. A path without a slash, or one that ends in a
    // slash, comes back whole: "x/a.bin" gives "a.bin", and "dir/" stays "dir/".
    std::size_t const slash = path.find_last_of('/');
    return slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

// The files, each once, in the order met, as `name` gives them.
std::vector<std::string> Files(std::vector<ProgramSize> const& sizes, std::string (*name)(std::string const&))
{
    std::vector<std::string> files;
    for (ProgramSize const& size : sizes) {
        std::string const file = name(size.file);
        // A linear search keeps the first occurrence of each name and so keeps the order in which
        // the files were met.
        if (std::find(files.begin(), files.end(), file) == files.end()) {
            files.push_back(file);
        }
    }
    return files;
}

std::string AsGiven(std::string const& path)
{
    // AsGiven has the same signature as BaseName, so Files can list the paths unchanged.
    return path;
}

std::string Joined(std::vector<std::string> const& parts)
{
    std::string text;
    for (std::string const& part : parts) {
        // Each part is escaped before it is joined, and parts after the first are preceded by ",
        // ".
        text += (text.empty() ? "" : ", ") + HtmlText(part);
    }
    return text;
}

// The programs' names on the page: by file name rather than path, unless two files share a name.
std::vector<std::string> PageNames(std::vector<ProgramSize> sizes)
{
    // The two counts are equal only when no two different paths share a base name. For example,
    // "x/a.bin" and "y/a.bin" give 1 base name against 2 paths, so the full paths are kept.
    // `sizes` is a copy, so rewriting `file` leaves the caller's vector untouched.
    if (Files(sizes, BaseName).size() == Files(sizes, AsGiven).size()) {
        for (ProgramSize& size : sizes) {
            size.file = BaseName(size.file);
        }
    }
    // The names are built from the rewritten files, so they use base names whenever those are
    // unambiguous.
    return ProgramNames(sizes);
}

}  // namespace

std::string SizePage(std::vector<ProgramSize> const& sizes, std::vector<SizeBudget> const& budgets)
{
    // The sections come in a fixed order: head, budgets, size table, memory chart, epoch charts,
    // relocations. All of them use these names, so every section labels a program the same way.
    std::vector<std::string> const names = PageNames(sizes);
    // Doubled braces are literal braces for fmt. {0} is the escaped base names, {1} is the escaped
    // paths and {2} is kOverColour, which is used by both the table and the SVG "over" style.
    std::string html = fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>EC program sizes: {0}</title>\n<style>\n"
        "body {{ font-family: sans-serif; margin: 24px; color: #222; }}\n"
        "* {{ -webkit-print-color-adjust: exact; print-color-adjust: exact; }}\n"
        "table {{ border-collapse: collapse; margin: 8px 0 24px; }}\n"
        "th, td {{ padding: 3px 10px; border-bottom: 1px solid #ddd; text-align: right; }}\n"
        "td, tr:last-child th {{ white-space: nowrap; }}\n"
        "th:first-child, td:first-child, .relocations th, .relocations td {{ text-align: left; }}\n"
        ".over {{ color: {2}; font-weight: bold; }}\n"
        "svg {{ max-width: 100%; height: auto; }}\n"
        "svg text {{ font-size: 12px; fill: #222; }}\n"
        "svg text.tick {{ font-size: 10px; fill: #666; }}\n"
        "svg text.over {{ fill: {2}; font-weight: bold; }}\n"
        ".scale {{ font-size: 13px; color: #555; }}\n"
        ".inputs {{ overflow-wrap: anywhere; }}\n"
        ".key {{ display: inline-block; width: 12px; height: 12px; margin: 0 4px 0 12px; }}\n"
        "@media print {{ body {{ margin: 0; }} h2, h3 {{ break-after: avoid; }} "
        "svg, table {{ break-inside: avoid; }} }}\n"
        "</style>\n</head>\n<body>\n<h1>EC program sizes: {0}</h1>\n<p class=\"inputs\">Read from {1}.</p>\n",
        Joined(Files(sizes, BaseName)), Joined(Files(sizes, AsGiven)), kOverColour);
    html += BudgetSection(budgets);
    html += "<h2>Sizes</h2>\n<p>Flash: the constant image. RAM: the runtime copy that a relocatable program "
            "is copied into, and the previous bases of its per-inference relocations. Sizes in bytes unless "
            "marked KiB (1024 bytes); words are 32-bit program words.</p>\n";
    html += SummaryTable(sizes, names, budgets);
    html += "<h2>Flash and RAM per blob</h2>\n<p>";
    // The RAM key appears only when some program takes RAM. This matches the chart, which leaves
    // out a series that is zero for every program.
    bool const any_ram = TotalOf(sizes).RamBytes() != 0;
    html += fmt::format("<span class=\"key\" style=\"background: {}\"></span>flash", kFlashColour);
    html += any_ram ? fmt::format("<span class=\"key\" style=\"background: {}\"></span>RAM", kRamColour)
                    : std::string(" (no program takes RAM)");
    html += "</p>\n" + MemoryChart(sizes, names);
    html += "<h2>Words per epoch</h2>\n";
    // The width is computed once over all programs and passed to every epoch chart, so that their
    // bars start at the same x.
    unsigned const epoch_label_width = EpochLabelWidth(sizes);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The heading adds "s" for every count except 1, so both 0 and 2 give "epochs".
        html += fmt::format("<h3>{}: {} epoch{}, {} words</h3>\n", HtmlText(names[i]), sizes[i].epochs.size(),
                            sizes[i].epochs.size() == 1 ? "" : "s", sizes[i].words);
        // A program without epochs gets a sentence instead of an empty chart.
        html += sizes[i].epochs.empty() ? "<p>No epoch labels.</p>\n"
                                        : EpochChart(sizes[i], names[i], epoch_label_width);
    }
    html += "<h2>Relocations</h2>\n" + RelocationTable(sizes, names);
    return html + "</body>\n</html>\n";
}

}  // namespace EcforgeCli
