// The exit statuses and the example of every ecforge subcommand, written once for the help, the man
// page, the completion and the README.
#include "command_docs.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "exit_status.h"

namespace EcforgeCli {

// A function-local static, built on the first call and then shared. An empty verdict list means
// the subcommand has no verdict statuses of its own, so ExitStatusesOf gives it a plain success.
std::vector<CommandDoc> const& CommandDocs()
{
    static std::vector<CommandDoc> const docs{
        {"asm",
         {},
         "ecforge asm prog.s -o prog.bin --optimize",
         "assemble, folding register writes into bursts"},
        {"disasm",
         {},
         "ecforge disasm face_detection_ecblobs.h --blob _ec_blob_3 -o blob3.s",
         "list one blob of a blob header as assembly"},
        {"dump", {}, "ecforge dump prog.bin --headers", "print the file header and the sections"},
        {"convert", {}, "ecforge convert prog.bin -o prog.c", "write a raw binary as a C array"},
        {"run",
         {},
         "ecforge run prog.bin --base pool_a=0x34000000 --trace",
         "run with a base for pool_a and print every event"},
        {"diff",
         {{kExitSuccess, "the programs are equivalent"}, {1, "the programs differ"}},
         "ecforge diff debug__ec_blob_3_initial.s debug__ec_blob_3.s --regs",
         "tell whether optimising changed the effect of a blob"},
        {"blobs", {}, "ecforge blobs face_detection_ecblobs.h", "list the programs of a blob header"},
        {"size",
         {{kExitSuccess, "success: within the budgets given"},
          {1, "a budget (--flash-budget, --ram-budget) is exceeded"}},
         "ecforge size face_detection_ecblobs.h --html sizes.html",
         "show flash and RAM per blob, and write the charts"},
        {"annotate",
         {},
         "ecforge annotate face_detection_ecblobs.h --blob _ec_blob_3",
         "list a blob with the registers each instruction touches"},
        {"check",
         {{kExitSuccess, "no errors (warnings may be printed)"}, {1, "errors were found"}},
         "ecforge check face_detection_ecblobs.h --allow-window 0x34000000:0x400000",
         "check every blob of a header, allowing one memory window"},
    };
    return docs;
}

// A linear search by name. A name missing from the table throws, so every subcommand whose help
// uses these documents must be listed.
CommandDoc const& CommandDocOf(std::string const& name)
{
    for (CommandDoc const& doc : CommandDocs()) {
        if (doc.name == name) {
            return doc;
        }
    }
    throw std::out_of_range("no documentation for the ecforge subcommand '" + name + "'");
}

// Starts from the verdicts, or a plain success when there are none, then adds the trouble and
// usage statuses. A stable sort by code keeps the verdict ahead of the trouble entry with the same
// code, and equal codes merge with "; or ". Example: check with trouble status 1 gives 1 = "errors
// were found; or bad input, or an output that cannot be written".
std::vector<ExitStatusDoc> ExitStatusesOf(std::string const& name, int trouble_status)
{
    std::vector<ExitStatusDoc> statuses = CommandDocOf(name).verdicts;
    if (statuses.empty()) {
        statuses.push_back({kExitSuccess, "success"});
    }
    statuses.push_back({trouble_status, "bad input, or an output that cannot be written"});
    statuses.push_back({kExitUsage, "wrong usage"});
    std::stable_sort(statuses.begin(), statuses.end(),
                     [](ExitStatusDoc const& a, ExitStatusDoc const& b) { return a.code < b.code; });
    std::vector<ExitStatusDoc> merged;
    for (ExitStatusDoc const& status : statuses) {
        if (!merged.empty() && merged.back().code == status.code) {
            merged.back().meaning += "; or " + status.meaning;
        } else {
            merged.push_back(status);
        }
    }
    return merged;
}

// One line per status after a two-space indent, then the example under its note.
std::string HelpFooter(std::string const& name, int trouble_status)
{
    std::string text = "Exit status:\n";
    for (ExitStatusDoc const& status : ExitStatusesOf(name, trouble_status)) {
        text += fmt::format("  {}  {}\n", status.code, status.meaning);
    }
    CommandDoc const& doc = CommandDocOf(name);
    return text + fmt::format("\nExample ({}):\n  {}", doc.example_note, doc.example);
}

}  // namespace EcforgeCli
