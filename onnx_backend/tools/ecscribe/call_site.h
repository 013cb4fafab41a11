// The call in the trace source that led to a recorder stop: found on the stack of the running program,
// so that a report can point at the user's code instead of the recorder's.
#pragma once

#include <string>

namespace Ecscribe {

struct CallSite {
    std::string function;  // the driver or recorder function the trace source called; empty when unknown
    std::string caller;    // the trace source's function that called it; empty when unknown
    std::string location;  // "<file>:<line>" of that call; empty without debug information
};

// Walks the stack of the calling thread: `function` is the outermost frame of a driver (`LL_*`) or
// recorder (`ec_trace_*`) function, `caller` and `location` are those of the frame that called it.
// Frames are named by addr2line from the program's symbols and debug information; without addr2line
// the result is empty.
CallSite FindCallSite();

}  // namespace Ecscribe
