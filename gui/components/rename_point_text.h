#pragma once
// What the rename-history dialog says about one rename point: when the run was (in local time,
// as everywhere else in the window) and what rolling back to it does to the files. A move or an
// in-place rename is undone by giving the files their old names back; a copy is undone by
// deleting the copies, the originals never having moved.
#include <string>

#include "gui/state/rollback_views.h"

namespace vesk::components {

struct RenamePointText {
    std::string label;  // "Before 31 Dec 2026, 18:57 — original names"
    std::string sub;    // "3 files (copy, 3 undoable) · deletes the copies, e.g. SHOW_V01.mxf"

    bool operator==(const RenamePointText&) const = default;
};

// `oldest`: the first run of the folder, before which the files had their original names.
RenamePointText rename_point_text(const RenamePointView& point, bool oldest);

}  // namespace vesk::components
