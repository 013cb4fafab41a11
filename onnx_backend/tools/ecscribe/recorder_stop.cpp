// Process stops of the recorder: one clear report on standard error, the unfinished header removed, then
// the end of the run.
#include "recorder_stop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "call_site.h"
#include "header_file.h"

namespace Ecscribe {
namespace {

[[noreturn]] void EndProcess(StopReport const& report)
{
    std::fputs(report.text.c_str(), stderr);
    std::fflush(stderr);
    if (report.kind == StopKind::kAbort) {
        std::abort();
    }
    std::exit(EXIT_FAILURE);
}

StopAction stop_action = EndProcess;

[[noreturn]] void Stop(StopKind kind, std::string function, std::string message, std::string text)
{
    // The report comes first; the note on the header it leaves unwritten follows it.
    text += AbandonUnfinishedHeader();
    StopReport const report{kind, std::move(function), std::move(message), std::move(text)};
    stop_action(report);
    // An action that returns cannot keep the run going.
    EndProcess(report);
}

}  // namespace

StopAction SetStopAction(StopAction action)
{
    StopAction const previous = stop_action;
    stop_action = action != nullptr ? action : EndProcess;
    return previous;
}

void ThrowStop(StopReport const& report)
{
    throw RecordingStopped{report};
}

void StopRecording(char const* function, char const* file, unsigned line, std::string const& message)
{
    Stop(StopKind::kAbort, function, message,
         std::string(file) + ":" + std::to_string(line) + ": " + function + ": " + message + "\n");
}

void StopOnUserError(char const* entry_point, std::string const& message)
{
    // Walking the stack runs addr2line: only for a stop that ends the process, not for every stop a
    // test or fuzz driver provokes.
    CallSite const site = stop_action == EndProcess ? FindCallSite() : CallSite();
    std::string const function = site.function.empty() ? entry_point : site.function;
    std::string where = site.location;
    if (where.empty() && !site.caller.empty()) {
        where = "in " + site.caller;
    }
    if (where.empty()) {
        where = program_invocation_short_name;
    }
    Stop(StopKind::kUserError, entry_point, message, where + ": " + function + ": " + message + "\n");
}

void StopOnHeaderError(std::string const& message)
{
    Stop(StopKind::kFail, "", message, "Error: " + message + "\n");
}

void StopOnInputError(BaseError const& error)
{
    std::string const text = error.ToString();
    Stop(StopKind::kAbort, "", error.GetMsgs().empty() ? text : error.GetMsgs().front(), text + "\n");
}

}  // namespace Ecscribe
