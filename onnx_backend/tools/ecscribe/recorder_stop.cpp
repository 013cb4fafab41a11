// Process stops of the recorder: one clear report on standard error, the unfinished header removed, then
// the end of the run.
#include "recorder_stop.h"

#include <cstdio>
#include <cstdlib>

#include "header_file.h"

namespace ecscribe {
namespace {

[[noreturn]] void EndProcess(StopReport const& report)
{
    std::fputs(report.text.c_str(), stderr);
    std::fflush(stderr);
    if (report.kind == StopKind::kFail) {
        std::exit(EXIT_FAILURE);
    }
    std::abort();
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

void StopOnHeaderError(std::string const& message)
{
    Stop(StopKind::kFail, "", message, "Error: " + message + "\n");
}

void StopOnInputError(BaseError const& error)
{
    std::string const text = error.ToString();
    Stop(StopKind::kAbort, "", error.GetMsgs().empty() ? text : error.GetMsgs().front(), text + "\n");
}

}  // namespace ecscribe
