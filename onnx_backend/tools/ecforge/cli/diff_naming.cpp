// Names for the reports of `ecforge diff --regs`, from the register map.
#include "diff_naming.h"

#include <map>
#include <memory>
#include <string>

#include "register_notes.h"

namespace EcforgeCli {

namespace {

using InstructionsByWord = std::map<unsigned, EpochController::InstrBase const*>;

InstructionsByWord ByWord(EpochController::Program const& program)
{
    InstructionsByWord by_word;
    unsigned offset = 0;
    for (auto const& instr : program.GetInstructions()) {
        // Instructions of zero words are skipped. Otherwise such an instruction would take the
        // offset of the next one, because emplace keeps the first entry at a key. Sizes 2, 0, 1
        // give keys 0 and 2.
        if (instr->GetSize() != 0) {
            by_word.emplace(offset, instr.get());
        }
        offset += instr->GetSize();
    }
    return by_word;
}

// The notes of the instruction at the word of `event`, joined: "STRENG0.CTRL.RUNNING == 0".
std::string EventNote(InstructionsByWord const& by_word, EpochController::Event const& event)
{
    auto const found = by_word.find(event.word_offset);
    // An event at a word where no instruction starts gets an empty note.
    if (found == by_word.end()) {
        return "";
    }
    std::string text;
    for (std::string const& note : RegisterNotes(*found->second)) {
        text += (text.empty() ? "" : "; ") + note;
    }
    return text;
}

}  // namespace

EpochController::DiffNaming RegisterDiffNaming(EpochController::Program const& a,
                                               EpochController::Program const& b)
{
    // The maps are built once and held by shared pointers, so every copy of the naming's functions
    // shares the same two maps.
    auto const a_words = std::make_shared<InstructionsByWord const>(ByWord(a));
    auto const b_words = std::make_shared<InstructionsByWord const>(ByWord(b));
    EpochController::DiffNaming naming;
    naming.register_name = [](unsigned unit, unsigned reg) { return RegisterWordName(unit, reg); };
    naming.value_note = [](unsigned unit, unsigned reg, EpochController::RegisterValue const& value) {
        // Symbolic values have no fields to break down, so their note is empty.
        return value.IsSymbolic() ? std::string() : FieldsNote(unit, reg, value.value);
    };
    naming.event_note = [a_words, b_words](bool in_b, EpochController::Event const& event) {
        return EventNote(in_b ? *b_words : *a_words, event);
    };
    return naming;
}

}  // namespace EcforgeCli
