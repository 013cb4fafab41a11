// Hostile input: every reader refuses what it cannot represent, and never hangs, blows up or corrupts.
// One row per way of attacking a reader, each input built here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assembler_test_util.h"
#include "binary.h"
#include "error_core.h"
#include "io_test_support.h"
#include "program.h"

namespace EpochController::test {
namespace {

// Ends the test executable when a read outlasts it: a hang fails the run instead of stalling it.
class HangGuard {
  public:
    HangGuard() { alarm(30); }
    ~HangGuard() { alarm(0); }
    HangGuard(HangGuard const&) = delete;
    HangGuard& operator=(HangGuard const&) = delete;
};

enum class Reader { kAssembly, kBinary };

// What reading a file gave: its listing, or the error's messages, line, position and report.
struct Outcome {
    std::string listing;
    std::string messages;
    unsigned line = UINT_MAX;
    unsigned pos = UINT_MAX;
    std::string report;
};

Outcome Read(Reader reader, std::string const& path)
{
    HangGuard const guard;
    Outcome outcome;
    Program program;
    try {
        if (reader == Reader::kAssembly) {
            program.FromAsm(path);
        } else {
            program.FromBinaryFile(path);
        }
        outcome.listing = program.ToAsm("", false);
    } catch (BaseError const& error) {
        outcome.messages = Messages(error);
        outcome.line = error.GetLine();
        outcome.pos = error.GetPos();
        outcome.report = error.ToString();
    }
    return outcome;
}

std::string Fields(std::vector<uint32_t> const& fields)
{
    std::vector<uint8_t> const bytes = FieldBytes(fields);
    return std::string(bytes.begin(), bytes.end());
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
std::string Bytes(char const (&text)[N])
{
    return std::string(text, N - 1);
}

// Words of "write 3 12 0x10" and "stop 0x0": the value at word 1 is what a relocation names.
std::vector<uint32_t> ProgramWords()
{
    Program program;
    program.AddInstr(ParseLine("write 3 12 0x10"));
    program.AddInstr(ParseLine("stop 0x0"));
    return program.ToBinary()->GetProgram();
}

// A file with one relocation section of `fields` followed by `names`, and the program above.
std::string FileWithRelocs(std::vector<uint32_t> const& fields, std::string const& names)
{
    std::string section = Fields(fields) + names;
    section.resize((section.size() + 7) / 8 * 8, '\0');
    std::vector<uint32_t> const words = ProgramWords();
    std::vector<uint32_t> program = {0xCA057A7Au, static_cast<uint32_t>(words.size())};
    program.insert(program.end(), words.begin(), words.end());
    return Fields({0xECBF0020u, 16, 0, static_cast<uint32_t>(16 + section.size())}) + section +
           Fields(program);
}

// A file whose one relocation, of word 1, is named `name`.
std::string FileWithRelocName(std::string const& name)
{
    return FileWithRelocs({1, 20, 1, 16, 1}, name + '\0');
}

// `entries` relocations that all list one array of `length` offsets, each with a name of its own.
std::string FileWithSharedArray(uint32_t entries, uint32_t length)
{
    uint32_t const array = 4 + 12 * entries;
    uint32_t const names = array + 4 * length;
    std::vector<uint32_t> fields = {entries};
    std::string name_bytes;
    for (uint32_t i = 0; i < entries; ++i) {
        std::string const name = "s" + std::to_string(i);
        fields.insert(fields.end(), {names + static_cast<uint32_t>(name_bytes.size()), length, array});
        name_bytes += name + '\0';
    }
    for (uint32_t k = 0; k < length; ++k) {
        fields.push_back(1 + k);
    }
    return FileWithRelocs(fields, name_bytes);
}

std::string const kBadId =
    "Relocation 0 has an invalid identifier in 'F' binary file: expected letters, digits and '_', "
    "not starting with a digit";
std::string const kOverlap =
    "Cannot read offsets of relocation 1 from 'F' binary file: offsets arrays overlap";
std::string const kAsmError = "Error parsing Epoch Controller assembly file | ";

struct Row {
    std::string attack;
    Reader reader;
    std::string bytes;
    std::string messages;  // 'F' stands for the file; "" when the file reads
    std::string listing;   // what it reads as, when it reads
    unsigned line;         // zero-based line of the error, UINT_MAX for none
    unsigned pos;          // position of the error in its line, UINT_MAX for none
};

std::vector<Row> Rows()
{
    // 1022 characters and "\r" fill one 1023-character piece of a line reader that reads in pieces.
    std::string const long_comment = ";;" + std::string(1020, 'c');
    return {
        // Relocations that share their offsets array once took memory and time that grew with
        // entries x array length; each array now lies in bytes of its own.
        {"two relocations share one array", Reader::kBinary,
         FileWithRelocs({2, 32, 1, 28, 34, 1, 28, 1}, Bytes("a\0b\0")), kOverlap, "", UINT_MAX, UINT_MAX},
        {"arrays overlap in part", Reader::kBinary,
         FileWithRelocs({2, 40, 2, 28, 42, 2, 32, 1, 1, 1}, Bytes("a\0b\0")), kOverlap, "", UINT_MAX,
         UINT_MAX},
        {"3000 relocations share an array of 3000 offsets", Reader::kBinary, FileWithSharedArray(3000, 3000),
         kOverlap, "", UINT_MAX, UINT_MAX},
        {"one relocation, one array", Reader::kBinary, FileWithSharedArray(1, 1), "",
         "write 3 12 s0(0x10)\nstop 0x0\n", UINT_MAX, UINT_MAX},

        // A lone carriage return ends a line everywhere, as "\r\n" and "\n" do.
        {"carriage returns alone end lines", Reader::kAssembly, ";; Start Blob\rwrite 3 12 0x1\rstop 0x0\r",
         "", ";; Start Blob\nwrite 3 12 0x1\nstop 0x0\n", UINT_MAX, UINT_MAX},
        {"every kind of line end", Reader::kAssembly, "label 0x1\r\nlabel 0x2\rlabel 0x3\n\r\rstop 0x0", "",
         "label 0x1\nlabel 0x2\nlabel 0x3\nstop 0x0\n", UINT_MAX, UINT_MAX},
        {"\"\\r\\n\" right after 1023 characters", Reader::kAssembly, long_comment + "\r\nstop 0x0\r\n", "",
         ";; " + std::string(1020, 'c') + "\nstop 0x0\n", UINT_MAX, UINT_MAX},
        {"error after carriage returns names its line", Reader::kAssembly, "label 0x1\r\rfoo 1\rstop 0x0\r",
         kAsmError + "Cannot decode instruction", "", 2, 3},

        // A NUL byte is no text: it once cut its line short and glued the next line on.
        {"NUL inside an instruction", Reader::kAssembly, Bytes("stop 0x1\0\n0\n"),
         kAsmError + "Unexpected NUL character", "", 0, 8},
        {"NUL in a comment on line 3", Reader::kAssembly, Bytes("label 0x1\n\n;; a\0b\nstop 0x0\n"),
         kAsmError + "Unexpected NUL character", "", 2, 4},
        {"NUL alone", Reader::kAssembly, std::string(1, '\0'), kAsmError + "Unexpected NUL character", "", 0,
         0},

        // Relocation names from a file are identifiers, so that a listing reads back as the same program.
        {"name holding instructions", Reader::kBinary, FileWithRelocName("a\nstop 0x7\nwrite 5 5"), kBadId,
         "", UINT_MAX, UINT_MAX},
        {"name with a space", Reader::kBinary, FileWithRelocName("pool a"), kBadId, "", UINT_MAX, UINT_MAX},
        {"name starting with a digit", Reader::kBinary, FileWithRelocName("9lives"), kBadId, "", UINT_MAX,
         UINT_MAX},
        {"empty name", Reader::kBinary, FileWithRelocName(""), kBadId, "", UINT_MAX, UINT_MAX},
        {"identifier name", Reader::kBinary, FileWithRelocName("_pool_9"), "",
         "write 3 12 _pool_9(0x10)\nstop 0x0\n", UINT_MAX, UINT_MAX},
        // ...and so are the symbols of assembly text: a mistyped number is an error, not a symbol.
        {"0X10", Reader::kAssembly, "write 1 2 0X10\n",
         "Invalid value '0X10': Expected an unsigned integer value", "", UINT_MAX, 14},
        {"0x", Reader::kAssembly, "write 1 2 0x\n", "Invalid value '0x': Expected an unsigned integer value",
         "", UINT_MAX, 12},
        {"0x1G", Reader::kAssembly, "write 1 2 0x1G\n",
         "Invalid value '0x1G': Expected an unsigned integer value", "", UINT_MAX, 14},
        {"12ab", Reader::kAssembly, "write 1 2 12ab\n",
         "Invalid value '12ab': Expected an unsigned integer value", "", UINT_MAX, 14},

        // An error on a huge line quotes a bounded part of it.
        {"5 MB number", Reader::kAssembly, "write 1 2 " + std::string(5000000, '9') + "\n",
         "Invalid value '" + std::string(80, '9') + "...': Expected an unsigned integer value", "", UINT_MAX,
         5000010},
        {"5 MB mnemonic", Reader::kAssembly, std::string(5000000, 'x') + "\n",
         kAsmError + "Cannot decode instruction", "", 0, 5000000},
    };
}

TEST(HostileInput, EveryReaderRefusesWhatItCannotRepresent)
{
    TempDir dir;
    for (Row const& row : Rows()) {
        SCOPED_TRACE(row.attack);
        std::string const path = dir.File(row.reader == Reader::kAssembly ? "input.s" : "input.bin");
        WriteText(path, row.bytes);
        Outcome const outcome = Read(row.reader, path);
        std::string messages = row.messages;
        if (messages.find("'F'") != std::string::npos) {
            messages.replace(messages.find("'F'") + 1, 1, path);
        }
        EXPECT_EQ(outcome.messages, messages);
        EXPECT_EQ(outcome.listing, row.listing);
        EXPECT_EQ(outcome.line, row.line);
        EXPECT_EQ(outcome.pos, row.pos);
        // A report quotes its input in bounded pieces, however large the input.
        EXPECT_LT(outcome.report.size(), 1024u) << outcome.report.substr(0, 1024);
    }
}

// The shown line of a huge line is a window around the caret, the caret under the culprit.
TEST(HostileInput, ReportOfAHugeLineShowsAWindowAroundTheCaret)
{
    TempDir dir;
    std::string const path = dir.File("input.s");
    WriteText(path, "label 0x1\n" + std::string(100000, 'x') + " 1 " + std::string(1000, 'y') + "\n");
    Outcome const outcome = Read(Reader::kAssembly, path);
    std::string const window = "..." + std::string(128, 'x') + " 1 " + std::string(125, 'y') + "...";
    EXPECT_EQ(outcome.report, "Error parsing Epoch Controller assembly file (file '" + path +
                                  "', line 2, col 100001):\nCannot decode instruction\n > " + window + "\n" +
                                  std::string(3 + 3 + 128, ' ') + "^");
}

// Endless streams: a device, or a FIFO fed by a writer that never stops. Reading stops early.
class EndlessWriter {
  public:
    // Creates the FIFO `path` and writes `head`, then `fill` bytes for ever, until the reader goes.
    EndlessWriter(std::string const& path, std::string const& head, char fill)
    {
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        writer = std::thread([path, head, fill] {
            // A write to a FIFO without reader fails instead of ending the test executable.
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            int const fd = ::open(path.c_str(), O_WRONLY);
            if (fd < 0) {
                return;
            }
            std::string block = head;
            block.resize(std::max<std::size_t>(head.size(), 1 << 16), fill);
            while (::write(fd, block.data(), block.size()) > 0) {
                block.assign(1 << 16, fill);
            }
            ::close(fd);
        });
    }
    ~EndlessWriter() { writer.join(); }
    EndlessWriter(EndlessWriter const&) = delete;
    EndlessWriter& operator=(EndlessWriter const&) = delete;

  private:
    std::thread writer;
};

TEST(HostileInput, EndlessStreamsAreRefusedEarly)
{
    EXPECT_EQ(Read(Reader::kBinary, "/dev/zero").messages,
              "Epoch Controller '/dev/zero' binary file is invalid");
    EXPECT_EQ(Read(Reader::kBinary, "/dev/urandom").messages,
              "Epoch Controller '/dev/urandom' binary file is invalid");
    Outcome const zeros = Read(Reader::kAssembly, "/dev/zero");
    EXPECT_EQ(zeros.messages, kAsmError + "Unexpected NUL character");
    EXPECT_EQ(zeros.line, 0u);
    // Random text fails somewhere on its first lines; what matters is that it ends.
    EXPECT_NE(Read(Reader::kAssembly, "/dev/urandom").messages, "");

    TempDir dir;
    std::string const binary_fifo = dir.File("endless.bin");
    {
        // A header that places the program section nowhere: read no further than the header.
        EndlessWriter const writer(binary_fifo, Fields({0xECBF0020u}), '\0');
        EXPECT_EQ(Read(Reader::kBinary, binary_fifo).messages,
                  "Program section offset in '" + binary_fifo + "' binary file is invalid");
    }
    std::string const text_fifo = dir.File("endless.s");
    {
        EndlessWriter const writer(text_fifo, "label 0x1\nlabel 0x2 ", '\0');
        Outcome const outcome = Read(Reader::kAssembly, text_fifo);
        EXPECT_EQ(outcome.messages, kAsmError + "Unexpected NUL character");
        EXPECT_EQ(outcome.line, 1u);
        // A FIFO cannot be read again: the report shows the line as read.
        EXPECT_EQ(outcome.report, "Error parsing Epoch Controller assembly file (file '" + text_fifo +
                                      "', line 2, col 11):\nUnexpected NUL character\n > label 0x2  \n" +
                                      std::string(13, ' ') + "^");
    }
}

// Decoding looks each value's relocation symbol up through an index, instead of walking the whole
// relocation table for every value word, which grew with the square of the number of symbols.
Binary WithValues(unsigned count, bool symbols)
{
    Program program;
    for (unsigned i = 0; i < count; ++i) {
        program.AddInstr(std::make_unique<InstrWrite>(
            3, 12, nullptr, symbols ? new RelocValue(i, "s" + std::to_string(i)) : new RelocValue(i)));
    }
    return *program.ToBinary();
}

// Returns the shortest of a few decodes of each binary, taken in turns so that both see the same load.
std::vector<double> SecondsToDecode(std::vector<Binary> const& binaries)
{
    std::vector<double> best(binaries.size(), 1e9);
    for (int run = 0; run < 7; ++run) {
        for (std::size_t i = 0; i < binaries.size(); ++i) {
            auto const start = std::chrono::steady_clock::now();
            Program program;
            program.FromBinary(binaries[i]);
            std::chrono::duration<double> const took = std::chrono::steady_clock::now() - start;
            best[i] = std::min(best[i], took.count());
        }
    }
    return best;
}

TEST(HostileInput, DecodingStaysLinearInTheNumberOfSymbols)
{
    HangGuard const guard;
    std::vector<double> const seconds =
        SecondsToDecode({WithValues(10000, true), WithValues(40000, true), WithValues(40000, false)});
    RecordProperty("symbols_10000_seconds", std::to_string(seconds[0]));
    RecordProperty("symbols_40000_seconds", std::to_string(seconds[1]));
    RecordProperty("plain_40000_seconds", std::to_string(seconds[2]));
    // With the index a value with a symbol costs a small multiple of a plain one; a walk through the
    // table for each of 40000 values costs thousands of times more.
    EXPECT_LT(seconds[1], 20 * seconds[2])
        << "10000 symbols: " << seconds[0] << " s, 40000 symbols: " << seconds[1]
        << " s, 40000 plain values: " << seconds[2] << " s";
}

}  // namespace
}  // namespace EpochController::test
