/*
 * Turns the two recorded paths of a journal entry into the absolute ones undo may touch, or
 * refuses the entry. Relative paths are first resolved against possible starting folders, then
 * paths under the recorded folder are carried over to the present one, and the result is checked
 * last, so the check sees the paths undo will really use. The path work is textual; the disk is
 * asked only to choose between several readings.
 */
#include "core/rollback/entry_paths.h"

#include <sys/stat.h>

#include <vector>

#include "core/rollback/path_text.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

// A link counts even when its target is gone; any lstat error counts as absent.
bool present(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

// The path read with `start` as the directory the run started from; nullopt when a relative
// path leaves the folder that way.
std::optional<fs::path> read_from(const fs::path& p, const fs::path& start, const fs::path& folder) {
    if (p.is_absolute()) return p.lexically_normal();
    // Normalised before the test, so ".." cannot pass as inside: "../x" read from /m/card becomes
    // /m/x and is dropped.
    fs::path resolved = (start / p).lexically_normal();
    if (!is_inside(resolved, folder)) return std::nullopt;
    return resolved;
}

Result<EntryPaths> resolve_relative(const fs::path& original, const fs::path& target, const fs::path& journal_folder,
                                    const std::string& named) {
    if (journal_folder.empty())
        return fail(Error::refused(named + ": relative paths, and the journal's folder is not known; not undone"));
    std::vector<EntryPaths> candidates;
    // For a journal in /m/card, "card/a.mov" reads as /m/card/card/a.mov from /m/card and as
    // /m/card/a.mov from /m, both candidates; from / it gives /card/a.mov, which is outside.
    for (fs::path start = journal_folder;; start = start.parent_path()) {
        auto o = read_from(original, start, journal_folder), t = read_from(target, start, journal_folder);
        if (o && t) candidates.push_back({*o, *t});
        // The root is its own parent, so the walk must end here, after the root was tried too.
        if (start == start.root_path() || start.empty()) break;
    }
    // Taken before the filtering, so the refusal still says "unambiguously" when no candidate is
    // left. A sole candidate is accepted without looking at the disk.
    const bool several = candidates.size() > 1;
    if (several)
        std::erase_if(candidates, [](const EntryPaths& c) { return !present(c.original) && !present(c.target); });
    if (candidates.size() == 1) return candidates.front();
    return fail(Error::refused(named + ": relative paths that do not resolve " +
                               std::string(several ? "unambiguously " : "") + "inside " + path_text(journal_folder) +
                               "; not undone"));
}

// The path inside `to` that `p` is inside `from`.
fs::path moved_between(const fs::path& p, const fs::path& from, const fs::path& to) {
    // With /mnt/a as `from` and /mnt/b as `to`, /mnt/a/x/1.mov becomes /mnt/b/x/1.mov.
    return (to / p.lexically_relative(from)).lexically_normal();
}

}  // namespace

bool is_inside(const fs::path& p, const fs::path& folder) {
    auto pi = p.begin();
    for (auto fi = folder.begin(); fi != folder.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // the empty last component of a folder written with a slash
        if (pi == p.end() || *pi != *fi) return false;
    }
    // Something must be left of the path after the folder's components, so the folder is not
    // inside itself.
    return pi != p.end() && !pi->empty();
}

Result<EntryPaths> resolve_entry_paths(const RollbackEntry& entry, const fs::path& journal_folder,
                                       const std::optional<fs::path>& recorded_folder) {
    const std::string named = path_text(entry.original_path) + " -> " + path_text(entry.new_path);
    EntryPaths paths;
    if (entry.original_path.is_absolute() && entry.new_path.is_absolute())
        paths = {entry.original_path.lexically_normal(), entry.new_path.lexically_normal()};
    else
        paths = VESK_TRY(resolve_relative(entry.original_path, entry.new_path, journal_folder, named));
    if (journal_folder.empty()) return paths;

    if (recorded_folder && !recorded_folder->empty()) {
        const fs::path recorded = recorded_folder->lexically_normal();
        if (recorded != journal_folder) {
            // Each path is judged alone: for a copy from a card, usually only the target moves.
            for (fs::path* p : {&paths.original, &paths.target}) {
                if (!is_inside(*p, recorded)) continue;
                *p = moved_between(*p, recorded, journal_folder);
                paths.relocated = true;
            }
        }
    }
    if (!is_inside(paths.target, journal_folder) && paths.target.parent_path() != paths.original.parent_path())
        return fail(Error::refused(named + ": " + path_text(paths.target) + " is neither inside " +
                                   path_text(journal_folder) + " nor beside " + path_text(paths.original) +
                                   ", so no run journalled there made it; not undone"));
    return paths;
}

}  // namespace vesk::rollback
