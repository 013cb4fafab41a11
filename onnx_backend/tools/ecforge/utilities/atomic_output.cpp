// AtomicOutput: temporary file beside the target, renamed over it by Commit, removed by Abandon.
#include "atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "error_core.h"
#include "fatal_report.h"

namespace EpochController {
namespace {

// Enough attempts to step over temporary files that earlier processes of the same id left behind.
constexpr int kMaxTempAttempts = 100;

// As many links as the kernel follows in one path before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

std::string Reason(int error)
{
    return std::strerror(error);
}

// Follows `path` through symbolic links to the name a write through it reaches, as open(2) with
// O_CREAT does: the end of a dangling link is the file to create. Returns 0, or the errno reason.
int FollowLinks(std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    for (int links = 0;; ++links) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return 0;
        }
        if (links == kMaxLinks) {
            return ELOOP;
        }
        std::error_code error;
        fs::path const next = fs::read_symlink(path, error);
        if (error) {
            return error.value();
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

// Returns the hidden temporary name "." + `name` + `suffix`, with `name` cut short where the whole
// would not fit the longest name the directory `directory` takes.
std::string TempName(std::filesystem::path const& directory, std::string const& name,
                     std::string const& suffix)
{
    long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    if (limit <= 0) {
        limit = NAME_MAX;
    }
    std::size_t const room = static_cast<std::size_t>(limit) - 1 - suffix.size();
    return "." + name.substr(0, room) + suffix;
}

}  // namespace

AtomicOutput::~AtomicOutput()
{
    Abandon();
}

void AtomicOutput::Fail(std::string const& message)
{
    Abandon();
    throw BaseError(message);
}

void AtomicOutput::Open(std::string const& target_name)
{
    namespace fs = std::filesystem;
    Abandon();
    target = target_name;
    std::string const cannot_open = "Cannot open file '" + target + "': ";

    std::error_code error;
    fs::path path = fs::absolute(target, error);
    if (error || target.empty()) {
        Fail(cannot_open + Reason(target.empty() ? ENOENT : error.value()));
    }
    if (int const link_error = FollowLinks(path)) {
        Fail(cannot_open + Reason(link_error));
    }
    struct stat status;
    bool const exists = ::stat(path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        Fail(cannot_open + Reason(errno));
    }
    if (exists && S_ISDIR(status.st_mode)) {
        Fail(cannot_open + Reason(EISDIR));
    }
    if (exists && !S_ISREG(status.st_mode)) {
        // A device or a pipe has no directory entry that a new file could replace.
        stream.open(path, std::ios::out | std::ios::trunc);
        if (!stream.is_open()) {
            Fail(cannot_open + Reason(errno != 0 ? errno : EACCES));
        }
        final_path = path.string();
        open = true;
        return;
    }
    // The directory the file is renamed in, without links, so that the rename replaces the file and
    // never a link to it.
    fs::path const directory = fs::canonical(path.parent_path(), error);
    if (error) {
        Fail(cannot_open + Reason(error.value()));
    }
    path = directory / path.filename();

    std::string const suffix = "." + std::to_string(static_cast<long>(::getpid())) + ".";
    int fd = -1;
    std::string name;
    for (int attempt = 0; fd < 0 && attempt < kMaxTempAttempts; ++attempt) {
        name = (directory /
                TempName(directory, path.filename().string(), suffix + std::to_string(attempt) + ".tmp"))
                   .string();
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            Fail(cannot_open + Reason(errno));
        }
    }
    if (fd < 0) {
        Fail(cannot_open + Reason(EEXIST));
    }
    if (exists) {
        // Best effort: a file that cannot take the old permissions keeps the default ones.
        (void)::fchmod(fd, status.st_mode & 07777);
    }
    ::close(fd);
    temp_path = name;
    final_path = path.string();
    open = true;
    stream.open(temp_path, std::ios::out | std::ios::trunc);
    if (!stream.is_open()) {
        Fail(cannot_open + Reason(errno != 0 ? errno : EACCES));
    }
}

void AtomicOutput::Write(char const* data, std::size_t size)
{
    FATAL_IF(!open);
    errno = 0;
    stream.write(data, static_cast<std::streamsize>(size));
    stream.flush();
    if (!stream) {
        int const error = errno != 0 ? errno : EIO;
        Fail("Cannot write to file '" + target + "': " + Reason(error));
    }
}

void AtomicOutput::Commit()
{
    FATAL_IF(!open);
    stream.flush();
    bool const written = static_cast<bool>(stream);
    stream.close();
    std::string const cannot_write = "Cannot write to file '" + target + "'";
    if (!written || stream.fail()) {
        Fail(cannot_write);
    }
    if (!temp_path.empty() && std::rename(temp_path.c_str(), final_path.c_str()) != 0) {
        Fail(cannot_write + ": " + Reason(errno));
    }
    temp_path.clear();
    open = false;
}

void AtomicOutput::Abandon() noexcept
{
    if (!open) {
        return;
    }
    stream.close();
    stream.clear();
    if (!temp_path.empty()) {
        ::unlink(temp_path.c_str());
        temp_path.clear();
    }
    open = false;
}

}  // namespace EpochController
