// Writes the EC binary file of a recorded program of N entries (default 3 million), the input of the
// ecforge peak-memory benchmark: recorded_image OUTPUT.bin [N]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "error_core.h"
#include "recorded_program.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: recorded_image OUTPUT.bin [ENTRIES]\n");
        return 2;
    }
    std::size_t const entries = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 3000000;
    try {
        Bench::MakeRecordedProgram(entries).ToBinary()->ToFile(argv[1], false);
    } catch (BaseError const& error) {
        std::fprintf(stderr, "recorded_image: %s\n", error.ToString().c_str());
        return 1;
    }
    return 0;
}
