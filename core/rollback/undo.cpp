#include "core/rollback/undo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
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
#include "core/rollback/undo_save_room.h"
#include "core/rollback/whole_file.h"
#include "core/unique_fd.h"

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

bool is_copy_run(const RollbackRecord& run) { return run.operation == "copy"; }

bool is_open(const RollbackEntry& entry) {
    return entry.status == EntryStatus::Done || entry.status == EntryStatus::Planned;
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
// reached by a killed run (no outcome, RolledBack), or not undone (an outcome with the error).
struct Step {
    enum Kind { Undone, Settled, Refused } kind;
    std::optional<Error> error;
    bool freed_room = false;  // a copy deleted or a file moved off the journal's drive
};

Step undone(bool freed_room = false) { return {Step::Undone, std::nullopt, freed_room}; }
Step settled() { return {Step::Settled, std::nullopt}; }
Step refused(Error error) { return {Step::Refused, std::move(error)}; }
Step refused(std::string text) { return refused(Error::refused(std::move(text))); }

Step refuse_link_or_other(const fs::path& p, const Found& f) {
    return refused(path_text(p) + (f.kind == Found::Link ? " is a symbolic link" : " is not a regular file") +
                   ", not undone");
}

// Up to `size` bytes into the buffer, fewer only at the end of the file.
Result<std::size_t> fill(int fd, char* buffer, std::size_t size, const fs::path& path) {
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(Error::io(errno, path));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Whether both regular files hold the same bytes; `b_stat` receives what b's descriptor is, to
// check that the name still holds it later. Each file is read once, in large chunks, the
// original and the copy at the same time (they are usually on two drives, a card and a
// destination, so reading them in turn would leave each idle half the time).
Result<bool> same_content(const fs::path& a, const fs::path& b, struct stat& b_stat,
                          const std::function<void(std::uint64_t, std::uint64_t)>& compared) {
    const UniqueFd fa{::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (!fa) return fail(Error::io(errno, a));
    const UniqueFd fb{::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    if (!fb) return fail(Error::io(errno, b));
    struct stat sa {};
    if (::fstat(fa.get(), &sa) != 0) return fail(Error::io(errno, a));
    if (::fstat(fb.get(), &b_stat) != 0) return fail(Error::io(errno, b));
    if (!S_ISREG(sa.st_mode) || !S_ISREG(b_stat.st_mode) || sa.st_size != b_stat.st_size) return false;
    ::posix_fadvise(fa.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(fb.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const auto size = static_cast<std::uint64_t>(sa.st_size);
    constexpr std::size_t chunk = std::size_t{8} << 20;
    // Small files are compared in one go on this thread: a second thread costs more than it saves.
    const bool together = size > chunk;
    std::vector<char> ba(chunk), bb(chunk);
    std::uint64_t done = 0;
    for (;;) {
        auto read_a = [&] { return fill(fa.get(), ba.data(), chunk, a); };
        std::future<Result<std::size_t>> other;
        if (together) other = std::async(std::launch::async, read_a);
        auto nb = fill(fb.get(), bb.data(), chunk, b);
        auto na = together ? other.get() : read_a();
        const std::size_t got_a = VESK_TRY(std::move(na)), got_b = VESK_TRY(std::move(nb));
        if (got_a != got_b || std::memcmp(ba.data(), bb.data(), got_a) != 0) return false;
        if (got_a == 0) return true;
        done += got_a;
        if (compared && together) compared(done, size);
    }
}

// An entry of an older run, with the paths undo acts on.
struct OlderEntry {
    std::size_t run;
    bool copy_run;
    EntryPaths paths;
};

// The runs of an undo, one at a time: a journal of a season holds hundreds of thousands of
// entries, and only the run being undone is needed whole.
class RunSource {
public:
    virtual ~RunSource() = default;
    virtual std::size_t size() const = 0;
    virtual Result<RollbackRecord> load(std::size_t r) const = 0;
    // The run after its undo; `changed` lists the entries whose status or error it changed.
    virtual void store(std::size_t r, RollbackRecord&& run, const std::vector<std::size_t>& changed) = 0;
};

class RunsInMemory final : public RunSource {
public:
    explicit RunsInMemory(std::vector<RollbackRecord>& runs) : runs_(runs) {}
    std::size_t size() const override { return runs_.size(); }
    Result<RollbackRecord> load(std::size_t r) const override { return runs_[r]; }
    void store(std::size_t r, RollbackRecord&& run, const std::vector<std::size_t>&) override {
        runs_[r] = std::move(run);
    }

private:
    std::vector<RollbackRecord>& runs_;
};

// Outcomes merged per file as they come (see outcomes_per_file): a file is handed on once no
// run still to be undone can take it further back.
class PerFile {
public:
    void add(UndoOutcome o) {
        auto earlier = back_to_.find(o.entry.new_path.native());
        if (earlier == back_to_.end()) {
            back_to_[o.entry.original_path.native()] = pending_.size();
            pending_.push_back(std::move(o));
            return;
        }
        const std::size_t at = earlier->second;
        back_to_.erase(earlier);
        UndoOutcome& file = pending_[at];
        file.entry.original_path = o.entry.original_path;
        if (file.outcome) {
            file.entry.status = o.entry.status;
            file.entry.error = o.entry.error;
            file.outcome = std::move(o.outcome);
        }
        back_to_[file.entry.original_path.native()] = at;
    }

    // Hands on, in order, the files no later outcome can extend (`may_go_on` says which can).
    template <typename MayGoOn, typename Emit>
    void release(const MayGoOn& may_go_on, const Emit& emit) {
        std::vector<UndoOutcome> kept;
        for (UndoOutcome& o : pending_) {
            if (may_go_on(o.entry.original_path)) kept.push_back(std::move(o));
            else emit(std::move(o));
        }
        pending_ = std::move(kept);
        back_to_.clear();
        for (std::size_t i = 0; i < pending_.size(); ++i) back_to_[pending_[i].entry.original_path.native()] = i;
    }

private:
    std::vector<UndoOutcome> pending_;
    std::unordered_map<std::string, std::size_t> back_to_;  // the name each file goes back to
};

using OutcomeSink = std::function<void(UndoOutcome&&)>;

class Undoer {
public:
    // `emit` receives each outcome (per entry, or per file with `per_file`); `room_freed` is told
    // when a copy was deleted or a file moved off the journal's drive.
    Undoer(RunSource& source, std::size_t point, const fs::path& journal_folder, const UndoEvents& events,
           std::size_t total, bool per_file, OutcomeSink emit, std::function<void()> room_freed)
        : source_(source), point_(point), folder_(journal_folder), events_(events), per_file_(per_file),
          emit_(std::move(emit)), room_freed_(std::move(room_freed)) {
        progress_.total = total;
    }

    // The new names of the open entries of the runs to undo, counted: a file listed per file is
    // handed on only when no run still to be undone renamed a file to the name it went back to.
    void expect_targets(std::unordered_map<std::string, std::size_t> targets) { targets_ahead_ = std::move(targets); }

    Result<void> run() {
        for (std::size_t r = source_.size(); r > point_; --r) {
            RollbackRecord run = VESK_TRY(source_.load(r - 1));
            settle(run);
            current_ = &run;
            std::vector<std::size_t> changed;
            for (std::size_t i = run.entries.size(); i > 0; --i) {
                RollbackEntry& entry = run.entries[i - 1];
                if (!is_open(entry)) continue;
                if (per_file_) {
                    auto ahead = targets_ahead_.find(entry.new_path.native());
                    if (ahead != targets_ahead_.end() && --ahead->second == 0) targets_ahead_.erase(ahead);
                }
                Step step = undo_entry(r - 1, entry);
                changed.push_back(i - 1);
                ++progress_.done;
                progress_.comparing = false;
                if (events_.progress) events_.progress(progress_);
                if (step.kind == Step::Refused) {
                    entry.error = step.error->display();
                    give({entry, fail(std::move(*step.error))});
                    continue;
                }
                entry.status = EntryStatus::RolledBack;
                entry.error.reset();
                if (step.kind == Step::Undone) {
                    give({entry, {}});
                    if (step.freed_room && room_freed_) room_freed_();
                    pause_between_files();
                }
            }
            current_ = nullptr;
            source_.store(r - 1, std::move(run), changed);
            if (per_file_)
                files_.release([&](const fs::path& name) { return targets_ahead_.contains(name.native()); }, emit_);
        }
        if (per_file_) files_.release([](const fs::path&) { return false; }, emit_);
        return {};
    }

private:
    // What the run's renames, killed, left under new names that are not its files.
    static void settle(RollbackRecord& run) {
        std::vector<RollbackRecord> one;
        one.push_back(std::move(run));
        settle_interrupted_renames(one);
        run = std::move(one.front());
    }

    void give(UndoOutcome&& o) {
        if (per_file_) files_.add(std::move(o));
        else emit_(std::move(o));
    }

    Step undo_entry(std::size_t r, const RollbackEntry& entry) {
        auto paths = resolve_entry_paths(entry, folder_, current_->journal_folder);
        if (!paths) return refused(std::move(paths).error());
        if (paths->relocated) note_relocation(*current_);
        if (!is_media_name(paths->original) || !is_media_name(paths->target))
            return refused(path_text(paths->original) + " -> " + path_text(paths->target) +
                           ": undo acts only on .mxf media files, not undone");
        return is_copy_run(*current_) ? undo_copy(*paths, entry) : undo_move(r, *paths, entry);
    }

    void note_relocation(const RollbackRecord& run) {
        const fs::path recorded = run.journal_folder->lexically_normal();
        if (!noted_.insert(recorded).second || !events_.note) return;
        events_.note("the rollback file records runs journalled in " + path_text(recorded) + ", but it is now in " +
                     path_text(folder_) + " (copied or moved with its media): their files in " + path_text(recorded) +
                     " were taken as the ones in " + path_text(folder_) + "; " + path_text(recorded) +
                     " itself was not touched");
    }

    Step undo_copy(const EntryPaths& p, const RollbackEntry& entry) {
        const bool planned = entry.status == EntryStatus::Planned;
        const Found copy = look(p.target), original = look(p.original);
        // A copy onto its own path was skipped; the file there is the original and must stay.
        if (p.target == p.original || (copy.kind == Found::Regular && original.kind == Found::Regular &&
                                        copy.st.st_dev == original.st.st_dev && copy.st.st_ino == original.st.st_ino))
            return planned ? settled() : undone();
        if (copy.kind == Found::Missing) {
            if (planned) return settled();                         // never copied
            if (original.kind == Found::Regular) return undone();  // already deleted, the original is in place
            return refused(path_text(p.target) + " does not exist");
        }
        if (copy.kind != Found::Regular) return refuse_link_or_other(p.target, copy);
        if (original.kind != Found::Regular)
            return refused("original " + path_text(p.original) +
                           (original.kind == Found::Missing ? " does not exist" : " is not a regular file") +
                           ", refusing to delete " + path_text(p.target) + ", which may be the only copy");
        struct stat compared {};
        auto same = same_content(p.original, p.target, compared, [&](std::uint64_t done, std::uint64_t size) {
            if (!events_.progress) return;
            UndoProgress now = progress_;
            now.comparing = true;
            now.bytes_compared = done;
            now.bytes_total = size;
            events_.progress(now);
        });
        if (!same) return refused(std::move(same).error());
        if (!*same)
            return refused(path_text(p.target) + " is not the copy of " + path_text(p.original) +
                           " this run made (their contents differ), not deleted");
        // Deletes the very file compared: not one that took its name meanwhile.
        const Found now = look(p.target);
        if (now.kind != Found::Regular || now.st.st_dev != compared.st_dev || now.st.st_ino != compared.st_ino)
            return refused(path_text(p.target) + " changed while it was compared, not deleted");
        if (::unlink(p.target.c_str()) != 0) return refused(Error::io(errno, p.target));
        return undone(true);
    }

    Step undo_move(std::size_t r, const EntryPaths& p, const RollbackEntry& entry) {
        const bool planned = entry.status == EntryStatus::Planned;
        // Renamed onto itself: already back where it was.
        if (p.target == p.original) return planned ? settled() : undone();
        const Found moved = look(p.target), original = look(p.original);
        const auto& id = entry.original_identity;
        const bool moved_is_ours = moved.kind == Found::Regular && (!id || is_recorded_file(*id, moved.st, true));
        if (planned && original.kind != Found::Missing && !moved_is_ours) return settled();  // never moved
        if (moved.kind == Found::Missing) {
            // An undo killed before its save already put this one back, or further back still.
            if (id && original.kind == Found::Regular && is_recorded_file(*id, original.st, false)) return undone();
            if (id && original.kind == Found::Missing && back_further(r, p.original, *id)) return undone();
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
        auto back = move_file(p.target, p.original, {}, folders_);
        if (!back && back.error().os_error() == EEXIST) return refusal();
        if (!back) {
            // A failed call is about the file; a refusal (no longer a regular file) names it already.
            Error error = std::move(back).error();
            return refused(error.os_error() != 0 ? std::move(error).with_path(p.target) : std::move(error));
        }
        return undone(moved.st.st_dev != original_drive(p.original));
    }

    // The drive a file moved back to `original` lands on: its folder's, opened for the move.
    dev_t original_drive(const fs::path& original) {
        auto folder = folders_.folder_of(original);
        return folder ? (*folder)->device() : 0;
    }

    // Whether the file recorded as `id`, expected back at `name` after run r's undo, is already
    // further back: an older run had renamed it to `name`, and its undo (killed before it saved)
    // took it on to that run's earlier name, or, for a copy, deleted it again.
    bool back_further(std::size_t r, fs::path name, const FileIdentity& id) {
        for (std::size_t below = r; below > 0;) {
            const OlderEntry* older = newest_before(name, below);
            if (!older) return false;
            if (older->copy_run)
                return look(older->paths.target).kind == Found::Missing &&
                       look(older->paths.original).kind == Found::Regular;
            const Found there = look(older->paths.original);
            if (there.kind == Found::Regular && is_recorded_file(id, there.st, true)) return true;
            if (there.kind != Found::Missing) return false;
            name = older->paths.original;
            below = older->run;
        }
        return false;
    }

    // The entry of the newest run before `below` that gave a file the name `target`.
    const OlderEntry* newest_before(const fs::path& target, std::size_t below) {
        if (!by_target_) index_targets();
        auto found = by_target_->find(target.native());
        if (found == by_target_->end()) return nullptr;
        const OlderEntry* best = nullptr;
        for (const OlderEntry& e : found->second)
            if (e.run < below && (!best || e.run > best->run)) best = &e;
        return best;
    }

    // Built only when a file is missing under both of its names, which is rare: after a killed
    // undo, or a file deleted by hand. Older runs are read again for it, one at a time.
    void index_targets() {
        by_target_.emplace();
        for (std::size_t r = 0; r < source_.size(); ++r) {
            auto run = source_.load(r);
            if (!run) continue;  // read whole before the undo began; then nothing is known of it
            for (const RollbackEntry& entry : run->entries) {
                if (!is_open(entry)) continue;
                auto paths = resolve_entry_paths(entry, folder_, run->journal_folder);
                if (paths) (*by_target_)[paths->target.native()].push_back({r, is_copy_run(*run), *paths});
            }
        }
    }

    RunSource& source_;
    std::size_t point_;
    fs::path folder_;
    const UndoEvents& events_;
    bool per_file_;
    OutcomeSink emit_;
    std::function<void()> room_freed_;
    const RollbackRecord* current_ = nullptr;
    UndoProgress progress_;
    std::set<fs::path> noted_;
    // The folders files go back in, each opened once for the whole undo rather than once per file.
    RunFolders folders_;
    std::optional<std::unordered_map<std::string, std::vector<OlderEntry>>> by_target_;
    std::unordered_map<std::string, std::size_t> targets_ahead_;
    PerFile files_;
};

Error no_such_point(const fs::path& journal, std::size_t point, std::size_t runs) {
    return Error::refused("there is no rename point " + std::to_string(point) + " in " + path_text(journal) +
                          (runs == 0 ? std::string(": it records no runs")
                                     : ": it records runs 0 to " + std::to_string(runs - 1)));
}

using RunVisitor = std::function<void(std::size_t, const RollbackRecord&)>;

// A journal's runs where they are on disk: each run of a "runs" file by the bytes of its object,
// a run of an older per-run file by the file. A run is read again when it is needed, with the
// statuses an undo gave it laid over it.
class JournalRuns final : public RunSource {
public:
    struct Change {
        std::size_t entry;
        EntryStatus status;
        std::optional<std::string> error;
    };

    // Reads the files (in this order) run by run, checking them whole, and shows each run to
    // `visit` with its index as it goes.
    static Result<JournalRuns> read(const std::vector<fs::path>& files, const RunVisitor& visit) {
        JournalRuns runs;
        for (const fs::path& file : files) {
            if (file.filename() == history_file_name) VESK_TRY_VOID(runs.add_runs_file(file, visit));
            else VESK_TRY_VOID(runs.add_per_run_file(file, visit));
        }
        runs.changes_.resize(runs.places_.size());
        return runs;
    }

    // A file in the older per-run layout, or one whose layout is not known (execute's): read as
    // a "runs" file when it is one (checked first as a stream, then read), else as one run, whose
    // error is the one returned when it is neither.
    static Result<JournalRuns> read_one(const fs::path& file, const RunVisitor& visit, bool& single) {
        single = !JournalRuns().add_runs_file(file, [](std::size_t, const RollbackRecord&) {});
        JournalRuns runs;
        if (single) VESK_TRY_VOID(runs.add_per_run_file(file, visit));
        else VESK_TRY_VOID(runs.add_runs_file(file, visit));
        runs.changes_.resize(runs.places_.size());
        return runs;
    }

    std::size_t size() const override { return places_.size(); }

    Result<RollbackRecord> load(std::size_t r) const override {
        RollbackRecord run = VESK_TRY(parse(r));
        for (const Change& c : changes_[r]) {
            if (c.entry >= run.entries.size()) continue;
            run.entries[c.entry].status = c.status;
            run.entries[c.entry].error = c.error;
        }
        return run;
    }

    void store(std::size_t r, RollbackRecord&& run, const std::vector<std::size_t>& changed) override {
        for (std::size_t i : changed) changes_[r].push_back({i, run.entries[i].status, run.entries[i].error});
        keep(r, std::move(run));
    }

private:
    struct Place {
        fs::path file;
        bool whole;  // an older per-run file: the run is the whole file
        std::size_t begin = 0, end = 0;
    };

    // The run as read, from the one kept in memory where it is that run: the newest run read
    // and then each run as its undo stored it. An undo of the last run (the usual one) thus
    // reads the journal's text once, not again for the undo and again for the save.
    Result<RollbackRecord> parse(std::size_t r) const {
        if (kept_ && kept_->first == r) return kept_->second;
        const Place& place = places_[r];
        std::string text;
        if (place.whole) {
            text = VESK_TRY(read_history_file(place.file));
        } else {
            auto opened = VESK_TRY(open_history_file(place.file));
            text.resize(place.end - place.begin);
            std::size_t got = 0;
            while (got < text.size()) {
                ssize_t n = ::pread(opened.get(), text.data() + got, text.size() - got, static_cast<off_t>(place.begin + got));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return fail(Error::io(errno, place.file));
                if (n == 0) return fail(Error::refused(path_text(place.file) + " changed while it was undone"));
                got += static_cast<std::size_t>(n);
            }
        }
        return named(run_from_json(text), place.file);
    }

    // One run at most, so that memory still holds a single run whatever the journal's size.
    void keep(std::size_t r, RollbackRecord&& run) { kept_.emplace(r, std::move(run)); }

    Result<void> add_runs_file(const fs::path& file, const RunVisitor& visit) {
        auto opened = VESK_TRY(open_history_file(file));
        return named(read_history_runs(opened.get(),
                                       [&](RollbackRecord&& run, std::size_t begin, std::size_t end) {
                                           visit(places_.size(), run);
                                           keep(places_.size(), std::move(run));
                                           places_.push_back({file, false, begin, end});
                                           return Result<void>{};
                                       }),
                     file);
    }

    Result<void> add_per_run_file(const fs::path& file, const RunVisitor& visit) {
        RollbackRecord run = VESK_TRY(named(run_from_json(VESK_TRY(read_history_file(file))), file));
        visit(places_.size(), run);
        keep(places_.size(), std::move(run));
        places_.push_back({file, true, 0, 0});
        return {};
    }

    std::vector<Place> places_;
    std::vector<std::vector<Change>> changes_;
    std::optional<std::pair<std::size_t, RollbackRecord>> kept_;
};

// The undo of the runs from the point on, read and written one run at a time: the journal is
// checked whole first, the room for its save reserved (or, on a full drive, taken as soon as the
// undo has freed it), the runs undone newest first, and the journal written from its runs with
// their new statuses by `save` (when an entry was there to change). Memory holds one run, the
// statuses changed and the names still to come, not the journal.
Result<std::vector<UndoOutcome>> undo_journal(const fs::path& folder, const fs::path& journal, std::size_t point,
                                              const UndoEvents& events,
                                              const std::function<Result<JournalRuns>(const RunVisitor&)>& read,
                                              const std::function<Result<void>(JournalRuns&, JournalReservation&)>& save) {
    std::uint64_t bound = journal_frame_size();
    std::size_t open_entries = 0;
    std::unordered_map<std::string, std::size_t> targets;
    JournalRuns runs = VESK_TRY(read([&](std::size_t r, const RollbackRecord& run) {
        bound += run_size_bound(run, r >= point);
        if (r < point) return;
        for (const RollbackEntry& e : run.entries) {
            if (!is_open(e)) continue;
            ++open_entries;
            ++targets[e.new_path.native()];
        }
    }));
    if (point >= runs.size()) return fail(no_such_point(journal, point, runs.size()));
    // Asked only of a full drive: it reads the runs once more and looks at every file.
    const auto freed = [&] {
        std::uint64_t total = 0;
        for (std::size_t r = point; r < runs.size(); ++r)
            if (auto run = runs.load(r)) total += bytes_freed_by_undo(folder, *run);
        return total;
    };
    auto room = VESK_TRY(UndoSaveRoom::take(folder, bound, freed));
    std::vector<UndoOutcome> outcomes;
    OutcomeSink emit = [&](UndoOutcome&& o) {
        if (events.outcome) events.outcome(std::move(o));
        else outcomes.push_back(std::move(o));
    };
    Undoer undoer(runs, point, folder, events, open_entries, true, std::move(emit), [&] { room.room_freed(); });
    undoer.expect_targets(std::move(targets));
    VESK_TRY_VOID(undoer.run());
    if (open_entries > 0) VESK_TRY_VOID(save(runs, *VESK_TRY(room.reservation())));
    return outcomes;
}

Result<void> save_all_runs(JournalRuns& runs, JournalReservation& reservation, const fs::path& target) {
    return reservation.commit(target, [&](const JournalReservation::Sink& write) {
        return write_history_runs(runs.size(), [&](std::size_t i) { return runs.load(i); }, write);
    });
}

}  // namespace

std::string nothing_to_undo_text(const fs::path& journal, std::size_t point) {
    return "nothing to undo in " + path_text(journal) + " from rename point " + std::to_string(point) +
           ": no file of those runs is still renamed or copied";
}

std::vector<std::string> verify(const RollbackRecord& run) {
    std::vector<std::string> texts;
    bool copy_run = is_copy_run(run);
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

std::vector<UndoOutcome> undo_runs(std::vector<RollbackRecord>& runs, std::size_t point,
                                   const fs::path& journal_folder, const UndoEvents& events) {
    std::vector<UndoOutcome> outcomes;
    if (point >= runs.size()) return outcomes;
    std::size_t total = 0;
    for (std::size_t r = point; r < runs.size(); ++r)
        total += static_cast<std::size_t>(std::ranges::count_if(runs[r].entries, is_open));
    RunsInMemory source(runs);
    Undoer undoer(source, point, journal_folder, events, total, false,
                  [&](UndoOutcome&& o) { outcomes.push_back(std::move(o)); }, {});
    (void)undoer.run();  // runs in memory are always there to read
    return outcomes;
}

std::vector<UndoOutcome> outcomes_per_file(std::vector<UndoOutcome> outcomes) {
    PerFile files;
    for (UndoOutcome& o : outcomes) files.add(std::move(o));
    std::vector<UndoOutcome> listed;
    files.release([](const fs::path&) { return false; }, [&](UndoOutcome&& o) { listed.push_back(std::move(o)); });
    return listed;
}

Result<std::vector<UndoOutcome>> execute_from(const fs::path& given_folder, std::size_t point,
                                              const UndoEvents& events) {
    const fs::path folder = journal_path(given_folder);
    const fs::path journal = folder / history_file_name;
    auto lock = VESK_TRY(JournalLock::acquire(folder));
    const auto files = VESK_TRY(find_in_folder(folder));
    auto outcomes = VESK_TRY(undo_journal(
        folder, journal, point, events, [&](const RunVisitor& visit) { return JournalRuns::read(files, visit); },
        [&](JournalRuns& runs, JournalReservation& reservation) { return save_all_runs(runs, reservation, journal); }));
    VESK_TRY_VOID(remove_absorbed_history_files(folder, journal));
    return outcomes;
}

Result<std::vector<UndoOutcome>> execute(const fs::path& given_path, const UndoEvents& events) {
    const fs::path path = journal_path(given_path);
    const fs::path folder = path.parent_path();
    auto lock = VESK_TRY(JournalLock::acquire(folder));
    bool single = false;
    return undo_journal(
        folder, path, 0, events, [&](const RunVisitor& visit) { return JournalRuns::read_one(path, visit, single); },
        [&](JournalRuns& runs, JournalReservation& reservation) -> Result<void> {
            if (!single) return save_all_runs(runs, reservation, path);
            return reservation.commit(path, VESK_TRY(run_to_json(VESK_TRY(runs.load(0)))));
        });
}

}  // namespace vesk::rollback
