// Output of the ecforge tool through a temporary file renamed over the target, with the temporary file
// removed on failure and on the usual termination signals.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
        struct sigaction action {};
        action.sa_handler = RemovePendingTemp;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
    }
}

namespace {

mode_t NewFileMode()
{
    mode_t const mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::OutputFile(std::string const& path, bool binary) : path(path)
{
    if (path == "-") {
        fd = STDOUT_FILENO;
        if (binary && ::isatty(fd)) {
            throw BaseError("Binary output is not written to a terminal: redirect the standard output or "
                            "choose a text form "
                            "with -O");
        }
        return;
    }
    InstallOutputCleanup();
    struct stat info {};
    bool const exists = ::stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        // A device, a pipe or a directory cannot be replaced: it is opened as it is.
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            Fail("Cannot open file", errno);
        }
        return;
    }
    // A symbolic link keeps pointing at the file it names, which is the one replaced.
    target = path;
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) {
            target = resolved;
        }
    }
    std::size_t const slash = target.rfind('/');
    std::string const dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string const base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = dir + "." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkstemp(name.data());
    if (fd < 0) {
        Fail("Cannot open file", errno);
    }
    temp = name.data();
    SetPendingTemp(temp);
    ::fchmod(fd, exists ? (info.st_mode & 07777) : NewFileMode());
}

OutputFile::~OutputFile()
{
    if (committed) {
        return;
    }
    if (fd >= 0 && fd != STDOUT_FILENO) {
        ::close(fd);
    }
    if (!temp.empty()) {
        ::unlink(temp.c_str());
        SetPendingTemp("");
    }
}

void OutputFile::Write(char const* data, std::size_t size)
{
    if (fd == STDOUT_FILENO) {
        // Library warnings go through stdio: keep them in order with what is written here.
        std::fflush(stdout);
    }
    while (size > 0) {
        ssize_t const written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("Cannot write to file", errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::Commit()
{
    if (fd != STDOUT_FILENO) {
        int const closed = ::close(fd);
        fd = -1;
        if (closed != 0) {
            Fail("Cannot write to file", errno);
        }
        if (!temp.empty() && std::rename(temp.c_str(), target.c_str()) != 0) {
            Fail("Cannot write to file", errno);
        }
        SetPendingTemp("");
    }
    committed = true;
}

void OutputFile::Fail(std::string const& what, int error) const
{
    if (path == "-") {
        throw BaseError("Cannot write to the standard output: " + std::string(std::strerror(error)));
    }
    throw BaseError(what + " '" + path + "': " + std::strerror(error));
}

}  // namespace EcforgeCli
