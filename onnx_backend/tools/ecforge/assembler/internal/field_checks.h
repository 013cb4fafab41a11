// Contract checks of values against the word fields that hold them. The fatal report quotes the check
// as a C expression made from the field, so that a field's width is written in one place only.
#pragma once

#include <cstdint>

#include "instruction_set.h"

namespace EpochController::FieldChecks {

// Report "(<name> & <largest value>) != <name>".
[[noreturn]] void ReportMask(char const* name, WordField field);
// Report "<name> >= (1 << <width>)".
[[noreturn]] void ReportLimit(char const* name, WordField field);
// Report "<name> > (1 << <width>)".
[[noreturn]] void ReportAbove(char const* name, WordField field);
// Report "((width - 1) & <largest value>) != (width - 1)": a width stored less one.
[[noreturn]] void ReportWidthLessOne(WordField field);
// Report `expression` as given.
[[noreturn]] void Report(char const* expression);

// An encoder's check: `value` must keep all its bits within the field.
inline void Mask(char const* name, uint64_t value, WordField field)
{
    if (value > field.Max()) {
        ReportMask(name, field);
    }
}

// A constructor's check: `value` must lie below 2^width.
inline void Limit(char const* name, uint64_t value, WordField field)
{
    if (value >= field.Limit()) {
        ReportLimit(name, field);
    }
}

// A constructor's check of a count stored less one: `value` may reach 2^width.
inline void AtMostLimit(char const* name, uint64_t value, WordField field)
{
    if (value > field.Limit()) {
        ReportAbove(name, field);
    }
}

}  // namespace EpochController::FieldChecks
