// The inputs of one command that can be read only once: the standard input and other streams.
#pragma once

#include <string>
#include <vector>

namespace EcforgeCli {

// Throws a usage error (CLI::ValidationError) when two of `paths` name one stream, which the tool
// can read only once: "-" twice, or one pipe, FIFO or socket twice ("-" and "/dev/stdin" on a
// pipe). Regular files and devices may be named twice; each name is opened anew.
void CheckStreamsReadOnce(std::vector<std::string> const& paths);

}  // namespace EcforgeCli
