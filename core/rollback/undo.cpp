#include "core/rollback/undo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "core/rollback/entry_paths.h"
#include "core/rollback/file_operation.h"
#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "core/rollback/journal_lock.h"
#include "core/rollback/journal_reservation.h"
#include "core/rollback/partial_files.h"
#include "core/rollback/path_text.h"
#include "core/rollback/test_pause.h"
#include "core/rollback/whole_file.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

// What is at a path itself, a final symbolic link not followed.
struct Found {
    enum Kind { Missing, Regular, Link, Other } kind = Missing;
    struct stat st {};
};

Found look(const fs::path& p) {
    Found found;
    if (::lstat(p.c_str(), &found.st) != 0) return found;
    found.kind = S_ISREG(found.st.st_mode) ? Found::Regular : S_ISLNK(found.st.st_mode) ? Found::Link : Found::Other;
    return found;
}

// Existence as verify reports it: the path's metadata can be read, following links.
bool path_exists(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

bool is_media_name(const fs::path& p) {
    const std::string name = p.filename().native();
    return name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".mxf") == 0;
}

// The file the run recorded: a rename keeps size and inode; a move across file systems keeps the
// size and the modification time (to the second), or at least lands on another device.
bool is_recorded_file(const FileIdentity& id, const struct stat& st, bool other_device_allowed) {
    if (id.size != static_cast<std::uint64_t>(st.st_size)) return false;
    return id.inode == static_cast<std::uint64_t>(st.st_ino) ||
           id.mtime_ns / 1'000'000'000 == st.st_mtim.tv_sec ||
           (other_device_allowed && id.device != static_cast<std::uint64_t>(st.st_dev));
}

// Outcome of one entry: renamed back or deleted (an outcome, RolledBack), found already in its
// earlier state (an outcome too, RolledBack: an undo killed before its save did the work), never
// reached by a killed run (no outcome, RolledBack), or not undone (an outcome with the text).
struct Step {
    enum Kind { Undone, Settled, Refused } kind;
    std::string text;
};

Step undone() { return {Step::Undone, {}}; }
Step settled() { return {Step::Settled, {}}; }
Step refused(std::string text) { return {Step::Refused, std::move(text)}; }

Step refuse_link_or_other(const fs::path& p, const Found& f) {
    return refused(path_text(p) + (f.kind == Found::Link ? " is a symbolic link" : " is not a regular file") +
                   ", not undone");
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// 1 when both regular files hold the same bytes, 0 when they differ, -errno when one cannot be
// read. `b_stat` receives what b's descriptor is, to check that the name still holds it later.
int same_content(const fs::path& a, const fs::path& b, struct stat& b_stat) {
    Fd fa{::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (fa.fd < 0) return -errno;
    Fd fb{::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (fb.fd < 0) return -errno;
    struct stat sa {};
    if (::fstat(fa.fd, &sa) != 0 || ::fstat(fb.fd, &b_stat) != 0) return -errno;
    if (!S_ISREG(sa.st_mode) || !S_ISREG(b_stat.st_mode)) return 0;
    if (sa.st_size != b_stat.st_size) return 0;
    ::posix_fadvise(fa.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(fb.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    constexpr std::size_t chunk = std::size_t{1} << 20;
    std::vector<char> ba(chunk), bb(chunk);
    auto fill = [](int fd, char* buffer, std::size_t size) -> ssize_t {
        std::size_t got = 0;
        while (got < size) {
            ssize_t n = ::read(fd, buffer + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -errno;
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(got);
    };
    for (;;) {
        ssize_t na = fill(fa.fd, ba.data(), chunk), nb = fill(fb.fd, bb.data(), chunk);
        if (na < 0) return static_cast<int>(na);
        if (nb < 0) return static_cast<int>(nb);
        if (na != nb || std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0) return 0;
        if (na == 0) return 1;
    }
}

Step undo_copy(const EntryPaths& p, const RollbackEntry& entry) {
    const bool planned = entry.status == EntryStatus::Planned;
    const Found copy = look(p.target), original = look(p.original);
    // A copy onto its own path was skipped; the file there is the original and must stay.
    if (p.target == p.original ||
        (copy.kind == Found::Regular && original.kind == Found::Regular && copy.st.st_dev == original.st.st_dev &&
         copy.st.st_ino == original.st.st_ino))
        return planned ? settled() : undone();
    if (copy.kind == Found::Missing) {
        if (planned) return settled();  // never copied
        if (original.kind == Found::Regular) return undone();  // already deleted, the original is in place
        return refused(path_text(p.target) + " does not exist");
    }
    if (copy.kind != Found::Regular) return refuse_link_or_other(p.target, copy);
    if (original.kind != Found::Regular)
        return refused("original " + path_text(p.original) + (original.kind == Found::Missing ? " does not exist" : " is not a regular file") +
                       ", refusing to delete " + path_text(p.target) + ", which may be the only copy");
    struct stat compared {};
    int same = same_content(p.original, p.target, compared);
    if (same < 0) return refused(path_text(p.target) + ": " + os_error_text(-same));
    if (same == 0)
        return refused(path_text(p.target) + " is not the copy of " + path_text(p.original) +
                       " this run made (their contents differ), not deleted");
    // Deletes the very file compared: not one that took its name meanwhile.
    const Found now = look(p.target);
    if (now.kind != Found::Regular || now.st.st_dev != compared.st_dev || now.st.st_ino != compared.st_ino)
        return refused(path_text(p.target) + " changed while it was compared, not deleted");
    if (::unlink(p.target.c_str()) != 0) return refused(path_text(p.target) + ": " + os_error_text(errno));
    return undone();
}

Step undo_move(const EntryPaths& p, const RollbackEntry& entry) {
    const bool planned = entry.status == EntryStatus::Planned;
    // Renamed onto itself: already back where it was.
    if (p.target == p.original) return planned ? settled() : undone();
    const Found moved = look(p.target), original = look(p.original);
    const auto& id = entry.original_identity;
    const bool moved_is_ours = moved.kind == Found::Regular && (!id || is_recorded_file(*id, moved.st, true));
    if (planned && original.kind != Found::Missing && !moved_is_ours) return settled();  // never moved
    if (moved.kind == Found::Missing) {
        // An undo killed before its save already put this one back.
        if (id && original.kind == Found::Regular && is_recorded_file(*id, original.st, false)) return undone();
        if (planned) return refused("neither " + path_text(p.original) + " nor " + path_text(p.target) + " exists");
        return refused(path_text(p.target) + " does not exist");
    }
    if (moved.kind != Found::Regular) return refuse_link_or_other(p.target, moved);
    if (!moved_is_ours)
        return refused(path_text(p.target) + " is not the file this run moved from " + path_text(p.original) +
                       " (its size and inode differ), not renamed back");
    auto refusal = [&] {
        return refused("original " + path_text(p.original) + " already exists, refusing to overwrite");
    };
    if (original.kind != Found::Missing) return refusal();
    // Refuses also a file that appears at the original path between the check and the rename.
    // Back the way it came: a move between file systems is undone by a move between them.
    auto back = move_file(p.target, p.original);
    if (!back && back.error().os_error() == EEXIST) return refusal();
    if (!back && back.error().os_error() != 0) return refused(path_text(p.target) + ": " + back.error().payload());
    if (!back) return refused(back.error().payload());
    return undone();
}

Step undo_entry(const RollbackEntry& entry, bool copy_run, const fs::path& journal_folder) {
    auto paths = resolve_entry_paths(entry, journal_folder);
    if (!paths) return refused(paths.error());
    if (!is_media_name(paths->original) || !is_media_name(paths->target))
        return refused(path_text(paths->original) + " -> " + path_text(paths->target) +
                       ": undo acts only on .mxf media files, not undone");
    return copy_run ? undo_copy(*paths, entry) : undo_move(*paths, entry);
}

Error no_such_point(const fs::path& journal, std::size_t point, std::size_t runs) {
    return Error(ErrorKind::Io, "there is no rename point " + std::to_string(point) + " in " + path_text(journal) +
                                    (runs == 0 ? std::string(": it records no runs")
                                               : ": it records runs 0 to " + std::to_string(runs - 1)));
}

// The undo of runs[point…] with the room for the save reserved first, then written to
// `journal` as `serialise` makes it (when an entry was there to change).
template <typename Serialise>
Result<std::vector<UndoOutcome>> undo_and_save(std::vector<RollbackRecord>& runs, std::size_t point,
                                               const fs::path& folder, const fs::path& journal, Serialise serialise) {
    auto reservation = VESK_TRY(JournalReservation::reserve(folder, journal_size_bound(runs, point)));
    settle_interrupted_renames(runs);
    std::size_t open_entries = 0;
    for (std::size_t r = point; r < runs.size(); ++r)
        open_entries += runs[r].count_status(EntryStatus::Done) + runs[r].count_status(EntryStatus::Planned);
    auto outcomes = undo_runs(runs, point, folder);
    if (open_entries > 0) VESK_TRY_VOID(reservation.commit(journal, VESK_TRY(serialise())));
    return outcomes;
}

}  // namespace

std::string nothing_to_undo_text(const fs::path& journal, std::size_t point) {
    return "nothing to undo in " + path_text(journal) + " from rename point " + std::to_string(point) +
           ": no file of those runs is still renamed or copied";
}

std::vector<std::string> verify(const RollbackRecord& run) {
    std::vector<std::string> texts;
    bool copy_run = run.operation == "copy";
    for (const auto& entry : run.entries) {
        if (entry.status == EntryStatus::Planned) {
            const bool reached = entry.new_path != entry.original_path && path_exists(entry.new_path) &&
                                 (copy_run || !path_exists(entry.original_path));
            texts.push_back(reached ? path_text(entry.original_path) + (copy_run ? " was copied to " : " was moved to ") +
                                          path_text(entry.new_path) + ", but the run ended before recording it (still Planned)"
                                    : path_text(entry.original_path) + " was never processed (still Planned)");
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

std::vector<UndoOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t point, const fs::path& journal_folder) {
    std::vector<UndoOutcome> outcomes;
    for (std::size_t r = runs.size(); r > point; --r) {
        RollbackRecord& run = runs[r - 1];
        bool copy_run = run.operation == "copy";
        for (auto it = run.entries.rbegin(); it != run.entries.rend(); ++it) {
            if (it->status != EntryStatus::Done && it->status != EntryStatus::Planned) continue;
            Step step = undo_entry(*it, copy_run, journal_folder);
            if (step.kind == Step::Refused) {
                it->error = step.text;
                outcomes.push_back({*it, std::unexpected(std::move(step.text))});
                continue;
            }
            it->status = EntryStatus::RolledBack;
            it->error.reset();
            if (step.kind == Step::Undone) {
                outcomes.push_back({*it, {}});
                pause_between_files();
            }
        }
    }
    return outcomes;
}

Result<std::vector<UndoOutcome>> execute_from(const fs::path& given_folder, std::size_t point) {
    const fs::path folder = journal_path(given_folder);
    const fs::path journal = folder / history_file_name;
    auto lock = VESK_TRY(JournalLock::acquire(folder));
    RollbackHistory history = VESK_TRY(load_history(folder));
    if (point >= history.runs.size()) return fail(no_such_point(journal, point, history.runs.size()));
    auto outcomes =
        VESK_TRY(undo_and_save(history.runs, point, folder, journal, [&] { return history_to_json(history); }));
    VESK_TRY_VOID(remove_absorbed_history_files(folder, journal));
    return outcomes;
}

Result<std::vector<UndoOutcome>> execute(const fs::path& given_path) {
    const fs::path path = journal_path(given_path);
    const fs::path folder = path.parent_path();
    auto lock = VESK_TRY(JournalLock::acquire(folder));
    std::string text = VESK_TRY(read_history_file(path));
    if (auto history = history_from_json(text)) {
        if (history->runs.empty()) return fail(no_such_point(path, 0, 0));
        return undo_and_save(history->runs, 0, folder, path, [&] { return history_to_json(*history); });
    }
    std::vector<RollbackRecord> single{VESK_TRY(run_from_json(text))};
    return undo_and_save(single, 0, folder, path, [&] { return run_to_json(single.front()); });
}

}  // namespace vesk::rollback
