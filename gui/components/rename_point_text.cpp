/*
 * Builds the two lines of text for a rename point; the wording follows the operation, how much can
 * still be undone and whether a sample file is on disk.
 */
#include "gui/components/rename_point_text.h"

#include <fmt/format.h>

#include "gui/state/local_time.h"

namespace vesk::components {
namespace {

// Anything other than "copy" is described as names being restored. An empty sample_current drops
// the example for a copy, but for a rename it is reported as not on disk.
std::string what_undoing_does(const RenamePointView& point) {
    if (point.operation == "copy") {
        if (point.sample_current.empty()) return "deletes the copies";
        return fmt::format("deletes the copies, e.g. {}", point.sample_current);
    }
    if (point.sample_current.empty()) return fmt::format("restores e.g. {} (not on disk now)", point.sample_original);
    return fmt::format("restores e.g. {} (currently {})", point.sample_original, point.sample_current);
}

}  // namespace

RenamePointText rename_point_text(const RenamePointView& point, bool oldest) {
    RenamePointText text;
    text.label = fmt::format("Before {}", local_time_text(point.created_utc));
    if (oldest) text.label += point.operation == "copy" ? " — before the first copy" : " — original names";
    // With nothing left to undo, the effect is left out and what_undoing_does is not asked.
    if (point.undoable_count == 0) {
        text.sub = fmt::format("{} files ({}) · undone already", point.file_count, point.operation);
    } else {
        text.sub = fmt::format("{} files ({}, {} undoable) · {}", point.file_count, point.operation,
                               point.undoable_count, what_undoing_does(point));
    }
    return text;
}

}  // namespace vesk::components
