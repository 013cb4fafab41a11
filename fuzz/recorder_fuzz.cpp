// Fuzz target: the recorder with arbitrary network, pool and blob names, arbitrary memory-pool tables and
// relocatable writes. The recorder's stops throw instead of ending the process. A run that stops leaves the
// earlier header and nothing else; a run that ends writes a header whose every name is a C identifier and
// listings named after identifiers, in its own directory only.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ecscribe.h"
#include "fuzz_support.h"
#include "recorder_internal.h"
#include "recorder_names.h"
#include "recorder_stop.h"

// The trace program's own table; the target records against the tables it builds instead.
const mpool_reloc_info_t mpool_reloc_info[] = {{nullptr, nullptr, 0u, 0, 0}};

namespace {

namespace fs = std::filesystem;
using ZunoFuzz::ByteSource;

std::string const kHeader = "fuzz_ecblobs.h";
std::string const kEarlierHeader = "/* earlier header */\n";
uint32_t const kBases[] = {0x34000000u, 0x34100000u, 0x70000000u};

// A private run directory, removed at exit. The recorder writes into the current directory, so each input
// runs inside it and the caller's directory is restored afterwards.
class RunDirectory {
  public:
    RunDirectory()
    {
        char const* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zuno_fuzz_rec_XXXXXX";
        ZUNO_FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        path = pattern;
    }
    ~RunDirectory()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

    fs::path const& Path() const { return path; }

    // Enters the directory holding only the earlier header.
    void Enter() const
    {
        for (auto const& entry : fs::directory_iterator(path)) {
            fs::remove_all(entry.path());
        }
        fs::current_path(path);
        std::ofstream(kHeader) << kEarlierHeader;
    }

  private:
    fs::path path;
};

// Restores the current directory when it goes out of scope.
class DirectoryRestorer {
  public:
    DirectoryRestorer() : previous(fs::current_path()) {}
    ~DirectoryRestorer() { fs::current_path(previous); }

  private:
    fs::path previous;
};

std::string Name(ByteSource& in)
{
    std::string name(in.U8() % 24, '\0');
    for (char& c : name) {
        c = static_cast<char>(in.U8());
    }
    return name;
}

// Names are kept alive here for the C strings of the pool table.
struct PoolTable {
    std::vector<std::string> names;
    std::vector<mpool_reloc_info_t> rows;
};

PoolTable MakePoolTable(ByteSource& in)
{
    PoolTable table;
    std::size_t const count = in.Below(6);
    table.names.reserve(2 * count);
    for (std::size_t k = 0; k < count; ++k) {
        table.names.push_back(Name(in));
        table.names.push_back(Name(in));
        uint32_t const pick = in.Below(3);
        uint64_t const base = pick < 3 ? kBases[pick] : in.U32();
        bool const absolute = in.Bit();
        bool const per_inference = in.Bit();
        table.rows.push_back({nullptr, nullptr, base, absolute ? 1 : 0, per_inference ? 1 : 0});
    }
    for (std::size_t k = 0; k < count; ++k) {
        table.rows[k].name = table.names[2 * k].c_str();
        table.rows[k].base_symbol = table.names[2 * k + 1].c_str();
    }
    table.rows.push_back({nullptr, nullptr, 0u, in.Bit() ? 1 : 0, 0});
    return table;
}

// Register accesses inside the limits of the instructions, so that only names and tables can stop a run.
// Every operand is read into its own variable: the order of the reads is the input format.
void RecordAccess(ByteSource& in)
{
    uint32_t const ip = in.Below(31);
    uint32_t const kind = in.U8() % 4;
    uint32_t const reg = in.Below(kind == 1 ? 31 : 1023);
    if (kind == 0) {
        uint32_t const value = in.U32();
        ec_trace_reg_write(ip, reg, value);
    } else if (kind == 1) {
        uint32_t const lsb = in.Below(31);
        uint32_t const width = 1 + in.Below(7);
        uint32_t const value = in.U8();
        ec_trace_reg_writefield(ip, reg, lsb, width, value);
    } else if (kind == 2) {
        uint32_t const lsb = in.Below(31);
        uint32_t const width = 1 + in.Below(31 - lsb);
        uint32_t const value = in.U32();
        ec_trace_reg_poll(ip, reg, lsb, width, value);
    } else {
        uint32_t const pick = in.Below(3);
        uint32_t const base = pick < 3 ? kBases[pick] : in.U32();
        uint32_t const offset = in.U32();
        ec_trace_reg_write_reloc(ip, reg, base, offset);
    }
}

void Record(ByteSource& in, PoolTable const& table)
{
    Ecscribe::StartSession(kHeader, Name(in), table.rows.data());
    for (uint32_t blob = in.Below(3); blob > 0; --blob) {
        std::string const start_name = Name(in);
        std::string const end_name = in.Bit() ? start_name : Name(in);
        ec_trace_start_blob(start_name.c_str());
        for (uint32_t epoch = in.Below(2); epoch > 0; --epoch) {
            uint32_t const number = in.Below(1000);
            ec_trace_start_epoch(number);
            for (uint32_t access = in.Below(6); access > 0; --access) {
                RecordAccess(in);
            }
            ec_trace_end_epoch(number);
        }
        ec_trace_end_blob(end_name.c_str());
    }
    ec_trace_all_blobs_done();
}

std::string ReadText(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The word after `prefix` at the start of `line`, up to a character that cannot be in an identifier.
std::string WordAfter(std::string const& line, std::string const& prefix)
{
    std::size_t end = prefix.size();
    while (end < line.size() && line[end] != ' ' && line[end] != '(' && line[end] != '[' &&
           line[end] != ')') {
        ++end;
    }
    return line.substr(prefix.size(), end - prefix.size());
}

bool StartsWith(std::string const& text, std::string const& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Every name the header declares, defines or refers to as a base symbol is a C identifier, and the header
// holds printable text only.
void CheckHeader(std::string const& text)
{
    std::string const closing = "#ifdef __cplusplus\n}\n#endif\n\n";
    ZUNO_FUZZ_CHECK(text.size() > closing.size() &&
                    text.compare(text.size() - closing.size(), closing.size(), closing) == 0);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        for (char const c : line) {
            ZUNO_FUZZ_CHECK(c >= ' ' && c <= '~');
        }
        if (line[0] == '#') {
            ZUNO_FUZZ_CHECK(StartsWith(line, "#ifdef __cplusplus") || StartsWith(line, "#endif") ||
                            StartsWith(line, "#include ") || StartsWith(line, "#if !defined(ECBLOB_") ||
                            StartsWith(line, "#define "));
        }
        for (std::string const prefix : {"#define ", "static const uint64_t ", "static uint64_t ",
                                         "static const ECFileEntry *", "static ECAddr ", "bool "}) {
            if (StartsWith(line, prefix)) {
                ZUNO_FUZZ_CHECK(Ecscribe::IsCIdentifier(WordAfter(line, prefix)));
            }
        }
        std::size_t const base = line.find("((unsigned char *)");
        if (base != std::string::npos) {
            ZUNO_FUZZ_CHECK(Ecscribe::IsCIdentifier(WordAfter(line.substr(base), "((unsigned char *)")));
        }
    }
}

// Listings are named "debug_<identifier>_initial.s" and "debug_<identifier>.s"; nothing else is written.
void CheckListings(fs::path const& dir)
{
    for (auto const& entry : fs::directory_iterator(dir)) {
        std::string const name = entry.path().filename().string();
        if (name == kHeader) {
            continue;
        }
        ZUNO_FUZZ_CHECK(entry.is_regular_file() && StartsWith(name, "debug_") && name.size() > 8 &&
                        name.compare(name.size() - 2, 2, ".s") == 0);
        std::string blob = name.substr(6, name.size() - 8);
        if (blob.size() > 8 && blob.compare(blob.size() - 8, 8, "_initial") == 0) {
            blob.resize(blob.size() - 8);
        }
        ZUNO_FUZZ_CHECK(Ecscribe::IsCIdentifier(blob));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    static RunDirectory const dir;
    static bool const throwing = (Ecscribe::SetStopAction(Ecscribe::ThrowStop), true);
    (void)throwing;
    DirectoryRestorer const restorer;
    dir.Enter();

    ByteSource in(data, size);
    PoolTable const table = MakePoolTable(in);
    try {
        Record(in, table);
    } catch (Ecscribe::RecordingStopped const&) {
        // A stopped run leaves the earlier header as it was, and no temporary file.
        ZUNO_FUZZ_CHECK(ReadText(kHeader) == kEarlierHeader);
        CheckListings(dir.Path());
        return 0;
    }
    CheckHeader(ReadText(kHeader));
    CheckListings(dir.Path());
    return 0;
}
