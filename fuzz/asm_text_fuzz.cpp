// Fuzz target: the EC assembly file reader on arbitrary text; what it accepts must print and read back the
// same, and it must read the text the same with its line ends written as line feeds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "binary.h"
#include "error_core.h"
#include "fuzz_support.h"
#include "program.h"

namespace {

// The text with every line end ("\r\n", "\r" or "\n") written as a line feed.
std::string WithLineFeeds(uint8_t const* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\r') {
            text.push_back('\n');
            if (i + 1 < size && data[i + 1] == '\n') {
                ++i;
            }
        } else {
            text.push_back(static_cast<char>(data[i]));
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    static ZunoFuzz::ScratchFile const input(".s");
    static ZunoFuzz::ScratchFile const listing(".again.s");
    static ZunoFuzz::ScratchFile const line_feeds(".lf.s");
    input.Write(data, size);

    EpochController::Program program;
    bool accepted = true;
    BaseError failure;
    try {
        program.FromAsm(input.Path());
    } catch (BaseError const& error) {
        ZUNO_FUZZ_CHECK(!error.ToString().empty());
        accepted = false;
        failure = error;
    }

    // A carriage return ends a line as a line feed does: the same program, or the same error on the
    // same line.
    if (std::memchr(data, '\r', size) != nullptr) {
        std::string const text = WithLineFeeds(data, size);
        line_feeds.Write(text.data(), text.size());
        EpochController::Program same;
        try {
            same.FromAsm(line_feeds.Path());
            ZUNO_FUZZ_CHECK(accepted && same.ToAsm("", false) == program.ToAsm("", false));
        } catch (BaseError const& error) {
            ZUNO_FUZZ_CHECK(!accepted && error.GetMsgs() == failure.GetMsgs());
            ZUNO_FUZZ_CHECK(error.GetLine() == failure.GetLine() && error.GetPos() == failure.GetPos());
        }
    }
    if (!accepted) {
        return 0;
    }
    // Text holds no NUL byte.
    ZUNO_FUZZ_CHECK(std::memchr(data, 0, size) == nullptr);

    // A listing of what was read reads back to the same instructions, and lists the same again:
    // a comment line may gain the one space that printing puts after ";;", but only once.
    std::string const text = program.ToAsm("", false);
    (void)program.ToAsm("  ", true);
    listing.Write(text.data(), text.size());
    EpochController::Program again;
    again.FromAsm(listing.Path());
    ZUNO_FUZZ_CHECK(again.ToAsm("", false) == text);
    auto const& first = program.GetInstructions();
    auto const& second = again.GetInstructions();
    ZUNO_FUZZ_CHECK(first.size() == second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (dynamic_cast<EpochController::InstrDebugInfo const*>(first[i].get()) == nullptr) {
            ZUNO_FUZZ_CHECK(first[i]->IsEqual(second[i].get()));
        }
    }

    std::unique_ptr<EpochController::Binary> const binary = program.ToBinary();
    ZUNO_FUZZ_CHECK(binary->GetProgram().size() == program.GetSize());
    return 0;
}
