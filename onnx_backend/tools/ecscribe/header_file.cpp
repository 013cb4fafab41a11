// The blob header file. Any end of the run other than the header's completion removes its temporary
// file: the recorder's own stops, an abort from elsewhere (an assembler fatal report, a driver
// assertion), a termination signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT) and a normal exit before
// ec_trace_all_blobs_done.
#include "header_file.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error_core.h"
#include "recorder_state.h"
#include "recorder_stop.h"

namespace Ecscribe {
namespace {

// What the signal handlers need, in plain buffers: a signal handler may only make async-signal-safe calls.
char pending_temp_path[4096];
char pending_note[8192];
std::size_t pending_note_size = 0;
volatile std::sig_atomic_t cleanup_armed = 0;
struct sigaction previous_abort_action;

std::string Note()
{
    return "Error: The blob header '" + os.Target() + "' was not written\n";
}

// The signals that end a process by default and that a user or a job control sends.
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void RemovePendingHeader()
{
    if (cleanup_armed != 0) {
        cleanup_armed = 0;
        ::unlink(pending_temp_path);
        ssize_t const written = ::write(STDERR_FILENO, pending_note, pending_note_size);
        (void)written;
    }
}

extern "C" void RemoveHeaderOnTermination(int signal)
{
    RemovePendingHeader();
    // Blocked while this handler runs, the signal then ends the process with its default action, so
    // that the parent sees the run killed by it.
    struct sigaction default_action;
    std::memset(&default_action, 0, sizeof default_action);
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal, &default_action, nullptr);
    ::raise(signal);
}

extern "C" void RemoveHeaderOnAbort(int signal, siginfo_t* info, void* context)
{
    RemovePendingHeader();
    // Hand the signal on to whoever handled it before, so that crash reporters still see it.
    if ((previous_abort_action.sa_flags & SA_SIGINFO) != 0) {
        previous_abort_action.sa_sigaction(signal, info, context);
    } else if (previous_abort_action.sa_handler != SIG_DFL && previous_abort_action.sa_handler != SIG_IGN) {
        previous_abort_action.sa_handler(signal);
    } else {
        // Blocked while this handler runs, the signal ends the process with its default action on return.
        ::sigaction(SIGABRT, &previous_abort_action, nullptr);
        ::raise(SIGABRT);
    }
}

void NoteUnfinishedHeaderAtExit()
{
    std::fputs(AbandonUnfinishedHeader().c_str(), stderr);
}

void InstallHandlersOnce()
{
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = RemoveHeaderOnAbort;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, &previous_abort_action);
    // Only signals left at their default action: an ignored one (nohup) stays ignored, and a handler
    // of the trace program stays in charge.
    for (int const signal : kTerminationSignals) {
        struct sigaction current;
        if (::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_DFL) {
            struct sigaction termination;
            std::memset(&termination, 0, sizeof termination);
            termination.sa_handler = RemoveHeaderOnTermination;
            sigemptyset(&termination.sa_mask);
            ::sigaction(signal, &termination, nullptr);
        }
    }
    std::atexit(NoteUnfinishedHeaderAtExit);
}

void ArmSignalCleanup()
{
    cleanup_armed = 0;
    std::string const note = Note();
    if (os.TempPath().size() >= sizeof pending_temp_path || note.size() > sizeof pending_note) {
        return;  // too long for the buffers: only the recorder's own stops remove this one
    }
    std::memcpy(pending_temp_path, os.TempPath().c_str(), os.TempPath().size() + 1);
    std::memcpy(pending_note, note.data(), note.size());
    pending_note_size = note.size();
    // The buffers are complete before a handler can see them armed.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    cleanup_armed = 1;
}

}  // namespace

void OpenHeader(std::string const& target)
{
    cleanup_armed = 0;
    os.Abandon();
    InstallHandlersOnce();
    try {
        os.Open(target);
    } catch (BaseError const& error) {
        StopOnHeaderError(error.GetMsgs().front());
    }
    if (os.IsTemporary()) {
        ArmSignalCleanup();
    }
}

void CommitHeader()
{
    cleanup_armed = 0;
    try {
        os.Commit();
    } catch (BaseError const& error) {
        StopOnHeaderError(error.GetMsgs().front());
    }
}

std::string AbandonUnfinishedHeader()
{
    cleanup_armed = 0;
    bool const unfinished = os.IsTemporary();
    os.Abandon();
    return unfinished ? Note() : std::string();
}

void CheckHeaderStream()
{
    if (!os.IsOpen()) {
        StopOnHeaderError(os.Target().empty()
                              ? "The blob header is not open: ec_trace_init has not been called"
                              : "The blob header '" + os.Target() +
                                    "' is closed: ec_trace_all_blobs_done "
                                    "has written its end");
    }
    if (!os.Stream()) {
        StopOnHeaderError("Cannot write to file '" + os.Target() + "'");
    }
}

}  // namespace Ecscribe
