// Fatal reports of the field checks, with the quoted expression formatted from the field.
#include "field_checks.h"

#include <fmt/format.h>

#include "fatal_report.h"

namespace EpochController::FieldChecks {

void ReportMask(char const* name, WordField field)
{
    FatalError::Print(fmt::format("({0} & {1:#x}) != {0}", name, field.Max()), __FILE__, __LINE__, true);
}

void ReportLimit(char const* name, WordField field)
{
    FatalError::Print(fmt::format("{} >= (1 << {})", name, field.width), __FILE__, __LINE__, true);
}

void ReportAbove(char const* name, WordField field)
{
    FatalError::Print(fmt::format("{} > (1 << {})", name, field.width), __FILE__, __LINE__, true);
}

// The mask has two digits, as the check has always been written.
void ReportWidthLessOne(WordField field)
{
    FatalError::Print(fmt::format("((width - 1) & {:#04x}) != (width - 1)", field.Max()), __FILE__, __LINE__,
                      true);
}

void Report(char const* expression)
{
    FatalError::Print(expression, __FILE__, __LINE__, true);
}

}  // namespace EpochController::FieldChecks
