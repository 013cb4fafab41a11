// The ec_trace_* entry points: each call appends the instructions of one recorded access to the blob's
// program.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "blob_finishing.h"
#include "blob_header.h"
#include "ecforge.h"
#include "ecscribe.h"
#include "header_file.h"
#include "pool_table.h"
#include "pool_table_check.h"
#include "recorder_internal.h"
#include "recorder_names.h"
#include "recorder_state.h"
#include "recorder_stop.h"

namespace Ecscribe {

EpochController::Program tracer;
EpochController::AtomicOutput os;
std::string NetworkName;
std::vector<blob_info> blobs_info;
mpool_reloc_info_t const* Pools = mpool_reloc_info;
RecordingPosition Position;

namespace {

// Instruction operands are taken modulo the width of the constructor parameters; the constructors
// then refuse what the EC word cannot hold.
uint8_t Byte(uint32_t value)
{
    return static_cast<uint8_t>(value);
}

uint16_t HalfWord(uint32_t value)
{
    return static_cast<uint16_t>(value);
}

// Each recorded instruction is built in place in the program's own storage, which the program
// keeps from one blob to the next: no temporary is built and copied, and the heap is not asked for
// each of the million instructions of a large network.
template <class Instr, class... Args>
void Append(Args&&... args)
{
    tracer.Emplace<Instr>(std::forward<Args>(args)...);
}

// A full-register write of `value`, relative to the pool `reloc_id` unless it is null. A plain
// value is built without a symbol text to copy: nearly every recorded access is one.
void AppendWrite(uint32_t ip_id, uint32_t reg_id, uint32_t value, char const* reloc_id)
{
    Append<EpochController::InstrWrite>(Byte(ip_id), HalfWord(reg_id), EpochController::LsbMsb(0, 31),
                                        reloc_id != nullptr ? EpochController::RelocValue(value, reloc_id)
                                                            : EpochController::RelocValue(value));
}

// " (blob '<name>', epoch <n>)": what was being recorded, for the report of a stop.
std::string PositionText()
{
    std::string const blob = Position.blob ? "blob " + Quoted(*Position.blob) : "no blob open";
    std::string const epoch = Position.epoch ? "epoch " + std::to_string(*Position.epoch) : "no epoch open";
    return " (" + blob + ", " + epoch + ")";
}

// Stops when `name` cannot name a blob's arrays and listings: not a C identifier, or already used.
void RequireNewBlobName(char const* function, std::string const& name)
{
    RequireIdentifier(function, "blob name", name);
    for (blob_info const& info : blobs_info) {
        if (info.blob_name == name) {
            StopOnUserError(function, "the blob name " + Quoted(name) + " is used twice");
        }
    }
}

}  // namespace

void StartSession(std::string const& header_file_name, std::string const& network_name,
                  mpool_reloc_info_t const* pools)
{
    tracer.Clear();
    blobs_info.clear();
    Position = RecordingPosition();
    AbandonUnfinishedHeader();
    NetworkName = network_name;
    Pools = pools;
    // Everything the header will name is checked before the header is created.
    RequireIdentifier("ec_trace_init", "network name", network_name);
    CheckPoolTable(pools, "ec_trace_init");
    WarnShadowedPools(pools);
    OpenHeader(header_file_name);
    initialize_ec_zuno_base();
    WriteHeaderPrologue(os.Stream(), header_file_name);
    CheckHeaderStream();
}

void RecordRelocWrite(mpool_reloc_info_t const* pools, uint32_t ip_id, uint32_t reg_id, uint32_t base,
                      uint32_t offset)
{
    mpool_reloc_info_t const* pool = FindPoolByBase(pools, base);
    if (pool->is_absolute != 0) {
        AppendWrite(ip_id, reg_id, base + offset, nullptr);
        return;
    }
    if (pool->name == nullptr) {
        char address[16];
        std::snprintf(address, sizeof address, "0x%08x", static_cast<unsigned>(base));
        StopOnUserError("ec_trace_reg_write_reloc",
                        std::string("no memory pool of mpool_reloc_info has the base address ") + address +
                            PositionText());
    }
    AppendWrite(ip_id, reg_id, offset, pool->name);
}

}  // namespace Ecscribe

using namespace Ecscribe;

extern "C" void ec_trace_init(char const* header_file_name, char const* network_name)
{
    RunEntryPoint("ec_trace_init", [&] {
        ECSCRIBE_REQUIRE(header_file_name != NULL, "ec_trace_init");
        ECSCRIBE_REQUIRE(network_name != NULL, "ec_trace_init");
        StartSession(header_file_name, network_name, mpool_reloc_info);
    });
}

extern "C" void ec_trace_start_blob(char const* blob_name)
{
    RunEntryPoint("ec_trace_start_blob", [&] {
        ECSCRIBE_REQUIRE(blob_name != NULL, "ec_trace_start_blob");
        ECSCRIBE_REQUIRE(tracer.GetSize() == 0, "ec_trace_start_blob");
        RequireNewBlobName("ec_trace_start_blob", blob_name);
        ec_trace_comment(std::string("Start Blob '") + blob_name + "'");
        Position = RecordingPosition{blob_name, std::nullopt};
    });
}

extern "C" void ec_trace_start_epoch(uint32_t epoch)
{
    RunEntryPoint("ec_trace_start_epoch", [&] {
        ec_trace_comment("Start Epoch " + std::to_string(epoch));
        Append<EpochController::InstrLabel>(epoch);
        Position.epoch = epoch;
    });
}

extern "C" void ec_trace_end_epoch(uint32_t epoch)
{
    RunEntryPoint("ec_trace_end_epoch", [&] {
        ec_trace_comment("End Epoch " + std::to_string(epoch));
        Position.epoch.reset();
    });
}

extern "C" void ec_trace_reg_write(uint32_t ip_id, uint32_t reg_id, uint32_t value)
{
    RunEntryPoint("ec_trace_reg_write", [&] { AppendWrite(ip_id, reg_id, value, nullptr); });
}

extern "C" void ec_trace_reg_write_reloc(uint32_t ip_id, uint32_t reg_id, uint32_t base, uint32_t offset)
{
    RunEntryPoint("ec_trace_reg_write_reloc", [&] { RecordRelocWrite(Pools, ip_id, reg_id, base, offset); });
}

extern "C" void ec_trace_reg_writefield(uint32_t ip_id, uint32_t reg_id, uint32_t lsb, uint32_t width,
                                        uint32_t value)
{
    RunEntryPoint("ec_trace_reg_writefield", [&] {
        Append<EpochController::InstrWriteField>(Byte(ip_id), Byte(reg_id), Byte(lsb), Byte(width),
                                                 Byte(value));
    });
}

extern "C" void ec_trace_reg_poll(uint32_t ip_id, uint32_t reg_id, uint32_t lsb, uint32_t width,
                                  uint32_t value)
{
    RunEntryPoint("ec_trace_reg_poll", [&] {
        // Every recorded poll re-reads the register every 100 cycles.
        constexpr uint32_t kPollIntervalCycles = 100;
        Append<EpochController::InstrPoll>(Byte(ip_id), HalfWord(reg_id),
                                           EpochController::LsbMsb(Byte(lsb), Byte(lsb + width - 1)),
                                           EpochController::RelocValue(value), kPollIntervalCycles);
    });
}

extern "C" void ec_trace_comment(char const* text)
{
    RunEntryPoint("ec_trace_comment", [&] {
        ECSCRIBE_REQUIRE(text != NULL, "ec_trace_comment");
        ec_trace_comment(std::string(text));
    });
}

void ec_trace_comment(std::string const& text)
{
    Append<EpochController::InstrDebugInfo>(text);
}

extern "C" void ec_trace_unsupported(void)
{
    StopOnUserError("ec_trace_unsupported",
                    "the calling driver operation has no Epoch Controller form and cannot be recorded");
}

extern "C" void ec_trace_end_blob(char const* blob_name)
{
    RunEntryPoint("ec_trace_end_blob", [&] {
        ECSCRIBE_REQUIRE(blob_name != NULL, "ec_trace_end_blob");
        std::string const name(blob_name);
        RequireNewBlobName("ec_trace_end_blob", name);
        Append<EpochController::InstrIRQ>(0);
        ec_trace_comment("End Blob '" + name + "'");
        FinishBlob(name, Pools);
        Position = RecordingPosition();
    });
}

extern "C" void ec_trace_all_blobs_done(void)
{
    RunEntryPoint("ec_trace_all_blobs_done", [&] {
        CheckHeaderStream();
        WriteInitFunctions(os.Stream(), NetworkName, blobs_info);
        WriteHeaderClosing(os.Stream());
        CheckHeaderStream();
        CommitHeader();
    });
}
