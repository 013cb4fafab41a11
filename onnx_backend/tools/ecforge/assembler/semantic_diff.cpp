// Semantic comparison of two interpreter runs: per-register value sequences between events, the events
// themselves, and the final state.
#include "semantic_diff.h"

#include <map>
#include <vector>

#include <fmt/format.h>

namespace EpochController {

namespace {

using EventRefs = std::vector<Event const*>;

// A run cut at its non-write events: stretch k holds the writes between event k-1 and event k
// (stretch 0 those before the first event, the last stretch those after the last event).
struct CutRun {
    // Holds one more stretch than there are non-write events. For events W E W W E it holds [W],
    // [W W] and an empty last stretch.
    std::vector<EventRefs> stretches;
    // Holds the non-write events in run order; others[k] is the event that closes stretches[k].
    EventRefs others;
};

// Points into run.events, so the result is usable only while `run` lives unchanged. An empty run
// gives one empty stretch and no other events.
CutRun Cut(RunResult const& run)
{
    CutRun cut;
    // Opens stretch 0 up front so that writes before the first non-write event have a place.
    cut.stretches.emplace_back();
    for (Event const& event : run.events) {
        if (event.IsWrite()) {
            cut.stretches.back().push_back(&event);
        } else {
            cut.others.push_back(&event);
            // Each non-write event opens the next stretch, which keeps stretches.size() equal to
            // others.size() + 1.
            cut.stretches.emplace_back();
        }
    }
    return cut;
}

// Gives each register one flat key, distinct for every unit and register as long as reg stays
// below kRegistersPerUnit.
unsigned RegisterKey(Event const& event)
{
    return event.unit * RegisterSpace::kRegistersPerUnit + event.reg;
}

// Keeps stretch order inside each register's list, so element i is that register's write i + 1.
std::map<unsigned, EventRefs> WritesByRegister(EventRefs const& stretch)
{
    std::map<unsigned, EventRefs> writes;
    for (Event const* event : stretch) {
        writes[RegisterKey(*event)].push_back(event);
    }
    return writes;
}

SemanticDifference WriteDifference(Event const& event, unsigned write_number)
{
    SemanticDifference difference;
    difference.kind = SemanticDifference::Kind::kWrite;
    difference.unit = event.unit;
    difference.reg = event.reg;
    difference.write_number = write_number;
    return difference;
}

// Visits each write, in the order of `a` and then of `b`, whose register receives a different value (or
// a value only in one of the stretches); returns false when the visitor stopped.
bool CompareStretch(EventRefs const& a, EventRefs const& b, DifferenceVisitor const& visit)
{
    std::map<unsigned, EventRefs> const a_writes = WritesByRegister(a);
    std::map<unsigned, EventRefs> const b_writes = WritesByRegister(b);
    // Counts the writes of each register met so far in `a`, giving the index of the matching write
    // in `b`. If `a` writes R=1 then R=2 and `b` writes R=1 then R=3, index 0 matches and index 1
    // is reported as write 2.
    std::map<unsigned, unsigned> seen;
    for (Event const* event : a) {
        unsigned const index = seen[RegisterKey(*event)]++;
        auto const other = b_writes.find(RegisterKey(*event));
        std::size_t const other_count = other == b_writes.end() ? 0 : other->second.size();
        // Writes are matched per register and position only, so writes to different registers may
        // interleave differently without a difference.
        if (index < other_count && other->second[index]->new_value == event->new_value) {
            continue;
        }
        SemanticDifference difference = WriteDifference(*event, index + 1);
        difference.a.present = true;
        difference.a.event = *event;
        if (index < other_count) {
            difference.b.present = true;
            difference.b.event = *other->second[index];
        } else {
            // Without a matching write, `b` records how many writes of that register its stretch
            // holds, for the report.
            difference.b.count = static_cast<unsigned>(other_count);
        }
        if (!visit(difference)) {
            return false;
        }
    }
    // The counts restart for the pass over `b`.
    seen.clear();
    for (Event const* event : b) {
        unsigned const index = seen[RegisterKey(*event)]++;
        auto const other = a_writes.find(RegisterKey(*event));
        std::size_t const other_count = other == a_writes.end() ? 0 : other->second.size();
        // Writes of `b` whose index `a` also has were already compared in the first pass. This
        // pass reports only the surplus.
        if (index < other_count) {
            continue;
        }
        SemanticDifference difference = WriteDifference(*event, index + 1);
        difference.a.count = static_cast<unsigned>(other_count);
        difference.b.present = true;
        difference.b.event = *event;
        if (!visit(difference)) {
            return false;
        }
    }
    return true;
}

void CompareFinalStates(RegisterSpace const& a, RegisterSpace const& b, DifferenceVisitor const& visit)
{
    // Equal states skip the register-by-register scan.
    if (a == b) {
        return;
    }
    // Reports every differing register in unit-then-register order until the visitor stops.
    for (unsigned unit = 0; unit < RegisterSpace::kUnits; ++unit) {
        for (unsigned reg = 0; reg < RegisterSpace::kRegistersPerUnit; ++reg) {
            RegisterValue const a_value = a.Get(unit, reg);
            RegisterValue const b_value = b.Get(unit, reg);
            if (a_value != b_value) {
                SemanticDifference difference;
                difference.kind = SemanticDifference::Kind::kFinalState;
                difference.unit = static_cast<uint8_t>(unit);
                difference.reg = static_cast<uint16_t>(reg);
                difference.a.present = difference.b.present = true;
                difference.a.value = a_value;
                difference.b.value = b_value;
                if (!visit(difference)) {
                    return;
                }
            }
        }
    }
}

std::string Count(unsigned count, char const* singular, char const* plural)
{
    // Chooses the singular only for exactly one: 1 gives "1 time", 0 gives "0 times".
    return fmt::format("{} {}", count, count == 1 ? singular : plural);
}

std::string RegisterName(DiffNaming const& naming, unsigned unit, unsigned reg)
{
    // An empty callback falls back to the unit and register numbers.
    return naming.register_name ? naming.register_name(unit, reg)
                                : fmt::format("unit {} register {}", unit, reg);
}

// "  ; note", or nothing for an empty note.
std::string NoteText(std::string const& note)
{
    return note.empty() ? note : "  ; " + note;
}

std::string ValueNote(DiffNaming const& naming, unsigned unit, unsigned reg, RegisterValue const& value)
{
    // With no value_note callback the line carries no note.
    return naming.value_note ? NoteText(naming.value_note(unit, reg, value)) : std::string();
}

std::string WriteSide(std::string const& name, SemanticDifference::Side const& side, DiffNaming const& naming)
{
    // An absent write reports the number of writes of the register in that stretch.
    if (!side.present) {
        return fmt::format("  {}: no such write (the register is written {} there)\n", name,
                           Count(side.count, "time", "times"));
    }
    return fmt::format("  {}: {} from the {} at word {}{}\n", name, side.event.new_value.ToString(),
                       InstrBase::OpcodeToMnemonic(side.event.opcode), side.event.word_offset,
                       ValueNote(naming, side.event.unit, side.event.reg, side.event.new_value));
}

std::string EventSide(std::string const& name, SemanticDifference::Side const& side, bool in_b,
                      DiffNaming const& naming)
{
    if (!side.present) {
        // For events, an absent side's count is the total number of non-write events of its run.
        return fmt::format("  {}: none (the run ends after {})\n", name,
                           Count(side.count, "event", "events"));
    }
    std::string const note =
        naming.event_note ? NoteText(naming.event_note(in_b, side.event)) : std::string();
    return fmt::format("  {}: word {}: {}{}\n", name, side.event.word_offset, side.event.ToString(), note);
}

}  // namespace

void ForEachDifference(RunResult const& a, RunResult const& b, DifferenceVisitor const& visit)
{
    CutRun const a_cut = Cut(a);
    CutRun const b_cut = Cut(b);
    // Stops at the shorter run. For example, if `a` has 2 events and `b` has 3, stretch 2 finds
    // in_a false and in_b true and reports event 3 with `a` absent and count 2, then the loop
    // ends.
    for (std::size_t stretch = 0; stretch < a_cut.stretches.size() && stretch < b_cut.stretches.size();
         ++stretch) {
        bool const go_on = CompareStretch(
            a_cut.stretches[stretch], b_cut.stretches[stretch], [&](SemanticDifference difference) {
                // The wrapper stamps the stretch index, which equals the number of non-write
                // events before it.
                difference.event_number = static_cast<unsigned>(stretch);
                if (stretch > 0) {
                    // Names the opening event from `a`, even when `b`'s event there differed.
                    difference.after_event = a_cut.others[stretch - 1]->ToString();
                }
                return visit(difference);
            });
        // A stop inside the stretch also skips the event and the final-state comparison.
        if (!go_on) {
            return;
        }
        bool const in_a = stretch < a_cut.others.size();
        bool const in_b = stretch < b_cut.others.size();
        // Both runs have ended with this stretch, so no closing event remains to compare.
        if (!in_a && !in_b) {
            break;
        }
        if (in_a && in_b && a_cut.others[stretch]->IsSameAs(*b_cut.others[stretch])) {
            continue;
        }
        SemanticDifference difference;
        difference.kind = SemanticDifference::Kind::kEvent;
        // Stretch k is closed by event k + 1, counted from 1.
        difference.event_number = static_cast<unsigned>(stretch + 1);
        // Fills each side with its event, or with its run's event count when that run has already
        // ended.
        for (auto [side, cut] : {std::pair{&difference.a, &a_cut}, std::pair{&difference.b, &b_cut}}) {
            side->present = stretch < cut->others.size();
            if (side->present) {
                side->event = *cut->others[stretch];
            } else {
                side->count = static_cast<unsigned>(cut->others.size());
            }
        }
        if (!visit(difference)) {
            return;
        }
    }
    // Reached only when the visitor never returned false, whether the loop broke or ran out.
    CompareFinalStates(a.registers, b.registers, visit);
}

SemanticDifference CompareRuns(RunResult const& a, RunResult const& b)
{
    SemanticDifference first;
    // Keeps the first difference and stops at once. With no difference, `first` keeps its default
    // kind kNone.
    ForEachDifference(a, b, [&first](SemanticDifference const& difference) {
        first = difference;
        return false;
    });
    return first;
}

std::string SemanticDiffReport(SemanticDifference const& difference, RunResult const& a,
                               std::string const& name_a, std::string const& name_b, DiffNaming const& naming)
{
    switch (difference.kind) {
    case SemanticDifference::Kind::kNone:
        // Counts only from `a`, since equivalent runs agree on writes, events and final registers.
        return fmt::format(
            "The programs are equivalent: {}, {}, {} not zero at the end\n",
            Count(a.WriteCount(), "register write", "register writes"),
            Count(a.OtherEventCount(), "other event", "other events"),
            Count(static_cast<unsigned>(a.registers.NonZero().size()), "register", "registers"));
    case SemanticDifference::Kind::kWrite: {
        // Stretch 0 has no opening event, so it is described by its place instead.
        std::string const where =
            difference.event_number == 0
                ? std::string("before the first event")
                : fmt::format("after event {} ({})", difference.event_number, difference.after_event);
        return fmt::format("The programs differ at {}: write {} of that register {}\n",
                           RegisterName(naming, difference.unit, difference.reg), difference.write_number,
                           where) +
               WriteSide(name_a, difference.a, naming) + WriteSide(name_b, difference.b, naming);
    }
    case SemanticDifference::Kind::kEvent:
        return fmt::format("The programs differ at event {}:\n", difference.event_number) +
               EventSide(name_a, difference.a, false, naming) + EventSide(name_b, difference.b, true, naming);
    case SemanticDifference::Kind::kFinalState:
        return fmt::format("The programs differ in the final value of {}:\n  {}: {}{}\n  {}: {}{}\n",
                           RegisterName(naming, difference.unit, difference.reg), name_a,
                           difference.a.value.ToString(),
                           ValueNote(naming, difference.unit, difference.reg, difference.a.value), name_b,
                           difference.b.value.ToString(),
                           ValueNote(naming, difference.unit, difference.reg, difference.b.value));
    }
    // Reached only for a kind value outside the listed enumerators.
    return std::string();
}

}  // namespace EpochController
