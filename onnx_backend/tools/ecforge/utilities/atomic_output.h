// AtomicOutput: a file written under a temporary name beside its target and renamed over it when whole.
#pragma once

#include <cstddef>
#include <fstream>
#include <ostream>
#include <string>

namespace EpochController {

// Writes a file so that readers see either the file as it was or the complete new one, never a part:
// the text goes to a temporary file in the target's directory, and Commit renames it over the target.
// A target that is a device, a pipe or a socket cannot be replaced and is written directly instead.
// A symbolic link is followed, as compilers follow an output name: the file it points to is replaced, or
// created when the link dangles, and the link stays. The temporary name is the target's name hidden and
// tagged with the process id, cut short where needed to fit the directory's longest name.
class AtomicOutput {
  public:
    // Builds an output with no file open.
    AtomicOutput() = default;
    // Removes the temporary file of an output that was not committed.
    ~AtomicOutput();

    AtomicOutput(AtomicOutput const&) = delete;
    AtomicOutput& operator=(AtomicOutput const&) = delete;

    // Abandons any open file, then creates the temporary file beside `target`. A new file gets the
    // permissions the process would create it with; an existing target keeps its own. Throws
    // BaseError "Cannot open file '<target>': <system reason>" when that fails.
    void Open(std::string const& target);

    // Tells whether a file is open and not yet committed or abandoned.
    bool IsOpen() const { return open; }
    // Tells whether the text goes to a temporary file, which Commit renames and Abandon removes.
    bool IsTemporary() const { return open && !temp_path.empty(); }

    // Returns the stream of the open file.
    std::ostream& Stream() { return stream; }
    // Appends `size` bytes and passes them on at once. Throws BaseError "Cannot write to file
    // '<target>': <system reason>" when that fails, after abandoning the output.
    void Write(char const* data, std::size_t size);
    // Returns the target as passed to Open.
    std::string const& Target() const { return target; }
    // Returns the path of the temporary file, empty when the target is written directly.
    std::string const& TempPath() const { return temp_path; }

    // Flushes and closes the file and renames it over the target. Throws BaseError "Cannot write to
    // file '<target>'" when a write failed, with ": <system reason>" when the rename failed; the
    // temporary file is removed then and the target stays as it was.
    void Commit();

    // Closes and removes the temporary file; the target stays as it was. Does nothing when no file is
    // open. A target written directly keeps what was written to it.
    void Abandon() noexcept;

  private:
    [[noreturn]] void Fail(std::string const& message);

    std::ofstream stream;
    std::string target;
    std::string final_path;  // absolute path the temporary file is renamed to
    std::string temp_path;   // absolute; empty when writing the target directly
    bool open = false;
};

}  // namespace EpochController
