// Text written to an output in blocks of about 64 KiB, so that writing a listing of any length costs
// the memory of one block.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

#include "output_file.h"

namespace EcforgeCli {

// Gathers text in one reused buffer and hands it to `output` a block at a time.
class BlockOutput {
  public:
    explicit BlockOutput(OutputFile& output);

    // Returns the buffer to append text to; call Flow after each append.
    std::string& Buffer() { return block; }
    // Writes the buffer out once it holds a block.
    void Flow()
    {
        if (block.size() >= kBlockBytes) {
            Flush();
        }
    }
    // Writes out what the buffer holds.
    void Flush();

  private:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

    OutputFile& output;
    std::string block;
};

// A stream buffer over an OutputFile, for writers that take a std::ostream.
class OutputStreamBuffer : public std::streambuf {
  public:
    explicit OutputStreamBuffer(OutputFile& output);

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    void Drain();

    OutputFile& output;
    char buffer[1 << 16];
};

}  // namespace EcforgeCli
