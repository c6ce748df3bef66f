#pragma once
// The text of the rollback file: a pretty-printed JSON document, two-space indentation, keys in
// a fixed order, no newline after the final brace. Reading is strict about what it knows
// (required keys, no key twice, the four status names) and ignores keys it does not know.
#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

// {"runs": [run, …]}. Fails with a Json error when a path is not valid UTF-8.
Result<std::string> history_to_json(const RollbackHistory& history);
// One run object at top level: the older per-run layout.
Result<std::string> run_to_json(const RollbackRecord& run);

Result<RollbackHistory> history_from_json(std::string_view text);
Result<RollbackRecord> run_from_json(std::string_view text);

// A history file read from the descriptor run by run: each run goes to `on_run` as soon as it is
// read and checked, with the byte offsets of its object in the file (from its opening brace to
// one past its closing one, readable again alone with run_from_json), so memory holds one run at
// a time rather than the file and its tree. The same rules and errors as history_from_json (the
// first in document order), or on_run's error.
using RunHook = std::function<Result<void>(RollbackRecord&&, std::size_t begin, std::size_t end)>;
Result<void> read_history_runs(int fd, const RunHook& on_run);

// The history of `count` runs as history_to_json writes it, produced piece by piece: `run(i)`
// gives run i, and each piece goes to `write` (the same bytes as history_to_json of them all).
Result<void> write_history_runs(std::size_t count, const std::function<Result<RollbackRecord>(std::size_t)>& run,
                                const std::function<Result<void>(std::string_view)>& write);

}  // namespace vesk::rollback
