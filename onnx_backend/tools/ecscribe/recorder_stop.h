// How the recorder stops the trace program: precondition reports, header file errors and escaped input
// errors, and what ends the run after the report.
#pragma once

#include <string>

#include "error_core.h"

namespace Ecscribe {

// How a stop ends the process by default.
enum class StopKind {
    kAbort,      // broken precondition or escaped error: abnormal termination
    kFail,       // the header cannot be written: exit with a failure status
    kUserError,  // the trace source asked for what cannot be recorded: exit with a failure status
};

// One stop of the recorder.
struct StopReport {
    StopKind kind;
    std::string function;  // entry point that stopped; empty for header file errors
    std::string message;   // the cause, without location
    std::string text;      // every line of the report, each ending with a line feed
};

// Ends the run after a stop. The default writes the report's text on standard error and ends the
// process; tests and fuzz drivers install ThrowStop to stay in the process.
using StopAction = void (*)(StopReport const& report);

// Installs `action` (null restores the default) and returns the previous one.
StopAction SetStopAction(StopAction action);

// Thrown by ThrowStop. Not a std::exception, so that no entry point takes it for an error to report.
struct RecordingStopped {
    StopReport report;
};

// A stop action that throws RecordingStopped instead of ending the process.
[[noreturn]] void ThrowStop(StopReport const& report);

// Reports "<file>:<line>: <function>: <message>" on one line, then aborts.
[[noreturn]] void StopRecording(char const* function, char const* file, unsigned line,
                                std::string const& message);

// Reports a stop caused by the trace source: "<where>: <function>: <message>" on one line, where
// <function> is the driver or recorder function the trace source called (`entry_point` when the stack
// does not tell) and <where> the file and line of that call, else the calling function, else the
// program's name; then exits with status 1. The stack is looked up only when the stop ends the process.
[[noreturn]] void StopOnUserError(char const* entry_point, std::string const& message);

// Reports "Error: <message>", then exits with a failure status: the blob header is incomplete, so the
// run must not look successful.
[[noreturn]] void StopOnHeaderError(std::string const& message);

// Reports the rendered text of an input error that reached the recorder's C boundary, then aborts.
[[noreturn]] void StopOnInputError(BaseError const& error);

// Runs one recorder entry point. Exceptions cannot cross into the C driver, so an error that
// escapes is reported here and ends the process abnormally.
template <class Body>
void RunEntryPoint(char const* function, Body&& body)
{
    try {
        body();
    } catch (BaseError const& error) {
        StopOnInputError(error);
    } catch (std::exception const& error) {
        StopRecording(function, __FILE__, __LINE__, error.what());
    }
}

}  // namespace Ecscribe

// Stops with a standard assertion report when `condition` does not hold. Unlike assert it stays
// active in release builds: a violated recorder precondition would otherwise corrupt the header.
#define ECSCRIBE_REQUIRE(condition, function)                                                              \
    do {                                                                                                   \
        if (!(condition)) {                                                                                \
            ::Ecscribe::StopRecording(function, __FILE__, __LINE__, "Assertion `" #condition "' failed."); \
        }                                                                                                  \
    } while (0)
