// The names the recorder pastes into the blob header and into listing file names: what it accepts and how
// its reports show them.
#pragma once

#include <string>

namespace Ecscribe {

// Tells whether `name` is a C identifier: a letter or underscore, then letters, digits and underscores.
bool IsCIdentifier(std::string const& name);

// Returns `name` between single quotes, with quotes, backslashes and control characters escaped as in C,
// so that a report stays on one line.
std::string Quoted(std::string const& name);

// Stops the run, naming `function`, when `name` is not a C identifier: "the <what> '<name>' is not a C
// identifier".
void RequireIdentifier(char const* function, char const* what, std::string const& name);

}  // namespace Ecscribe
