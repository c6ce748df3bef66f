#pragma once
// JSON of the rollback records for the history and undo commands: the rollback file's own keys,
// paths as UTF-8 text (invalid bytes replaced), "error" null when there is none.
#include <vector>

#include "core/rollback/rollback_record.h"
#include "core/rollback/undo.h"
#include "tools/vesk-cli/json_output.h"

namespace vesk::cli {

// {"original_path", "new_path", "status", "error"}
Json entry_json(const RollbackEntry& entry);
// {"runs": [{"created_utc", "operation", "entries": [...]}]}
Json history_json(const RollbackHistory& history);
// [entry_json of each outcome's entry], in the order of the attempts.
Json outcomes_json(const std::vector<rollback::UndoOutcome>& outcomes);

}  // namespace vesk::cli
