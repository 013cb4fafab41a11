// The JSON documents of the ecforge tool (run --json, diff --json, blobs --json, size --json); their shape is
// part of the tool's interface and documented in the README.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "blob_header_reader.h"
#include "input.h"
#include "interpreter.h"
#include "program_sizes.h"
#include "semantic_diff.h"

namespace EcforgeCli {

using Json = nlohmann::ordered_json;

// Writes {"program", "stopped", "events": [...], "final_registers": [...]} indented as dump(2) does,
// in pieces through `write`: a run has one event per instruction, too many for one document tree.
void WriteRunJson(EpochController::RunResult const& result, Input const& input,
                  std::function<void(std::string const&)> const& write);

// {"a", "b", "equivalent", "difference_count", "differences": [...]}; `shown` are the differences
// listed, `count` all of them.
Json DiffJson(Input const& a, Input const& b, std::vector<EpochController::SemanticDifference> const& shown,
              std::size_t count);

// {"file", "blobs": [...]}
Json BlobsJson(EpochController::BlobHeader const& header, std::string const& file);

// {"blobs": [...], "total": {...}}
Json SizeJson(std::vector<ProgramSize> const& sizes);

// The naming contract of blob headers (ec_blob_names.h) as text: {"image_suffix", ..., "header_end"}, for
// the scripts that read headers.
std::string BlobHeaderNamesJson();

}  // namespace EcforgeCli
