// Process-wide state of the recorder: the blob being recorded, the blob header stream and the finished blobs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "ecforge.h"
#include "ecscribe.h"

namespace Ecscribe {

// What the header's init functions need to know about one finished blob.
struct blob_info {
    explicit blob_info(std::string name) : blob_name(std::move(name)) {}
    blob_info(std::string name, uint32_t size, std::vector<std::string> inference,
              std::vector<std::string> network)
        : blob_name(std::move(name)), runtime_size(size), inference_relocs(std::move(inference)),
          network_relocs(std::move(network))
    {
    }

    std::string blob_name;
    uint32_t runtime_size = 0;                  // 64-bit elements of the runtime copy; 0 without relocations
    std::vector<std::string> inference_relocs;  // re-applied before every inference, in pool table order
    std::vector<std::string> network_relocs;    // applied once at network init, in pool table order
};

// Where the recording is, for the reports of a stop.
struct RecordingPosition {
    std::optional<std::string> blob;  // between ec_trace_start_blob and ec_trace_end_blob
    std::optional<uint32_t> epoch;    // between ec_trace_start_epoch and ec_trace_end_epoch
};

// Defined in this order so that they are destroyed in the reverse order at process exit.
extern EpochController::Program tracer;    // program of the blob being recorded; empty between blobs
extern EpochController::AtomicOutput os;   // the blob header, renamed over its target when complete
extern std::string NetworkName;            // names the two init functions
extern std::vector<blob_info> blobs_info;  // one entry per finished blob, in the order blobs ended
extern mpool_reloc_info_t const* Pools;    // the memory-pool table of the session
extern RecordingPosition Position;         // blob and epoch being recorded

}  // namespace Ecscribe
