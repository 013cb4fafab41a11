// Draws the size page's charts as inline SVG with horizontal bars: a label on the left, the bar, and
// its value written after it.
#include "size_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "byte_counts.h"
#include "text_escapes.h"

namespace EcforgeCli {

namespace {

constexpr unsigned kBarsWidth = 560;     // pixels of the longest bar
// A bar is drawn kBarHeight - 2 = 12 pixels high, leaving a 2-pixel gap before the next bar.
constexpr unsigned kBarHeight = 14;      // pixels from one bar to the next, the bar 2 less
constexpr unsigned kValueWidth = 180;    // room for the value written after a bar
constexpr unsigned kVerdictWidth = 340;  // room for the use and verdict written after a budget's bar
constexpr unsigned kCharWidth = 7;       // of the 12-pixel labels, to size their column
constexpr std::size_t kLongestLabel = 48;
// Bars that differ by this factor or more get a logarithmic axis.
constexpr uint64_t kLogarithmicRatio = 100;
constexpr uint64_t kLogStep = 16;  // grid lines of a logarithmic axis: 1 B, 16 B, 256 B, 4 KiB...

// A label of at most kLongestLabel characters: a longer one keeps its end, which tells blobs apart.
std::string Label(std::string const& name)
{
    // A name longer than kLongestLabel keeps its last kLongestLabel - 1 characters behind a
    // three-byte prefix. For example, a 60-character name keeps its last 47. Escaping happens
    // after cutting, so the limit counts raw characters.
    if (name.size() <= kLongestLabel) {
        return HtmlText(name);
    }
    return "\xE2\x80\xA6" + HtmlText(name.substr(name.size() - kLongestLabel + 1));
}

unsigned LabelWidth(std::vector<std::string> const& labels)
{
    // The column fits at least 4 characters, and each label counts at most kLongestLabel
    // characters. For example, a longest label of 10 characters gives 10 * 7 + 16 = 86 pixels.
    std::size_t longest = 4;
    for (std::string const& label : labels) {
        longest = std::max(longest, std::min(label.size(), kLongestLabel));
    }
    return static_cast<unsigned>(longest) * kCharWidth + 16;
}

// How many bytes a bar of each length stands for.
class Scale {
  public:
    // The `largest` member is clamped to at least 1, while the test for a logarithmic axis uses
    // the raw parameter. For example, smallest 40 and largest 5000 give a logarithmic axis, since
    // 5000 >= 4000. A smallest of 0 always gives a logarithmic axis.
    Scale(uint64_t smallest, uint64_t largest)
        : largest(std::max<uint64_t>(largest, 1)), logarithmic(largest >= kLogarithmicRatio * smallest)
    {
        // On a logarithmic axis, `top` grows by factors of 16 until it reaches `largest`. For
        // example, a largest of 5000 goes 16, 256, 4096, 65536. On a linear axis `top` stays 16
        // and only `largest` is used.
        top = kLogStep;
        while (logarithmic && top < this->largest) {
            top *= kLogStep;
        }
    }

    bool IsLogarithmic() const { return logarithmic; }

    // Pixels of the bar of `bytes`; a value that is not zero always shows.
    unsigned Length(uint64_t bytes) const
    {
        if (bytes == 0) {
            return 0;
        }
        // On a logarithmic axis, ln(bytes)/ln(top) puts `top` at the full width. For example, with
        // top 65536, 256 bytes give 0.5, so 280 pixels. On a linear axis the fraction is
        // bytes/largest. The 2-pixel minimum keeps 1 byte, whose logarithm is 0, visible.
        double const fraction =
            logarithmic ? std::log(static_cast<double>(bytes)) / std::log(static_cast<double>(top))
                        : static_cast<double>(bytes) / static_cast<double>(largest);
        return std::max(2u, static_cast<unsigned>(std::lround(fraction * kBarsWidth)));
    }

    // The grid of a logarithmic axis: a line and a label at every power of kLogStep up to the top.
    std::string Grid(unsigned left, unsigned top_y, unsigned bottom_y) const
    {
        std::string svg;
        if (!logarithmic) {
            return svg;
        }
        for (uint64_t bytes = 1; bytes <= top; bytes *= kLogStep) {
            // The 1 B line sits at the axis start, because Length would give it the 2-pixel
            // minimum rather than 0.
            unsigned const x = left + (bytes == 1 ? 0 : Length(bytes));
            svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#ccc\"/>"
                               "<text class=\"tick\" x=\"{0}\" y=\"{3}\" text-anchor=\"middle\">{4}</text>\n",
                               x, top_y, bottom_y, bottom_y + 12, TickText(bytes));
        }
        return svg;
    }

  private:
    static std::string TickText(uint64_t bytes)
    {
        // Integer division is exact for the powers of 16 drawn here: 4096 gives 4 KiB, 65536 gives
        // 64 KiB, and 1048576 gives 1 MiB.
        if (bytes < 1024) {
            return fmt::format("{} B", bytes);
        }
        if (bytes < 1024 * 1024) {
            return fmt::format("{} KiB", bytes / 1024);
        }
        return fmt::format("{} MiB", bytes / (1024 * 1024));
    }

    uint64_t largest;
    bool logarithmic;
    uint64_t top = 1;
};

// One memory kind drawn per program: its word for text, its fill colour, and the function that
// takes its bytes from a program.
struct Series {
    char const* what;
    char const* colour;
    uint64_t (*bytes)(ProgramSize const&);
};

uint64_t FlashOf(ProgramSize const& size)
{
    return size.flash_bytes;
}

uint64_t RamOf(ProgramSize const& size)
{
    return size.RamBytes();
}

// One bar with its value after it and the same words as its tooltip.
std::string Bar(unsigned x, unsigned y, unsigned length, char const* colour, std::string const& tooltip,
                std::string const& value)
{
    return fmt::format(
        "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"><title>{}</title></rect>"
        "<text class=\"value\" x=\"{}\" y=\"{}\">{}</text>\n",
        x, y, length, kBarHeight - 2, colour, tooltip, x + length + 6, y + kBarHeight - 3, value);
}

}  // namespace

std::string MemoryChart(std::vector<ProgramSize> const& sizes, std::vector<std::string> const& names)
{
    std::vector<Series> series;
    // A memory gets bars only when some program uses any of it. With no such memory, including an
    // empty `sizes`, only the message paragraph is returned.
    for (Series const& each : {Series{"flash", kFlashColour, FlashOf}, Series{"RAM", kRamColour, RamOf}}) {
        if (std::any_of(sizes.begin(), sizes.end(),
                        [&](ProgramSize const& size) { return each.bytes(size) != 0; })) {
            series.push_back(each);
        }
    }
    if (series.empty()) {
        return "<p>No program takes flash or RAM.</p>\n";
    }
    // Extremes are taken over non-zero values of the shown series only, so a program using none of
    // a memory does not force a logarithmic axis.
    uint64_t smallest = UINT64_MAX;
    uint64_t largest = 0;
    for (ProgramSize const& size : sizes) {
        for (Series const& each : series) {
            if (each.bytes(size) != 0) {
                smallest = std::min(smallest, each.bytes(size));
                largest = std::max(largest, each.bytes(size));
            }
        }
    }
    Scale const scale(smallest, largest);
    unsigned const label_width = LabelWidth(names);
    // Each program's row stacks one bar per series plus 10 pixels of space. For example, two
    // series give 38 pixels per row.
    unsigned const row_height = static_cast<unsigned>(series.size()) * kBarHeight + 10;
    unsigned const bars_height = static_cast<unsigned>(sizes.size()) * row_height;
    unsigned const width = label_width + kBarsWidth + kValueWidth;
    // A logarithmic axis needs 24 extra pixels for the tick labels below the bars; a linear one
    // needs only 8.
    unsigned const height = bars_height + (scale.IsLogarithmic() ? 24 : 8);
    std::string html =
        scale.IsLogarithmic()
            ? "<p class=\"scale\">Logarithmic scale: the programs differ by orders of magnitude. Each grid "
              "line stands for 16 times the bytes of the one before.</p>\n"
            : "<p class=\"scale\">Linear scale.</p>\n";
    html += fmt::format(
        "<svg id=\"memory-chart\" role=\"img\" aria-label=\"Flash and RAM bytes per blob\" width=\"{0}\" "
        "height=\"{1}\" viewBox=\"0 0 {0} {1}\">\n",
        width, height);
    html += scale.Grid(label_width, 0, bars_height + 4);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        unsigned const top = static_cast<unsigned>(i) * row_height + 4;
        // `names` must have an entry for each entry of `sizes`. Each label is centred vertically
        // on its program's stack of bars.
        html += fmt::format("<text x=\"0\" y=\"{}\">{}</text>\n",
                            top + static_cast<unsigned>(series.size()) * kBarHeight / 2 + 4, Label(names[i]));
        for (std::size_t s = 0; s < series.size(); ++s) {
            uint64_t const bytes = series[s].bytes(sizes[i]);
            html += Bar(label_width, top + static_cast<unsigned>(s) * kBarHeight, scale.Length(bytes),
                        series[s].colour,
                        fmt::format("{}: {} bytes of {}", HtmlText(names[i]), bytes, series[s].what),
                        BytesAndKib(bytes) + " " + series[s].what);
        }
    }
    return html + "</svg>\n";
}

unsigned EpochLabelWidth(std::vector<ProgramSize> const& sizes)
{
    // Gathers the epoch labels of all programs at once, giving a single width to pass to each
    // EpochChart.
    std::vector<std::string> labels;
    for (ProgramSize const& size : sizes) {
        for (EpochSize const& epoch : size.epochs) {
            labels.push_back(fmt::format("epoch {}", epoch.epoch));
        }
    }
    return LabelWidth(labels);
}

std::string EpochChart(ProgramSize const& size, std::string const& name, unsigned label_width)
{
    // Starting at 1 avoids dividing by zero when there are no epochs or every epoch is empty. Each
    // chart is linear, and its longest epoch takes the full bar width. For example, with a largest
    // of 200, an epoch of 50 words gives 50 * 560 / 200 = 140 pixels.
    uint32_t largest = 1;
    for (EpochSize const& epoch : size.epochs) {
        largest = std::max(largest, epoch.words);
    }
    unsigned const width = label_width + kBarsWidth + kValueWidth;
    unsigned const height = static_cast<unsigned>(size.epochs.size()) * kBarHeight + 6;
    std::string svg = fmt::format(
        "<svg class=\"epoch-chart\" role=\"img\" aria-label=\"Words per epoch of {0}\" width=\"{1}\" "
        "height=\"{2}\" viewBox=\"0 0 {1} {2}\">\n",
        HtmlText(name), width, height);
    for (std::size_t i = 0; i < size.epochs.size(); ++i) {
        EpochSize const& epoch = size.epochs[i];
        std::string const words =
            fmt::format("{} word{} from word {}", epoch.words, epoch.words == 1 ? "" : "s", epoch.first_word);
        unsigned const y = static_cast<unsigned>(i) * kBarHeight + 3;
        // An empty epoch draws no bar; any other epoch gets at least 2 pixels.
        unsigned const length =
            epoch.words == 0
                ? 0
                : std::max(2u, static_cast<unsigned>(uint64_t{epoch.words} * kBarsWidth / largest));
        svg += fmt::format("<text x=\"0\" y=\"{}\">epoch {}</text>\n", y + kBarHeight - 3, epoch.epoch);
        svg +=
            Bar(label_width, y, length, kEpochColour, fmt::format("epoch {}: {}", epoch.epoch, words), words);
    }
    return svg + "</svg>\n";
}

std::string BudgetChart(std::vector<SizeBudget> const& budgets)
{
    unsigned const label_width = LabelWidth({"Flash", "RAM"});
    // Each row holds the bar plus 22 pixels for the budget tick label written under it.
    unsigned const row_height = kBarHeight + 22;
    unsigned const width = label_width + kBarsWidth + kVerdictWidth;
    unsigned const height = static_cast<unsigned>(budgets.size()) * row_height + 4;
    std::string svg = fmt::format("<svg id=\"budget-chart\" role=\"img\" aria-label=\"Flash and RAM against "
                                  "their budgets\" width=\"{0}\" "
                                  "height=\"{1}\" viewBox=\"0 0 {0} {1}\">\n",
                                  width, height);
    for (std::size_t i = 0; i < budgets.size(); ++i) {
        SizeBudget const& budget = budgets[i];
        unsigned const y = static_cast<unsigned>(i) * row_height + 4;
        // The scale runs to the larger of use and limit, at least 1, so both the bar and the limit
        // line fit within kBarsWidth. For example, used 7640 against limit 4096 puts the limit at
        // 4096 * 560 / 7640 = 300 pixels, and the bar reaches 560.
        uint64_t const full = std::max<uint64_t>({budget.used, budget.limit, 1});
        auto const at = [&](uint64_t bytes) { return static_cast<unsigned>(bytes * kBarsWidth / full); };
        char const* const colour = budget.memory == "Flash" ? kFlashColour : kRamColour;
        // The memory's colour covers the use up to the limit. In the example, the first 300 pixels
        // are coloured and the over-budget rectangle adds the remaining 260.
        unsigned const within = at(std::min(budget.used, budget.limit));
        svg += fmt::format("<text x=\"0\" y=\"{}\">{}</text>\n", y + kBarHeight - 3, budget.memory);
        svg += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>\n", label_width,
                           y, within, kBarHeight - 2, colour);
        if (budget.Exceeded()) {
            svg +=
                fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"><title>{} over "
                            "its budget</title></rect>\n",
                            label_width + within, y, at(budget.used) - within, kBarHeight - 2, kOverColour,
                            budget.memory);
        }
        // The limit line runs from 2 pixels above the bar to its bottom, with its label 12 pixels
        // below.
        unsigned const limit_x = label_width + at(budget.limit);
        svg += fmt::format(
            "<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#222\" stroke-width=\"2\"/>"
            "<text class=\"tick\" x=\"{0}\" y=\"{3}\" text-anchor=\"middle\">budget {4}</text>\n",
            limit_x, y - 2, y + kBarHeight, y + kBarHeight + 12, BytesAndKib(budget.limit));
        // The verdict starts 6 pixels past whichever ends farther right, the bar or the limit
        // line. It gets the extra class "over" when the budget is exceeded.
        svg += fmt::format("<text class=\"value{}\" x=\"{}\" y=\"{}\">{} used: {}</text>\n",
                           budget.Exceeded() ? " over" : "", label_width + at(full) + 6, y + kBarHeight - 3,
                           BytesAndKib(budget.used), BudgetVerdict(budget));
    }
    return svg + "</svg>\n";
}

}  // namespace EcforgeCli
