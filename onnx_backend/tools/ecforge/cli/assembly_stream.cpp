// Line-by-line assembly into a binary.
#include "assembly_stream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "asm_source_reader.h"
#include "ec.h"
#include "error_core.h"
#include "instructions.h"
#include "line_break.h"
#include "strkit.h"

namespace EcforgeCli {

namespace {

// Returns where the instruction of the line [start, end) of `text` ends: at its note (";" and what
// follows) unless the line is debug information (";;").
std::size_t NoteStart(std::string const& text, std::size_t start, std::size_t end)
{
    std::size_t first = start;
    while (first < end &&
           (text[first] == ' ' || text[first] == '\t' || text[first] == '\f' || text[first] == '\v')) {
        ++first;
    }
    if (first + 1 < end && text[first] == ';' && text[first + 1] == ';') {
        return end;
    }
    void const* const note = std::memchr(text.data() + start, ';', end - start);
    return note != nullptr ? static_cast<std::size_t>(static_cast<char const*>(note) - text.data()) : end;
}

}  // namespace

AssemblyEncoder::AssemblyEncoder(std::string name, EpochController::Binary& binary)
    : name(std::move(name)), binary(binary)
{
}

std::size_t AssemblyEncoder::Encode(std::string const& text, bool last)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = FindLineBreak(text, start);
        if (end == std::string::npos) {
            if (!last) {
                break;
            }
            end = text.size();
        } else if (text[end] == '\r' && end + 1 == text.size() && !last) {
            break;  // "\r\n" may be split between two parts
        }
        std::size_t next = end == text.size() ? end : end + 1;
        if (next < text.size() && text[end] == '\r' && text[next] == '\n') {
            ++next;
        }
        std::size_t const cut = NoteStart(text, start, end);
        std::string const line =
            StringUtils::RemoveTrailing(text.substr(start, cut - start), StringUtils::kWhitespace);
        start = next;
        unsigned const number = line_number++;
        if (line.find_first_not_of(StringUtils::kWhitespace) == std::string::npos) {
            continue;
        }
        EpochController::ReadAsmLine(line, name, number)->ToBinary(binary);
    }
    return start;
}

bool OpensAsAssembly(std::string const& head)
{
    if (head.size() >= 4) {
        uint32_t magic = 0;
        for (unsigned i = 0; i < 4; ++i) {
            magic |= static_cast<uint32_t>(static_cast<uint8_t>(head[i])) << (8 * i);
        }
        if (magic == ECFORGE_BINARY_MAGIC || magic == ECFORGE_PROGRAM_MAGIC) {
            return false;
        }
    }
    std::size_t const first = head.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos || head[first] == '\0') {
        return false;
    }
    if (head.compare(first, 2, ";;") == 0) {
        return true;
    }
    std::size_t end = first;
    while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '_')) {
        ++end;
    }
    // The word must end within `head` to be the whole first word of the text.
    return end < head.size() && EpochController::InstrBase::MnemonicToOpcode(
                                    head.substr(first, std::min<std::size_t>(end - first, 64))) !=
                                    EpochController::InstrBase::OP_NONE;
}

std::string RegularFileHead(std::string const& path)
{
    struct stat info {};
    if (path == "-" || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::string();
    }
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::string();
    }
    std::string head(std::size_t{1} << 16, '\0');
    ssize_t got = 0;
    do {
        got = ::read(fd, &head[0], head.size());
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return head;
}

void AssembleFile(std::string const& path, std::string const& name, EpochController::Binary& binary)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw BaseError("Cannot open file '" + path + "': " + std::strerror(errno));
    }
    AssemblyEncoder encoder(name, binary);
    constexpr std::size_t kPartBytes = std::size_t{1} << 20;
    std::string pending;
    std::size_t filled = 0;
    for (;;) {
        pending.resize(filled + kPartBytes);
        ssize_t const got = ::read(fd, &pending[filled], kPartBytes);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            int const error = errno;
            ::close(fd);
            throw BaseError("Cannot read file '" + path + "': " + std::strerror(error));
        }
        filled += static_cast<std::size_t>(got);
        pending.resize(filled);
        try {
            std::size_t const used = encoder.Encode(pending, got == 0);
            pending.erase(0, used);
        } catch (...) {
            ::close(fd);
            throw;
        }
        filled = pending.size();
        if (got == 0) {
            break;
        }
    }
    ::close(fd);
}

}  // namespace EcforgeCli
