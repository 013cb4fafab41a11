// The exit statuses every ecforge subcommand shares; a subcommand whose result is a verdict (diff,
// check) adds its own in command_docs.cpp.
#pragma once

namespace EcforgeCli {

constexpr int kExitSuccess = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

}  // namespace EcforgeCli
