// The names of a blob header (ec_blob_names.h) as the host tools build and take them apart.
#pragma once

#include <string>
#include <string_view>

#include "ec_blob_names.h"

namespace EpochController::BlobHeaderNames {

inline constexpr std::string_view kImageSuffix = EC_BLOB_IMAGE_SUFFIX;
inline constexpr std::string_view kRelocTablePtrSuffix = EC_BLOB_RELOC_TABLE_PTR_SUFFIX;
inline constexpr std::string_view kPrevBasesSuffix = EC_BLOB_PREV_BASES_SUFFIX;
inline constexpr std::string_view kRelocIdxSuffix = EC_BLOB_RELOC_IDX_SUFFIX;
inline constexpr std::string_view kBaseSymbolSuffix = EC_BLOB_BASE_SYMBOL_SUFFIX;
inline constexpr std::string_view kConstSection = EC_BLOB_CONST_SECTION_MACRO;
inline constexpr std::string_view kRuntimeSection = EC_BLOB_RUNTIME_SECTION_MACRO;
inline constexpr std::string_view kNetworkInitPrefix = EC_BLOB_NETWORK_INIT_PREFIX;
inline constexpr std::string_view kInferenceInitPrefix = EC_BLOB_INFERENCE_INIT_PREFIX;

// The constant image of relocatable blob `blob`.
inline std::string ImageName(std::string_view blob)
{
    return std::string(blob).append(kImageSuffix);
}

inline std::string RelocTablePtrName(std::string_view blob)
{
    return std::string(blob).append(kRelocTablePtrSuffix);
}

inline std::string PrevBasesName(std::string_view blob)
{
    return std::string(blob).append(kPrevBasesSuffix);
}

// The macro holding the index of relocation `symbol` of `blob`.
inline std::string RelocIdxName(std::string_view blob, std::string_view symbol)
{
    return std::string(blob).append("_").append(symbol).append(kRelocIdxSuffix);
}

// The macro holding the base address of relocation `symbol` of `blob`.
inline std::string BaseSymbolName(std::string_view blob, std::string_view symbol)
{
    return std::string(blob).append("_").append(symbol).append(kBaseSymbolSuffix);
}

}  // namespace EpochController::BlobHeaderNames
