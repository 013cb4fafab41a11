// The one way the ecforge tool writes: a file is written beside its target and renamed over it on success,
// so that a failed or killed run leaves an earlier file as it was and never a partial one.
#pragma once

#include <string>

#include "atomic_output.h"

namespace EcforgeCli {

// Prepares the process for OutputFile: a write past the file-size limit fails and is reported instead of
// ending the process, and the usual termination signals remove the temporary file being written.
void InstallOutputCleanup();

class OutputFile {
  public:
    // Opens the output `path`: "-" is the standard output, which refuses `binary` output when it
    // is a terminal; an existing device or pipe is written in place; any other path gets a
    // temporary file in its directory. Throws a BaseError with the system's reason.
    OutputFile(std::string const& path, bool binary);
    // Removes the temporary file of an output that was not committed.
    ~OutputFile();
    OutputFile(OutputFile const&) = delete;
    OutputFile& operator=(OutputFile const&) = delete;

    // Appends `size` bytes. Throws a BaseError with the system's reason when that fails.
    void Write(char const* data, std::size_t size);
    void Write(std::string const& text) { Write(text.data(), text.size()); }

    // Completes the output: flushes the standard output, or closes the temporary file and renames
    // it over the target.
    void Commit();

  private:
    bool ToStandardOutput() const { return path == "-"; }

    std::string path;                    // as given
    EpochController::AtomicOutput file;  // any output but the standard output
};

}  // namespace EcforgeCli
