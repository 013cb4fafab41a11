// Input options of the ecforge subcommands: the input or inputs ("-": the standard input), and --blob.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace EcforgeCli {

// The input options of a subcommand: its positional inputs and --blob, which chooses the blob of a C
// source input.
class InputOptions {
  public:
    // Declares the required positional `name` that takes one input, described by `help`; each call adds
    // the next input.
    void Register(CLI::App* sub, std::string const& name, std::string const& help);
    // Declares the required positional `name` that takes one input or more.
    void RegisterSeveral(CLI::App* sub, std::string const& name, std::string const& help);
    // Declares --blob. Subcommands declare it after their own options, where --help lists it.
    void RegisterBlob(CLI::App* sub);

    // Returns the input of the `index`th Register.
    std::string const& GetPath(std::size_t index = 0) const { return paths.at(index); }
    // Returns the inputs of RegisterSeveral.
    std::vector<std::string> const& GetPaths() const { return several; }
    std::string const& GetBlob() const { return blob; }

  private:
    std::deque<std::string> paths;  // a deque: the parser keeps references to its elements as it grows
    std::vector<std::string> several;
    std::string blob;
};

}  // namespace EcforgeCli
