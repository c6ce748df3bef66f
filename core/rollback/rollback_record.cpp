/*
 * Converts entry statuses to and from their names in the file through one table, and counts a
 * run's entries by status.
 */
#include "core/rollback/rollback_record.h"

#include <algorithm>
#include <array>

namespace vesk {

namespace {
// Indexed by the enum's numeric value in both directions, so the order must match EntryStatus; a
// new status needs its name at the same position.
constexpr std::array<std::string_view, 4> status_names{"Planned", "Done", "Failed", "RolledBack"};
}

std::string_view status_name(EntryStatus status) {
    return status_names[static_cast<std::size_t>(status)];
}

std::optional<EntryStatus> status_from_name(std::string_view name) {
    for (std::size_t i = 0; i < status_names.size(); ++i)
        if (status_names[i] == name) return static_cast<EntryStatus>(i);
    return std::nullopt;
}

std::size_t RollbackRecord::count_status(EntryStatus status) const {
    return static_cast<std::size_t>(std::ranges::count_if(
        entries, [status](const RollbackEntry& e) { return e.status == status; }));
}

}  // namespace vesk
