#pragma once
// JSON of the rollback records for the history and undo commands: the rollback file's own keys,
// paths as UTF-8 text (invalid bytes replaced, the bytes beside them, see json_output.h),
// "error" null when there is none; "created_utc" is ISO 8601 in UTC ("2024-03-14T10:22:33Z").
#include <vector>

#include "core/rollback/rollback_record.h"
#include "tools/vesk-cli/json_output.h"

namespace vesk::cli {

// {"original_path", "new_path", "status", "error"}
Json entry_json(const RollbackEntry& entry);
// {"created_utc", "operation", "entries"}: one run of history_json.
Json run_json(const RollbackRecord& run);
// {"format", "runs": [{"created_utc", "operation", "entries": [...]}]}
Json history_json(const RollbackHistory& history);

}  // namespace vesk::cli
