// Writes the size page: tables as HTML, charts as inline SVG, so that any browser shows it as it is.
#include "size_page.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "text_escapes.h"

namespace EcforgeCli {

namespace {

constexpr unsigned kBarsWidth = 560;  // pixels of the longest bar of the flash and RAM chart
constexpr unsigned kBarHeight = 14;
constexpr unsigned kEpochChartWidth = 880;
constexpr unsigned kEpochChartHeight = 120;

std::string Cells(char const* tag, std::vector<std::string> const& cells)
{
    std::string row = "<tr>";
    for (std::string const& cell : cells) {
        row += fmt::format("<{0}>{1}</{0}>", tag, HtmlText(cell));
    }
    return row + "</tr>\n";
}

std::string SummaryTable(std::vector<ProgramSize> const& sizes, std::vector<std::string> const& names)
{
    std::string html =
        "<table>\n" + Cells("th", {"Blob", "Flash bytes", "RAM bytes", "Runtime copy", "Previous bases",
                                   "Words", "Epochs", "Relocations", "Per inference", "Network init"});
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::vector<std::string> cells = SizeCells(sizes[i]);
        cells.insert(cells.begin(), names[i]);
        html += Cells("td", cells);
    }
    std::vector<std::string> total = SizeCells(TotalOf(sizes));
    total.insert(total.begin(), "Total");
    html += Cells("th", total);
    return html + "</table>\n";
}

// One pair of bars per program, flash above RAM, scaled to the largest value of both.
std::string MemoryChart(std::vector<ProgramSize> const& sizes, std::vector<std::string> const& names)
{
    uint64_t largest = 1;
    std::size_t longest_name = 4;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        largest = std::max({largest, sizes[i].flash_bytes, sizes[i].RamBytes()});
        longest_name = std::max(longest_name, names[i].size());
    }
    unsigned const label_width = static_cast<unsigned>(std::min<std::size_t>(longest_name, 60) * 8 + 16);
    unsigned const row_height = 2 * kBarHeight + 12;
    unsigned const width = label_width + kBarsWidth + 120;
    unsigned const height = static_cast<unsigned>(sizes.size()) * row_height + 8;
    std::string svg = fmt::format(
        "<svg id=\"memory-chart\" role=\"img\" aria-label=\"Flash and RAM bytes per blob\" width=\"{0}\" "
        "height=\"{1}\" viewBox=\"0 0 {0} {1}\">\n",
        width, height);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        unsigned const top = static_cast<unsigned>(i) * row_height + 4;
        svg += fmt::format("<text x=\"0\" y=\"{}\">{}</text>\n", top + kBarHeight + 4, HtmlText(names[i]));
        struct Bar {
            uint64_t bytes;
            char const* colour;
            char const* what;
        };
        Bar const bars[] = {{sizes[i].flash_bytes, kFlashColour, "flash"},
                            {sizes[i].RamBytes(), kRamColour, "RAM"}};
        for (unsigned b = 0; b < 2; ++b) {
            unsigned const y = top + b * kBarHeight;
            // A program of a few bytes still shows a bar.
            unsigned const length =
                bars[b].bytes == 0
                    ? 0
                    : std::max(1u, static_cast<unsigned>(bars[b].bytes * kBarsWidth / largest));
            svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"><title>{}: {} "
                               "bytes of {}</title></rect>\n",
                               label_width, y, length, kBarHeight - 2, bars[b].colour, HtmlText(names[i]),
                               bars[b].bytes, bars[b].what);
            svg += fmt::format("<text x=\"{}\" y=\"{}\">{}</text>\n", label_width + length + 6,
                               y + kBarHeight - 3, bars[b].bytes);
        }
    }
    return svg + "</svg>\n";
}

// The words of each epoch of one program, one bar per epoch in program order.
std::string EpochChart(ProgramSize const& size, std::string const& name)
{
    uint32_t largest = 1;
    for (EpochSize const& epoch : size.epochs) {
        largest = std::max(largest, epoch.words);
    }
    unsigned const axis = 48;  // room for the scale on the left
    unsigned const plot_width = kEpochChartWidth - axis;
    double const step = static_cast<double>(plot_width) / static_cast<double>(size.epochs.size());
    double const bar = std::min(48.0, std::max(1.0, step * 0.8));
    std::string svg = fmt::format(
        "<svg class=\"epoch-chart\" role=\"img\" aria-label=\"Words per epoch of {0}\" width=\"{1}\" "
        "height=\"{2}\" viewBox=\"0 0 {1} {2}\">\n"
        "<text x=\"0\" y=\"12\">{3}</text><text x=\"0\" y=\"{4}\">0</text>\n"
        "<line x1=\"{5}\" y1=\"{4}\" x2=\"{1}\" y2=\"{4}\" stroke=\"#888\"/>\n",
        HtmlText(name), kEpochChartWidth, kEpochChartHeight + 20, largest, kEpochChartHeight, axis);
    for (std::size_t i = 0; i < size.epochs.size(); ++i) {
        EpochSize const& epoch = size.epochs[i];
        double const height = std::max(1.0, static_cast<double>(epoch.words) * kEpochChartHeight / largest);
        svg += fmt::format(
            "<rect x=\"{:.2f}\" y=\"{:.2f}\" width=\"{:.2f}\" height=\"{:.2f}\" fill=\"{}\"><title>"
            "epoch {}: {} words from word {}</title></rect>\n",
            axis + step * static_cast<double>(i), kEpochChartHeight - height, bar, height, kEpochColour,
            epoch.epoch, epoch.words, epoch.first_word);
    }
    if (!size.epochs.empty()) {
        svg += fmt::format("<text x=\"{}\" y=\"{}\">epoch {}</text>\n", axis, kEpochChartHeight + 16,
                           size.epochs.front().epoch);
        svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">epoch {}</text>\n", kEpochChartWidth,
                           kEpochChartHeight + 16, size.epochs.back().epoch);
    }
    return svg + "</svg>\n";
}

std::string RelocationTable(std::vector<ProgramSize> const& sizes, std::vector<std::string> const& names)
{
    std::string rows;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        for (RelocationSize const& relocation : sizes[i].relocations) {
            std::string kind = KindName(relocation.kind);
            std::replace(kind.begin(), kind.end(), '_', ' ');
            rows += Cells("td", {names[i], relocation.symbol, std::to_string(relocation.index), kind,
                                 std::to_string(relocation.words),
                                 relocation.base_symbol.empty() ? "-" : relocation.base_symbol});
        }
    }
    if (rows.empty()) {
        return "<p>No program has relocations: every image runs from flash as it is.</p>\n";
    }
    return "<table class=\"relocations\">\n" +
           Cells("th", {"Blob", "Symbol", "Index", "Applied", "Words relocated", "Base symbol"}) + rows +
           "</table>\n";
}

}  // namespace

std::string SizePage(std::vector<ProgramSize> const& sizes)
{
    std::vector<std::string> const names = ProgramNames(sizes);
    std::string files;
    for (ProgramSize const& size : sizes) {
        if (files.find(HtmlText(size.file)) == std::string::npos) {
            files += (files.empty() ? "" : ", ") + HtmlText(size.file);
        }
    }
    std::string html = fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>EC program sizes: {0}</title>\n<style>\n"
        "body {{ font-family: sans-serif; margin: 24px; color: #222; }}\n"
        "table {{ border-collapse: collapse; margin: 8px 0 24px; }}\n"
        "th, td {{ padding: 3px 10px; border-bottom: 1px solid #ddd; text-align: right; }}\n"
        "th:first-child, td:first-child, .relocations th, .relocations td {{ text-align: left; }}\n"
        "svg text {{ font-size: 12px; fill: #222; }}\n"
        ".key {{ display: inline-block; width: 12px; height: 12px; margin: 0 4px 0 12px; }}\n"
        "</style>\n</head>\n<body>\n<h1>EC program sizes</h1>\n<p>{0}</p>\n",
        files);
    html += "<h2>Sizes</h2>\n<p>Flash: the constant image. RAM: the runtime copy that a relocatable program "
            "is copied into, and the previous bases of its per-inference relocations. Sizes in bytes; "
            "words are 32-bit program words.</p>\n";
    html += SummaryTable(sizes, names);
    html +=
        fmt::format("<h2>Flash and RAM per blob</h2>\n<p><span class=\"key\" style=\"background: {}\"></span>"
                    "flash<span class=\"key\" style=\"background: {}\"></span>RAM</p>\n",
                    kFlashColour, kRamColour);
    html += MemoryChart(sizes, names);
    html += "<h2>Words per epoch</h2>\n";
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        html += fmt::format("<h3>{}: {} epoch{}, {} words</h3>\n", HtmlText(names[i]), sizes[i].epochs.size(),
                            sizes[i].epochs.size() == 1 ? "" : "s", sizes[i].words);
        html += sizes[i].epochs.empty() ? "<p>No epoch labels.</p>\n" : EpochChart(sizes[i], names[i]);
    }
    html += "<h2>Relocations</h2>\n" + RelocationTable(sizes, names);
    return html + "</body>\n</html>\n";
}

}  // namespace EcforgeCli
