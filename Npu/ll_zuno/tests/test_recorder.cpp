// Test recorder: keeps each recorded access as the EC assembly line of the instruction the recorder would
// append, printed by ecforge.
#include "test_recorder.h"

#include <cstdio>
#include <cstdlib>

#include "ecforge.h"
#include "ll_zuno_binding.h"
#include "strkit.h"

namespace {

// The vector is a function-local static, so it exists before the first recording call from any
// test, and every entry point below appends to this one list until Reset clears it.
std::vector<std::string>& RecordedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Rows that relocatable writes are looked up in; it stays null until SetPoolTable, and Reset puts
// it back to null so one test's table never reaches the next.
const mpool_reloc_info_t* pool_table = nullptr;

// Every recorded poll re-reads the register every 100 cycles, as in the recorder.
constexpr uint32_t kPollIntervalCycles = 100;

// Lowercase hex with a 0x prefix, e.g. 0x34080000 gives "0x34080000"; 16 characters hold the
// prefix, eight digits and the terminator.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

// Operands are cut to the width of the instruction constructors' parameters, as the recorder does.
uint8_t Byte(uint32_t value)
{
    return static_cast<uint8_t>(value);
}

uint16_t HalfWord(uint32_t value)
{
    // Keeps the low 16 bits, e.g. 0x12345 becomes 0x2345.
    return static_cast<uint16_t>(value);
}

// Keeps each line of the instruction's assembly text.
void Record(const EpochController::InstrBase& instr)
{
    // One instruction's text may span several lines; splitting keeps one entry per line, and Text
    // rejoins them with line feeds.
    for (const std::string& line : StringUtils::GetLines(instr.ToAsm())) {
        RecordedLines().push_back(line);
    }
}

void RecordWrite(uint32_t ip_id, uint32_t reg_id, uint32_t value, const std::string& reloc_id)
{
    // The field always spans bits 0 to 31. An empty reloc_id records a plain value, while a pool
    // name records an offset in that pool, which the driver tests expect as e.g. AXISRAM1(0x100).
    Record(EpochController::InstrWrite(Byte(ip_id), HalfWord(reg_id), new EpochController::LsbMsb(0, 31),
                                       new EpochController::RelocValue(value, reloc_id)));
}

[[noreturn]] void Stop(const std::string& message)
{
    // stdout is flushed first so output already printed comes before the message. abort then ends
    // the process, and the death tests match the message on stderr.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace

namespace TestRecorder {

void Reset()
{
    RecordedLines().clear();
    pool_table = nullptr;
}

std::string Text()
{
    std::string text;
    for (const std::string& line : RecordedLines()) {
        // Every line ends with a line feed, so an empty recording gives "" and the result compares
        // directly with Asm.
        text += line + "\n";
    }
    return text;
}

std::vector<std::string> Lines()
{
    // Returns a copy, so later recording does not change a list already taken.
    return RecordedLines();
}

std::string Asm(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

void SetPoolTable(const mpool_reloc_info_t* rows)
{
    pool_table = rows;
}

std::string Literal(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        // Each regex metacharacter gets a backslash, e.g. "a.b" becomes "a\.b", so the pattern
        // matches the text literally.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

std::string AssertionReport(const std::string& cond)
{
    // For cond "port < 2" the pattern matches "Assertion `port < 2' failed." anywhere in the death
    // message, whatever file and line come before it.
    return Literal("Assertion `" + cond + "' failed.");
}

}  // namespace TestRecorder

void RecorderTest::SetUp()
{
    initialize_ec_zuno_base();
    // Reset runs after the register space is set up, so each test starts with no lines and no pool
    // table.
    TestRecorder::Reset();
}

extern "C" {

void ec_trace_reg_write(uint32_t ip_id, uint32_t reg_id, uint32_t value)
{
    RecordWrite(ip_id, reg_id, value, "");
}

void ec_trace_reg_write_reloc(uint32_t ip_id, uint32_t reg_id, uint32_t base, uint32_t offset)
{
    // A lone terminator row used when no table is set: the search stops at once, is_absolute is 0
    // and the name is null, so the write stops as an unknown pool.
    static const mpool_reloc_info_t no_pools[] = {{nullptr, nullptr, 0, 0, 0}};
    const mpool_reloc_info_t* row = pool_table != nullptr ? pool_table : no_pools;
    // Linear search for the row whose base equals the written base, e.g. 0x34080000 in the streng
    // tests finds AXISRAM1, ending at the null-name row.
    while (row->name != nullptr && row->base_addr != static_cast<uint64_t>(base)) {
        ++row;
    }
    // Absolute pools print the full address, e.g. base 0x90000000 plus offset 0x40 gives
    // 0x90000040.
    if (row->is_absolute != 0) {
        RecordWrite(ip_id, reg_id, base + offset, "");
        return;
    }
    if (row->name == nullptr) {
        Stop("ec_trace_reg_write_reloc: no memory pool at " + Hex(base));
    }
    // Relocatable pools keep only the offset, tagged with the pool name.
    RecordWrite(ip_id, reg_id, offset, row->name);
}

void ec_trace_reg_writefield(uint32_t ip_id, uint32_t reg_id, uint32_t lsb, uint32_t width, uint32_t value)
{
    // Every operand is cut to a byte, including reg_id and value, e.g. "writefield 0 4 [3] 0x1".
    Record(EpochController::InstrWriteField(Byte(ip_id), Byte(reg_id), Byte(lsb), Byte(width), Byte(value)));
}

void ec_trace_reg_poll(uint32_t ip_id, uint32_t reg_id, uint32_t lsb, uint32_t width, uint32_t value)
{
    // The polled field runs from lsb to lsb+width-1, e.g. lsb 30 and width 1 give [30], re-read
    // every kPollIntervalCycles.
    Record(EpochController::InstrPoll(Byte(ip_id), HalfWord(reg_id),
                                      new EpochController::LsbMsb(Byte(lsb), Byte(lsb + width - 1)),
                                      new EpochController::RelocValue(value), kPollIntervalCycles));
}

void ec_trace_comment(const char* text)
{
    Record(EpochController::InstrDebugInfo(text));
}

void ec_trace_unsupported(void)
{
    // Driver operations with no recordable form end the process; the streng death test matches
    // this message.
    Stop("ec_trace_unsupported: the driver operation cannot be recorded");
}

}  // extern "C"
