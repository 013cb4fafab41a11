// Listing lines of one program entry.
#include "listing_text.h"

#include <vector>

#include "line_break.h"
#include "number_text.h"
#include "strkit.h"

namespace EcforgeCli {

void AppendListingEntry(std::string& out, EpochController::InstrBase const& entry, uint32_t offset,
                        bool with_offsets)
{
    std::size_t const line_start = out.size();
    if (with_offsets) {
        NumberText::AppendDecimal(out, offset, 3, ' ');
        out += ' ';
    }
    std::size_t const text_start = out.size();
    entry.AppendAsm(out);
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

}  // namespace EcforgeCli
