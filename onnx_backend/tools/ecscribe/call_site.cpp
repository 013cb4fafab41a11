// Finds the trace source's call behind a recorder stop: the stack is walked with the unwinder that C++
// exceptions use (also present in static programs), and addr2line names each frame, inlined ones
// included, from the program file.
#include "call_site.h"

#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace Ecscribe {
namespace {

constexpr std::size_t kMaxFrames = 128;

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* data)
{
    auto& pcs = *static_cast<std::vector<uintptr_t>*>(data);
    int before_instruction = 0;
    uintptr_t const pc = _Unwind_GetIPInfo(context, &before_instruction);
    if (pc == 0) {
        return _URC_END_OF_STACK;
    }
    // A return address points after its call; the byte before it belongs to the call's line.
    pcs.push_back(before_instruction != 0 ? pc : pc - 1);
    return pcs.size() < kMaxFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// The first object dl_iterate_phdr reports is the program; its bias turns addresses into file addresses.
int ProgramBias(dl_phdr_info* info, std::size_t, void* data)
{
    *static_cast<uintptr_t*>(data) = info->dlpi_addr;
    return 1;
}

// Runs `addr2line -a -f -i` on the program file for `pcs`; returns its output, empty when it cannot run.
std::string Addr2line(std::vector<uintptr_t> const& pcs)
{
    uintptr_t bias = 0;
    dl_iterate_phdr(ProgramBias, &bias);
    std::vector<std::string> args = {"addr2line", "-a", "-f",
                                     "-i",        "-e", "/proc/" + std::to_string(getpid()) + "/exe"};
    for (uintptr_t const pc : pcs) {
        char address[32];
        std::snprintf(address, sizeof address, "0x%jx", static_cast<uintmax_t>(pc - bias));
        args.push_back(address);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int const spawned = posix_spawnp(&child, "addr2line", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(pipe_fds[0], buffer, sizeof buffer)) != 0) {
            if (got > 0) {
                output.append(buffer, static_cast<std::size_t>(got));
            } else if (errno != EINTR) {
                break;
            }
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            output.clear();
        }
    }
    close(pipe_fds[0]);
    return output;
}

struct Frame {
    std::string function;
    std::string location;  // empty when unknown
};

// "file:line" without addr2line's " (discriminator N)" and with the file's path normalised; empty for
// "??:0", "??:?" and the like.
std::string Location(std::string text)
{
    std::size_t const note = text.find(" (discriminator");
    if (note != std::string::npos) {
        text.erase(note);
    }
    std::size_t const colon = text.rfind(':');
    if (colon == std::string::npos || text.compare(0, 2, "??") == 0) {
        return "";
    }
    std::string const line = text.substr(colon + 1);
    if (line.empty() || line == "0" || line == "?") {
        return "";
    }
    // The compiler may have been given the file as build/../src/file.c.
    return std::filesystem::path(text.substr(0, colon)).lexically_normal().string() + ":" + line;
}

// The frames of addr2line's output, innermost first: each address line "0x..." is followed by pairs of
// function and location lines, the innermost inlined function first.
std::vector<Frame> Frames(std::string const& output)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        lines.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    std::vector<Frame> frames;
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i].compare(0, 2, "0x") == 0) {
            ++i;
            continue;
        }
        if (i + 1 >= lines.size()) {
            break;
        }
        frames.push_back(Frame{lines[i] == "??" ? "" : lines[i], Location(lines[i + 1])});
        i += 2;
    }
    return frames;
}

bool IsToolChainEntryPoint(std::string const& function)
{
    return function.compare(0, 3, "LL_") == 0 || function.compare(0, 9, "ec_trace_") == 0;
}

}  // namespace

CallSite FindCallSite()
{
    std::vector<uintptr_t> pcs;
    _Unwind_Backtrace(CollectFrame, &pcs);
    std::vector<Frame> const frames = Frames(Addr2line(pcs));
    // The outermost entry point is the one the trace source called; everything inside it is the tool
    // chain's own code.
    std::size_t entry = frames.size();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (IsToolChainEntryPoint(frames[i].function)) {
            entry = i;
        }
    }
    CallSite site;
    if (entry == frames.size()) {
        return site;
    }
    site.function = frames[entry].function;
    if (entry + 1 < frames.size()) {
        site.caller = frames[entry + 1].function;
        site.location = frames[entry + 1].location;
    }
    return site;
}

}  // namespace Ecscribe
