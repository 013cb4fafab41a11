// Tests of the names and notes a caller gives the semantic diff's reports: each member of the naming
// is used where it belongs, and a member left empty keeps the plain report.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assembler_test_util.h"
#include "interpreter.h"
#include "program.h"
#include "semantic_diff.h"

namespace EpochController::test {
namespace {

// Collects every difference, not only the first. Each one is formatted with the given naming, and
// the reports are joined in the order they are visited.
std::string Report(std::vector<std::string> const& a, std::vector<std::string> const& b,
                   DiffNaming const& naming)
{
    RunResult const run_a = Interpreter().Run(ProgramOf(a));
    RunResult const run_b = Interpreter().Run(ProgramOf(b));
    std::string text;
    ForEachDifference(run_a, run_b, [&](SemanticDifference const& difference) {
        text += SemanticDiffReport(difference, run_a, "a.s", "b.s", naming);
        return true;
    });
    return text;
}

DiffNaming Named()
{
    DiffNaming naming;
    // For example, unit 3 register 12 becomes R312. This name replaces "unit 3 register 12" in
    // both write headings and final-value headings.
    naming.register_name = [](unsigned unit, unsigned reg) { return "R" + std::to_string(unit * 100 + reg); };
    naming.value_note = [](unsigned, unsigned, RegisterValue const& value) {
        // A zero value returns an empty note, which the second test relies on to show that an
        // empty note adds no suffix.
        return value.value == 0 ? std::string() : "v" + value.ToString();
    };
    // The note tells which program the event line belongs to, so the test can check it is applied
    // with the right side.
    naming.event_note = [](bool in_b, Event const&) { return std::string(in_b ? "in b" : "in a"); };
    return naming;
}

TEST(SemanticDiffNaming, EachNameAndNoteGoesWhereItBelongs)
{
    std::vector<std::string> const a{"write 3 12 0x10", "label 0x1"};
    std::vector<std::string> const b{"write 3 12 0x11", "label 0x2"};
    // Each note follows its line after two spaces and "; ". Value notes go on both write lines and
    // final-value lines; event notes go only on event lines.
    EXPECT_EQ(Report(a, b, Named()),
              "The programs differ at R312: write 1 of that register before the first event\n"
              "  a.s: 0x10 from the write at word 0  ; v0x10\n"
              "  b.s: 0x11 from the write at word 0  ; v0x11\n"
              "The programs differ at event 1:\n"
              "  a.s: word 2: label 0x1  ; in a\n"
              "  b.s: word 2: label 0x2  ; in b\n"
              "The programs differ in the final value of R312:\n"
              "  a.s: 0x10  ; v0x10\n"
              "  b.s: 0x11  ; v0x11\n");
    // A default DiffNaming yields the same three reports in plain wording, with no notes.
    EXPECT_EQ(Report(a, b, DiffNaming()),
              "The programs differ at unit 3 register 12: write 1 of that register before the first event\n"
              "  a.s: 0x10 from the write at word 0\n"
              "  b.s: 0x11 from the write at word 0\n"
              "The programs differ at event 1:\n"
              "  a.s: word 2: label 0x1\n"
              "  b.s: word 2: label 0x2\n"
              "The programs differ in the final value of unit 3 register 12:\n"
              "  a.s: 0x10\n"
              "  b.s: 0x11\n");
}

TEST(SemanticDiffNaming, AnEmptyNoteAddsNothing)
{
    DiffNaming naming = Named();
    naming.event_note = [](bool, Event const&) { return std::string(); };
    // b's final value is 0x0, so its note is empty and that line has no suffix. The "no such
    // write" line takes no value note either. The differing write is at word 2 because the first
    // write fills words 0 and 1.
    EXPECT_EQ(Report({"write 3 12 0x0", "write 3 12 0x1"}, {"write 3 12 0x0"}, naming),
              "The programs differ at R312: write 2 of that register before the first event\n"
              "  a.s: 0x1 from the write at word 2  ; v0x1\n"
              "  b.s: no such write (the register is written 1 time there)\n"
              "The programs differ in the final value of R312:\n"
              "  a.s: 0x1  ; v0x1\n"
              "  b.s: 0x0\n");
}

}  // namespace
}  // namespace EpochController::test
