// What the listing round trips of the fuzz targets expect: a program lists as text that reads back,
// except a field write whose range runs past bit 31, which the words hold but no text names.
#pragma once

#include "instructions.h"
#include "program.h"

namespace ZunoFuzz {

inline bool HasFieldWritePastBit31(EpochController::Program const& program)
{
    for (auto const& instr : program.GetInstructions()) {
        if (auto const* field = dynamic_cast<EpochController::InstrWriteField const*>(instr.get())) {
            if (field->GetLsb() + field->GetWidth() - 1 > 31) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace ZunoFuzz
