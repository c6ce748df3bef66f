#include "core/rollback/undo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/rollback/file_operation.h"
#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "core/rollback/path_text.h"
#include "core/rollback/whole_file.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

// Existence as the journal means it: the path's metadata can be read, following links.
bool path_exists(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

bool same_file(const fs::path& a, const fs::path& b) {
    if (a == b) return true;
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::expected<void, std::string> undo_copy(const RollbackEntry& entry) {
    // A copy onto its own path was skipped; the file there is the original and must stay.
    if (same_file(entry.new_path, entry.original_path)) return {};
    // Without the original the copy is the only one left: deleting it would lose the media.
    if (!path_exists(entry.original_path))
        return std::unexpected("original " + path_text(entry.original_path) +
                               " does not exist, refusing to delete the only copy");
    if (::unlink(entry.new_path.c_str()) != 0) return std::unexpected(os_error_text(errno));
    return {};
}

std::expected<void, std::string> undo_rename(const RollbackEntry& entry) {
    // Renamed onto itself: already back where it was.
    if (entry.new_path == entry.original_path) return {};
    auto refusal = [&] {
        return std::unexpected("original " + path_text(entry.original_path) +
                               " already exists, refusing to overwrite");
    };
    if (path_exists(entry.original_path)) return refusal();
    // Refuses also a file that appears at the original path between the check and the rename.
    // Back the way it came: a move between file systems is undone by a move between them.
    auto moved = move_file(entry.new_path, entry.original_path);
    if (!moved && moved.error().error == EEXIST) return refusal();
    if (!moved) return std::unexpected(std::move(moved).error().text);
    return {};
}

std::expected<void, std::string> undo_entry(const RollbackEntry& entry, bool copy_run) {
    if (!path_exists(entry.new_path)) return std::unexpected(path_text(entry.new_path) + " does not exist");
    return copy_run ? undo_copy(entry) : undo_rename(entry);
}

}  // namespace

std::vector<std::string> verify(const RollbackRecord& run) {
    std::vector<std::string> texts;
    bool copy_run = run.operation == "copy";
    for (const auto& entry : run.entries) {
        if (entry.status == EntryStatus::Planned) {
            texts.push_back(path_text(entry.original_path) + " was never processed (still Planned)");
        } else if (entry.status == EntryStatus::Done) {
            if (!path_exists(entry.new_path))
                texts.push_back(path_text(entry.original_path) + " marked Done but " +
                                path_text(entry.new_path) + " does not exist");
            // A file renamed onto its own name is expected to be where it was.
            if (!copy_run && entry.new_path != entry.original_path && path_exists(entry.original_path))
                texts.push_back(path_text(entry.new_path) + " marked Done but original " +
                                path_text(entry.original_path) + " still exists");
        }
    }
    return texts;
}

std::vector<UndoOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t point) {
    std::vector<UndoOutcome> outcomes;
    for (std::size_t r = runs.size(); r > point; --r) {
        RollbackRecord& run = runs[r - 1];
        bool copy_run = run.operation == "copy";
        for (auto it = run.entries.rbegin(); it != run.entries.rend(); ++it) {
            if (it->status != EntryStatus::Done) continue;
            auto result = undo_entry(*it, copy_run);
            if (result) {
                it->status = EntryStatus::RolledBack;
                it->error.reset();
            } else {
                it->error = result.error();
            }
            outcomes.push_back({*it, std::move(result)});
        }
    }
    return outcomes;
}

Result<std::vector<UndoOutcome>> execute_from(const fs::path& folder, std::size_t point) {
    RollbackHistory history = VESK_TRY(load_history(folder));
    auto outcomes = undo_runs(history.runs, point);
    VESK_TRY(save_history(folder, history));
    return outcomes;
}

Result<std::vector<UndoOutcome>> execute(const fs::path& path) {
    std::string text = VESK_TRY(read_whole_file(path));
    if (auto history = history_from_json(text)) {
        auto outcomes = undo_runs(history->runs, 0);
        VESK_TRY_VOID(write_file_durably(path, VESK_TRY(history_to_json(*history))));
        return outcomes;
    }
    std::vector<RollbackRecord> single{VESK_TRY(run_from_json(text))};
    auto outcomes = undo_runs(single, 0);
    VESK_TRY_VOID(save(path, single.front()));
    return outcomes;
}

}  // namespace vesk::rollback
