/*
 * Turns the two paths of a journal entry into the ones undo may act on. Two absolute paths are
 * only normalised; otherwise the journal's folder and each ancestor is tried as the starting
 * directory, one start for both paths at once. Readings that leave the folder are dropped, and the
 * disk is consulted only when several remain.
 */
#include "core/rollback/entry_paths.h"

#include <sys/stat.h>

#include <optional>
#include <vector>

#include "core/rollback/path_text.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

// Strictly below the folder, component by component.
bool is_inside(const fs::path& p, const fs::path& folder) {
    auto pi = p.begin();
    for (auto fi = folder.begin(); fi != folder.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // the empty last component of a folder written with a slash
        if (pi == p.end() || *pi != *fi) return false;
    }
    // The folder itself does not count: its components are used up here, or only an empty one is
    // left.
    return pi != p.end() && !pi->empty();
}

// Uses lstat, so a symbolic link counts as present even when what it points to is gone.
bool present(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// The path read with `start` as the directory the run started from; nullopt when a relative
// path leaves the folder that way.
std::optional<fs::path> read_from(const fs::path& p, const fs::path& start, const fs::path& folder) {
    if (p.is_absolute()) return p.lexically_normal();
    fs::path resolved = (start / p).lexically_normal();
    if (!is_inside(resolved, folder)) return std::nullopt;
    return resolved;
}

}  // namespace

std::expected<EntryPaths, std::string> resolve_entry_paths(const RollbackEntry& entry, const fs::path& journal_folder) {
    const fs::path& original = entry.original_path;
    const fs::path& target = entry.new_path;
    if (original.is_absolute() && target.is_absolute())
        return EntryPaths{original.lexically_normal(), target.lexically_normal()};
    const std::string named = path_text(original) + " -> " + path_text(target);
    if (journal_folder.empty())
        return std::unexpected(named + ": relative paths, and the journal's folder is not known; not undone");

    // With the journal in /m/day1, "day1/a.mxf" reads as /m/day1/day1/a.mxf from /m/day1 and as
    // /m/day1/a.mxf from /m; from / it becomes /day1/a.mxf, which is outside. Two candidates
    // remain, and the files on disk decide.
    std::vector<EntryPaths> candidates;
    for (fs::path start = journal_folder;; start = start.parent_path()) {
        auto o = read_from(original, start, journal_folder), t = read_from(target, start, journal_folder);
        if (o && t) candidates.push_back({*o, *t});
        // The parent of the root is the root again, so the walk has to stop here.
        if (start == start.root_path() || start.empty()) break;
    }
    const bool several = candidates.size() > 1;
    if (several)
        std::erase_if(candidates, [](const EntryPaths& c) { return !present(c.original) && !present(c.target); });
    // A sole candidate is accepted without asking whether its files exist.
    if (candidates.size() == 1) return candidates.front();
    return std::unexpected(named + ": relative paths that do not resolve " +
                           std::string(several ? "unambiguously " : "") + "inside " + path_text(journal_folder) +
                           "; not undone");
}

}  // namespace vesk::rollback
