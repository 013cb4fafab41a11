// Reader of EC assembly text held in memory: one instruction per significant line, each error placed at its
// file, line and column.
#include "asm_source_reader.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "error_core.h"
#include "instructions.h"
#include "line_break.h"
#include "strkit.h"
#include "textscan.h"

namespace EpochController {

namespace {

// The parser reports a position after what it consumed; the error is moved to the start of what it
// names: the character it quotes last, or the token it read.
void PointAtCulprit(BaseError& error, SimpleTextParser const& parser, std::string const& line)
{
    unsigned const pos = error.GetPos();
    if (pos == UINT_MAX || pos == 0 || pos > line.size() || error.GetMsgs().empty()) {
        return;
    }
    std::string const& message = error.GetMsgs().back();
    std::string const quoted_char = std::string("'") + line[pos - 1] + "'";
    if (message.size() >= 3 && message.compare(message.size() - 3, 3, quoted_char) == 0) {
        error.ResetPos(line, pos - 1);
        return;
    }
    std::string const& token = parser.GetToken();
    if (!token.empty() && token.size() <= pos && line.compare(pos - token.size(), token.size(), token) == 0) {
        error.ResetPos(line, pos - static_cast<unsigned>(token.size()));
    }
}

}  // namespace

long AsmSource::LineOf(uint32_t word_offset) const
{
    auto const found = std::lower_bound(lines.begin(), lines.end(), std::make_pair(word_offset, 0u));
    if (found == lines.end() || found->first != word_offset) {
        return -1;
    }
    return static_cast<long>(found->second);
}

std::unique_ptr<InstrBase> ReadAsmLine(std::string const& line, std::string const& file_name,
                                       unsigned line_number)
{
    // A NUL byte is no text, as for the library's file reader.
    std::size_t const nul = line.find('\0');
    if (nul != std::string::npos) {
        BaseError error("Unexpected NUL character");
        error.ResetPos(line, static_cast<unsigned>(nul));
        error.SetLine(file_name, line_number);
        throw error;
    }
    SimpleTextParser parser(line);
    std::unique_ptr<InstrBase> instr;
    try {
        instr.reset(InstrBase::FromAsm(parser));
        if (!instr) {
            parser.ThrowError("Cannot decode instruction");
        }
    } catch (BaseError& error) {
        PointAtCulprit(error, parser, line);
        error.SetLine(file_name, line_number);
        throw;
    }
    return instr;
}

AsmSource ReadAsmSource(std::string const& text, std::string const& file_name)
{
    AsmSource source;
    uint32_t offset = 0;
    unsigned line_number = 0;
    for (std::size_t start = 0; start < text.size(); ++line_number) {
        std::size_t end = FindLineBreak(text, start);
        std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) {
            end = text.size();
        } else if (text[end] == '\r' && next < text.size() && text[next] == '\n') {
            ++next;
        }
        std::string const line =
            StringUtils::RemoveTrailing(text.substr(start, end - start), StringUtils::kWhitespace);
        start = next;
        if (line.find_first_not_of(StringUtils::kWhitespace) == std::string::npos) {
            continue;
        }
        std::unique_ptr<InstrBase> instr = ReadAsmLine(line, file_name, line_number);
        if (!instr->IsDebugInfo()) {
            source.lines.emplace_back(offset, line_number);
        }
        offset += instr->GetSize();
        source.program.AddInstr(std::move(instr));
    }
    source.program.FixUp();
    return source;
}

}  // namespace EpochController
