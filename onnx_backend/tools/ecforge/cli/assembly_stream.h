// Assembly text encoded line by line straight into a binary, so that assembling never holds one object
// per instruction of the program, nor the whole text.
#pragma once

#include <cstddef>
#include <string>

#include "binary.h"

namespace EcforgeCli {

// Encodes assembly text into `binary` (words, relocation table and debug information), with the
// result and the errors of reading it as an input (notes dropped, see DropNotes) and encoding that
// program: each line is read, encoded and dropped; adjacent debug lines join at their word offset as
// the program's comments join.
class AssemblyEncoder {
  public:
    // Encodes the text of the input `name` into `binary`.
    AssemblyEncoder(std::string name, EpochController::Binary& binary);

    // Encodes the complete lines at the start of `text`, the next part of the input, and returns how
    // many of its bytes they take; the caller passes the rest again in front of the next part. With
    // `last`, `text` ends the input and all of it is encoded.
    std::size_t Encode(std::string const& text, bool last);

  private:
    std::string name;
    EpochController::Binary& binary;
    unsigned line_number = 0;  // zero-based, of the next line
};

// Returns whether the start of a text, `head`, already shows that DetectForm finds assembly in the
// whole text: it opens with ";;" or a mnemonic.
bool OpensAsAssembly(std::string const& head);

// Returns the first bytes of `path` when it is a regular file that can be read, else nothing.
std::string RegularFileHead(std::string const& path);

// Encodes the assembly text of the regular file `path`, named `name` in errors, into `binary`, reading
// it a part at a time; the errors of reading it are those of ReadWholeFile.
void AssembleFile(std::string const& path, std::string const& name, EpochController::Binary& binary);

}  // namespace EcforgeCli
