// Output of the ecforge tool: the standard output, or an AtomicOutput whose temporary file is also
// removed on the usual termination signals.
#include "output_file.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "error_core.h"

namespace EcforgeCli {

namespace {

// The temporary file being written, for the signal handler; the tool writes one output at a time.
char pending_temp[PATH_MAX];

extern "C" void RemovePendingTemp(int signal_number)
{
    if (pending_temp[0] != '\0') {
        ::unlink(pending_temp);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void SetPendingTemp(std::string const& temp)
{
    std::size_t const length = temp.size() < sizeof(pending_temp) ? temp.size() : 0;
    std::memcpy(pending_temp, temp.data(), length);
    pending_temp[length] = '\0';
}

}  // namespace

void InstallOutputCleanup()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    // Past the file-size limit a write then fails with EFBIG and is reported, instead of the signal
    // ending the process with the temporary file in place.
    std::signal(SIGXFSZ, SIG_IGN);
    for (int const signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        // A signal the tool was started to ignore (nohup) stays ignored.
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = RemovePendingTemp;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
    }
}

OutputFile::OutputFile(std::string const& path, bool binary) : path(path)
{
    if (ToStandardOutput()) {
        if (binary && ::isatty(STDOUT_FILENO)) {
            throw BaseError("Binary output is not written to a terminal: redirect the standard output or "
                            "choose a text form "
                            "with -O");
        }
        return;
    }
    InstallOutputCleanup();
    file.Open(path);
    SetPendingTemp(file.TempPath());
}

OutputFile::~OutputFile()
{
    // Removed before it is forgotten, so that a signal in between still finds it.
    file.Abandon();
    if (!ToStandardOutput()) {
        SetPendingTemp("");
    }
}

void OutputFile::Write(char const* data, std::size_t size)
{
    if (!ToStandardOutput()) {
        try {
            file.Write(data, size);
        } catch (...) {
            SetPendingTemp("");
            throw;
        }
        return;
    }
    // Library warnings go through stdio: keep them in order with what is written here.
    std::fflush(stdout);
    while (size > 0) {
        ssize_t const written = ::write(STDOUT_FILENO, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw BaseError("Cannot write to the standard output: " + std::string(std::strerror(errno)));
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::Commit()
{
    if (ToStandardOutput()) {
        return;
    }
    try {
        file.Commit();
    } catch (...) {
        SetPendingTemp("");
        throw;
    }
    SetPendingTemp("");
}

}  // namespace EcforgeCli
