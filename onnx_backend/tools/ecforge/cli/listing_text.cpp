// Listing lines of one program entry.
#include "listing_text.h"

#include "instruction_codec.h"
#include "listing_lines.h"

namespace EcforgeCli {

void AppendListingEntry(std::string& out, EpochController::InstrBase const& entry, uint32_t offset,
                        bool with_offsets)
{
    // An empty prefix; offsets and the layout of further lines are left to AppendListingLines, and
    // the callback only supplies the entry's assembly text.
    EpochController::AppendListingLines(out, "", with_offsets, offset,
                                        [&entry](std::string& text) { entry.AppendAsm(text); });
}

void AppendListingRecord(std::string& out, RecordEntry const& entry, uint32_t offset, bool with_offsets)
{
    if (entry.IsDebugInfo()) {
        // A debug entry holds only text, wrapped in a temporary InstrDebugInfo so that it lists
        // like any instruction.
        AppendListingEntry(out, EpochController::InstrDebugInfo(*entry.debug_text), offset, with_offsets);
        return;
    }
    EpochController::AppendListingLines(out, "", with_offsets, offset, [&entry](std::string& text) {
        // Other entries dereference record and store, so both must be set.
        EpochController::AppendRecordAsm(text, *entry.record, *entry.store);
    });
}

}  // namespace EcforgeCli
