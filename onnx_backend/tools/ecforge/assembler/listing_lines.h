// The lines of one listing entry, as Program::ToAsm lays them out and the ecforge tool writes them:
// each line after a prefix and, with offsets, the entry's word offset (first line) or four spaces
// (further lines). Only a text with a line break needs splitting, and only debug information normally
// holds one, so every other entry is formatted straight into the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "line_break.h"
#include "number_text.h"
#include "strkit.h"

namespace EpochController {

// Appends the lines of the text that `append_text(out)` appends.
template <class AppendText>
void AppendListingLines(std::string& out, std::string_view prefix, bool with_offsets, uint32_t offset,
                        AppendText const& append_text)
{
    std::size_t const line_start = out.size();
    out += prefix;
    if (with_offsets) {
        NumberText::AppendDecimal(out, offset, 3, ' ');
        out += ' ';
    }
    std::size_t const text_start = out.size();
    append_text(out);
    if (FindLineBreak(out, text_start) == std::string::npos) {
        out += '\n';
        return;
    }
    std::vector<std::string> const lines = StringUtils::GetLines(out.substr(text_start));
    out.resize(line_start);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += prefix;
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

}  // namespace EpochController
