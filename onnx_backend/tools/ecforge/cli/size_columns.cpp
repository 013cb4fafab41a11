// The columns of the size report and the text of their cells.
#include "size_columns.h"

#include "byte_counts.h"

namespace EcforgeCli {

// The columns are built once, on the first call, and the returned reference stays valid for the
// rest of the run. The order of the entries is the order in which every report shows its columns.
std::vector<SizeColumn> const& SizeColumns()
{
    using Unit = SizeColumn::Unit;
    // The three relocation columns have no JSON key, and the two KiB columns appear only on the
    // page. The KiB columns repeat the byte values of Flash and RAM. Their budget memory lets the
    // page mark them as well when a budget is exceeded.
    static std::vector<SizeColumn> const columns = {
        {"Flash", "Flash bytes", "flash_bytes", [](SizeTotals const& s) { return s.flash_bytes; },
         Unit::kCount, false, "Flash"},
        {"RAM", "RAM bytes", "ram_bytes", [](SizeTotals const& s) { return s.RamBytes(); }, Unit::kCount,
         false, "RAM"},
        {"Copy", "Runtime copy", "runtime_copy_bytes",
         [](SizeTotals const& s) { return s.runtime_copy_bytes; }, Unit::kCount, false, nullptr},
        {"Bases", "Previous bases", "previous_base_bytes",
         [](SizeTotals const& s) { return s.previous_base_bytes; }, Unit::kCount, false, nullptr},
        {"Words", "Words", "words", [](SizeTotals const& s) { return s.words; }, Unit::kCount, false,
         nullptr},
        {"Epochs", "Epochs", "epochs", [](SizeTotals const& s) { return s.epochs; }, Unit::kCount, false,
         nullptr},
        // The JSON document gives the relocation counts in an object of their own.
        {"Relocs", "Relocations", nullptr, [](SizeTotals const& s) { return s.relocations.all; },
         Unit::kCount, false, nullptr},
        {"Per-inf", "Per inference", nullptr, [](SizeTotals const& s) { return s.relocations.per_inference; },
         Unit::kCount, true, nullptr},
        {"Net-init", "Network init", nullptr, [](SizeTotals const& s) { return s.relocations.network_init; },
         Unit::kCount, true, nullptr},
        {nullptr, "Flash KiB", nullptr, [](SizeTotals const& s) { return s.flash_bytes; }, Unit::kKib, false,
         "Flash"},
        {nullptr, "RAM KiB", nullptr, [](SizeTotals const& s) { return s.RamBytes(); }, Unit::kKib, false,
         "RAM"},
    };
    return columns;
}

// A program's row shows "-" in a by-kind column as soon as any of its relocations is unclassified.
// The total row goes through the other overload, so it always shows a number.
std::string SizeCell(SizeColumn const& column, ProgramSize const& size)
{
    SizeTotals const own = TotalOf(size);
    if (column.by_kind && own.relocations.unclassified != 0) {
        return "-";
    }
    return SizeCell(column, own);
}

// The KiB columns read the same byte value as their count columns and only format it differently.
std::string SizeCell(SizeColumn const& column, SizeTotals const& total)
{
    uint64_t const value = column.value(total);
    return column.unit == SizeColumn::Unit::kKib ? KibText(value) : std::to_string(value);
}

}  // namespace EcforgeCli
