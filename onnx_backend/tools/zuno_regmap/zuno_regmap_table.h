// The register map table that gen_zuno_headers.py generates from ZUNO.svd at build time.
#pragma once

#include <cstddef>

#include "zuno_regmap.h"

namespace ZunoRegmap {

extern const Unit kUnits[];
extern const std::size_t kUnitCount;
extern const unsigned kPageSize;
extern const unsigned kPageCount;

}  // namespace ZunoRegmap
