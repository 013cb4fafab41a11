// Listing lines of one program entry.
#include "listing_text.h"

#include <vector>

#include "instruction_codec.h"
#include "line_break.h"
#include "number_text.h"
#include "strkit.h"

namespace EcforgeCli {

namespace {

// Appends the lines of the text `append_text` appends, as AppendListingEntry lays them out.
template <class AppendText>
void AppendListingLines(std::string& out, uint32_t offset, bool with_offsets, AppendText const& append_text)
{
    std::size_t const line_start = out.size();
    if (with_offsets) {
        NumberText::AppendDecimal(out, offset, 3, ' ');
        out += ' ';
    }
    std::size_t const text_start = out.size();
    append_text(out);
    // Only a text with a line break (debug information) needs splitting.
    if (FindLineBreak(out, text_start) == std::string::npos) {
        out += '\n';
        return;
    }
    std::vector<std::string> const lines = StringUtils::GetLines(out.substr(text_start));
    out.resize(line_start);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (with_offsets) {
            if (i == 0) {
                NumberText::AppendDecimal(out, offset, 3, ' ');
                out += ' ';
            } else {
                out.append(4, ' ');
            }
        }
        out += lines[i];
        out += '\n';
    }
}

}  // namespace

void AppendListingEntry(std::string& out, EpochController::InstrBase const& entry, uint32_t offset,
                        bool with_offsets)
{
    AppendListingLines(out, offset, with_offsets, [&entry](std::string& text) { entry.AppendAsm(text); });
}

void AppendListingRecord(std::string& out, RecordEntry const& entry, uint32_t offset, bool with_offsets)
{
    if (entry.IsDebugInfo()) {
        AppendListingEntry(out, EpochController::InstrDebugInfo(*entry.debug_text), offset, with_offsets);
        return;
    }
    AppendListingLines(out, offset, with_offsets, [&entry](std::string& text) {
        EpochController::AppendRecordAsm(text, *entry.record, *entry.store);
    });
}

}  // namespace EcforgeCli
