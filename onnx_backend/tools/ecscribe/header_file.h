// The blob header file: written under a temporary name, renamed over its target after its last line,
// and removed, with a note on standard error, when the run ends before that.
#pragma once

#include <string>

namespace Ecscribe {

// Opens the blob header `target` for writing, abandoning a header still open. Stops the run when the
// file cannot be created.
void OpenHeader(std::string const& target);

// Replaces the target with the complete header. Stops the run when that fails.
void CommitHeader();

// Removes the temporary file of a header still being written and returns the note that says the
// header was not written; returns "" when no header was being written.
std::string AbandonUnfinishedHeader();

// Stops the run when the header is not open or its stream has failed.
void CheckHeaderStream();

}  // namespace Ecscribe
