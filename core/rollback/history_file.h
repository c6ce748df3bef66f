#pragma once
// The rollback file of one folder: "rollback.vesk", plus the older per-run files
// "rollback-….vesk" that are read along with it and merged into it on the next save.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/rollback/rollback_record.h"
#include "core/unique_fd.h"

namespace vesk::rollback {

inline constexpr std::string_view history_file_name = "rollback.vesk";

// "rollback.vesk", or "rollback-" + anything + ".vesk" (case-sensitive).
bool is_history_file_name(std::string_view name);

// The history files directly in the folder, sorted by path.
Result<std::vector<std::filesystem::path>> find_in_folder(const std::filesystem::path& folder);

// Every run of the folder: the older per-run files first (in name order), then the runs of
// "rollback.vesk". A folder without history files has an empty history. A history file larger
// than max_readable_journal_bytes (192 MiB) is refused with a text that says so, unread.
Result<RollbackHistory> load_history(const std::filesystem::path& folder);

// The folder's runs in the order load_history gives them, each handed to `on_run` as soon as it
// is read, so memory holds one run at a time (an older per-run file is read whole; it holds one
// run). Errors as load_history's, or on_run's, which stops the reading.
Result<void> for_each_run(const std::filesystem::path& folder,
                          const std::function<Result<void>(RollbackRecord&&)>& on_run);

// Writes the whole history to the folder's "rollback.vesk" (atomically: a crash leaves the old
// or the new file) and then deletes the older per-run files it has absorbed. Returns the path
// written.
Result<std::filesystem::path> save_history(const std::filesystem::path& folder,
                                           const RollbackHistory& history);

// Writes one run in the older per-run layout to exactly that path (atomically too).
Result<void> save(const std::filesystem::path& path, const RollbackRecord& run);

// After "rollback.vesk" was written: deletes the older per-run files of the folder it absorbed
// (a file that cannot be deleted stays and is merged again next time).
Result<void> remove_absorbed_history_files(const std::filesystem::path& folder,
                                           const std::filesystem::path& written);

// A reading of the history file at `path` whose error, if any, names that file: "JSON parsing
// error: … at line 3 column 5" alone would not say which of a user's many journals is damaged.
template <typename T>
Result<T> named(Result<T> read, const std::filesystem::path& path) {
    if (!read) return fail(std::move(read).error().with_path(path));
    return read;
}

// A history file opened for reading as a stream: a regular file, not larger than
// max_readable_journal_bytes (refused unread, as read_history_file does).
Result<UniqueFd> open_history_file(const std::filesystem::path& path);

// The history file at that path, read whole unless it is larger than max_readable_journal_bytes.
Result<std::string> read_history_file(const std::filesystem::path& path);

// A path as journals record it: absolute and lexically normal, so that an undo started from
// another directory still names the same file.
std::filesystem::path journal_path(const std::filesystem::path& p);

// A new run of Planned entries for the pairs, their paths made absolute, each entry with the
// identity of the file at its original path (when there is one to read), recorded as journalled
// in `journal_folder` (made absolute; empty: not recorded).
RollbackRecord planned_run(const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& pairs,
                           const std::string& operation, const std::filesystem::path& journal_folder = {});

// The identity of the file at the path itself (a symbolic link is not followed); nullopt when
// there is none.
std::optional<FileIdentity> identity_of(const std::filesystem::path& p);

// Records a new run with every entry Planned (planned_run), before any of its files is touched,
// and returns the path of the rollback file. A history that cannot be read blocks the run.
Result<std::filesystem::path> append_run(
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& pairs,
    const std::string& operation);

// Marks the first entry of the pair Done (no error) or Failed (with the error). Paths are
// compared component by component. A pair that is not in the run changes nothing.
void record_result(RollbackRecord& run, const std::filesystem::path& original,
                   const std::filesystem::path& new_path, const std::optional<std::string>& error);

// The first entry of every (original, new) pair of a run, so that recording thousands of
// results costs one lookup each instead of a walk over the run. Build it after the run's
// paths are final; it refers to entries by index.
class EntryIndex {
public:
    explicit EntryIndex(const RollbackRecord& run);
    std::optional<std::size_t> find(const std::filesystem::path& original,
                                    const std::filesystem::path& new_path) const;

private:
    std::unordered_map<std::string, std::size_t> first_;
};

// record_result with the lookup done by the index; the same outcome as the plain form.
void record_result(RollbackRecord& run, const EntryIndex& index, const std::filesystem::path& original,
                   const std::filesystem::path& new_path, const std::optional<std::string>& error);

// The current moment as "%Y-%m-%dT%H:%M:%SZ" in UTC.
std::string current_utc_text();

}  // namespace vesk::rollback
