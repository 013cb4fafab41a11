// Inputs named twice: refused where the second read would find the stream already drained.
#include "read_once.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

namespace EcforgeCli {

namespace {

struct StreamId {
    dev_t device = 0;
    ino_t inode = 0;
};

// The stream `path` names, or nothing for a regular file, a device, a directory or a missing file
// (which its reader reports).
bool StreamOf(std::string const& path, StreamId& id)
{
    struct stat info {};
    int const status = path == "-" ? ::fstat(STDIN_FILENO, &info) : ::stat(path.c_str(), &info);
    if (status != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
        return false;
    }
    id = StreamId{info.st_dev, info.st_ino};
    return true;
}

}  // namespace

void CheckStreamsReadOnce(std::vector<std::string> const& paths)
{
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = i + 1; j < paths.size(); ++j) {
            StreamId first;
            StreamId second;
            bool const both_stdin = paths[i] == "-" && paths[j] == "-";
            bool const one_stream = !both_stdin && StreamOf(paths[i], first) && StreamOf(paths[j], second) &&
                                    first.device == second.device && first.inode == second.inode;
            if (both_stdin || one_stream) {
                throw CLI::ValidationError(
                    "input",
                    "'" + paths[i] + "' and '" + paths[j] + "' name " +
                        (both_stdin ? std::string("the standard input") : std::string("one stream")) +
                        " twice, which can be read only once (save it to a file to read it twice)");
            }
        }
    }
}

}  // namespace EcforgeCli
