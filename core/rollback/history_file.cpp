/*
 * Finds, reads and rewrites the rollback journals of one folder. find_in_folder fixes the order of
 * the files, for_each_run turns them into a stream of runs, and load_history gathers that stream
 * for append_run, which adds a planned run and has save_history write everything back as one file.
 * Deletion of per-run files comes last, after the new file has been written. Results are later set
 * on a run in memory, found either by a walk or through EntryIndex; both forms change the first
 * matching entry.
 */
#include "core/rollback/history_file.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/rollback/history_json.h"
#include "core/rollback/journal_reservation.h"
#include "core/rollback/path_text.h"
#include "core/rollback/whole_file.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

// Equal as paths (component by component) <=> equal keys: every component length-prefixed, so
// no choice of names can make two different pairs meet.
void append_components(std::string& key, const fs::path& p) {
    // The path "a/bc" becomes "2#1:a2:bc": two components, then each one's byte length and bytes.
    std::size_t count = 0;
    std::string body;
    for (const auto& component : p) {
        body += std::to_string(component.native().size()) + ':' + component.native();
        ++count;
    }
    key += std::to_string(count) + '#' + body;
}

// The leading count shows where the first path ends: ("a", "b/c") gives "1#1:a2#1:b1:c", while
// ("a/b", "c") gives "2#1:a1:b1#1:c".
std::string pair_key(const fs::path& original, const fs::path& new_path) {
    std::string key;
    append_components(key, original);
    append_components(key, new_path);
    return key;
}

// Status and error are set together, so a Done entry keeps no error text from an earlier failure.
void set_result(RollbackEntry& entry, const std::optional<std::string>& error) {
    entry.status = error ? EntryStatus::Failed : EntryStatus::Done;
    entry.error = error;
}

}  // namespace

bool is_history_file_name(std::string_view name) {
    // Only ASCII is compared, so reading the name with invalid UTF-8 replaced gives the same answer.
    return name == history_file_name ||
           (name.size() >= 9 && name.starts_with("rollback-") && name.ends_with(".vesk"));
}

Result<std::vector<fs::path>> find_in_folder(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return fail(Error::io(ec, folder));
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return fail(Error::io(ec, folder));
        if (is_history_file_name(it->path().filename().native())) found.push_back(it->path());
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops before its
    // own check runs. Without this test a partly read folder would pass for a complete one.
    if (ec) return fail(Error::io(ec, folder));
    // Directory order is unspecified. Sorting also puts the per-run files first, because '-' comes
    // before '.' in ASCII: "rollback-x.vesk" precedes "rollback.vesk".
    std::ranges::sort(found);
    return found;
}

namespace {

Error too_large(const fs::path& path) {
    // Shifting by 20 turns bytes into MiB: 201326592 becomes 192.
    return Error::refused(path_text(path) + " is larger than " + std::to_string(max_readable_journal_bytes >> 20) +
                          " MiB, the most a rollback file may hold to be read; move it out of the folder to start a "
                          "new one");
}

}  // namespace

Result<std::string> read_history_file(const fs::path& path) {
    auto text = read_whole_file(path, max_readable_journal_bytes);
    // EFBIG is the one error replaced by a text that tells the user what to do; others pass
    // through unchanged.
    if (!text && text.error().os_error() == EFBIG) return fail(too_large(path));
    return text;
}

Result<UniqueFd> open_history_file(const fs::path& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. Both matter because the type is checked only
    // afterwards.
    UniqueFd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (!file) return fail(Error::io(errno, path));
    struct stat st {};
    // The descriptor is examined, not the path, so the checks apply to the very file that will be
    // read even if the name is replaced meanwhile.
    if (::fstat(file.get(), &st) != 0) return fail(Error::io(errno, path));
    if (S_ISDIR(st.st_mode)) return fail(Error::io(EISDIR, path));
    if (!S_ISREG(st.st_mode)) return fail(Error::io(EINVAL, path));
    if (static_cast<std::uint64_t>(st.st_size) > max_readable_journal_bytes) return fail(too_large(path));
    return file;
}

Result<void> for_each_run(const fs::path& folder, const std::function<Result<void>(RollbackRecord&&)>& on_run) {
    for (const auto& path : VESK_TRY(find_in_folder(folder))) {
        // A per-run file holds a bare run object without a "runs" array, so it needs the other
        // parser.
        if (path.filename() != history_file_name) {
            VESK_TRY_VOID(on_run(VESK_TRY(named(run_from_json(VESK_TRY(read_history_file(path))), path))));
            continue;
        }
        auto file = VESK_TRY(open_history_file(path));
        // Runs reach on_run before the rest of the document has been checked, so an error may come
        // after some were already handed over.
        VESK_TRY_VOID(named(read_history_runs(file.get(), [&](RollbackRecord&& run, std::size_t, std::size_t) {
                                return on_run(std::move(run));
                            }),
                            path));
    }
    return {};
}

Result<RollbackHistory> load_history(const fs::path& folder) {
    RollbackHistory history;
    VESK_TRY_VOID(for_each_run(folder, [&](RollbackRecord&& run) -> Result<void> {
        history.runs.push_back(std::move(run));
        return {};
    }));
    return history;
}

Result<fs::path> save_history(const fs::path& folder, const RollbackHistory& history) {
    std::string text = VESK_TRY(history_to_json(history));
    fs::path written = folder / history_file_name;
    // A failed write returns here, before any deletion, so the per-run files still hold their
    // runs. The history must already include those runs, since the next step deletes the files
    // without comparing contents.
    VESK_TRY_VOID(write_file_durably(written, text));
    VESK_TRY_VOID(remove_absorbed_history_files(folder, written));
    return written;
}

Result<void> remove_absorbed_history_files(const fs::path& folder, const fs::path& written) {
    for (const auto& path : VESK_TRY(find_in_folder(folder))) {
        // This compares spelling, not file identity: `written` has to be built from the same
        // `folder` value, as save_history does, or the new file would not be recognised.
        if (path == written) continue;
        std::error_code ignored;  // an older file that stays is merged again next time
        fs::remove(path, ignored);
    }
    return {};
}

fs::path journal_path(const fs::path& p) {
    // Most paths of a run are absolute already: no need to ask for the working folder each time.
    if (p.is_absolute()) return p.lexically_normal();
    std::error_code ec;
    fs::path absolute = fs::absolute(p, ec);
    // With the working folder /home/u, "a/../b" becomes "/home/u/b". Links are not resolved, and
    // if the working folder cannot be read the path stays relative.
    return (ec ? p : absolute).lexically_normal();
}

std::optional<FileIdentity> identity_of(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
    // Seconds and nanoseconds merge into one number: 1 s and 5 ns give 1000000005.
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_size),
                        std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

RollbackRecord planned_run(const std::vector<std::pair<fs::path, fs::path>>& pairs, const std::string& operation,
                           const fs::path& journal_folder) {
    RollbackRecord run{current_utc_text(), operation, {}};
    if (!journal_folder.empty()) run.journal_folder = journal_path(journal_folder);
    run.entries.reserve(pairs.size());
    for (const auto& [original, target] : pairs) {
        fs::path from = journal_path(original);
        // Taken before `from` is moved into the entry below, which would leave nothing to look up.
        auto identity = identity_of(from);
        run.entries.push_back({std::move(from), journal_path(target), EntryStatus::Planned, std::nullopt, identity});
    }
    return run;
}

Result<void> save(const fs::path& path, const RollbackRecord& run) {
    return write_file_durably(path, VESK_TRY(run_to_json(run)));
}

Result<fs::path> append_run(const fs::path& folder,
                            const std::vector<std::pair<fs::path, fs::path>>& pairs,
                            const std::string& operation) {
    RollbackHistory history = VESK_TRY(load_history(folder));
    history.runs.push_back(planned_run(pairs, operation, folder));
    return save_history(folder, history);
}

void record_result(RollbackRecord& run, const fs::path& original, const fs::path& new_path,
                   const std::optional<std::string>& error) {
    auto it = std::ranges::find_if(run.entries, [&](const RollbackEntry& e) {
        return e.original_path == original && e.new_path == new_path;
    });
    if (it != run.entries.end()) set_result(*it, error);
}

EntryIndex::EntryIndex(const RollbackRecord& run) {
    first_.reserve(run.entries.size());
    for (std::size_t i = 0; i < run.entries.size(); ++i) {
        const auto& e = run.entries[i];
        // try_emplace keeps the index already stored, so a repeated pair still leads to its first
        // entry, as the linear search does.
        first_.try_emplace(pair_key(e.original_path, e.new_path), i);
    }
}

std::optional<std::size_t> EntryIndex::find(const fs::path& original, const fs::path& new_path) const {
    auto it = first_.find(pair_key(original, new_path));
    if (it == first_.end()) return std::nullopt;
    return it->second;
}

void record_result(RollbackRecord& run, const EntryIndex& index, const fs::path& original,
                   const fs::path& new_path, const std::optional<std::string>& error) {
    // The bound check covers an index built from a longer run than the one passed in.
    if (auto i = index.find(original, new_path); i && *i < run.entries.size())
        set_result(run.entries[*i], error);
}

std::string current_utc_text() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // The text takes 20 characters, as in "1970-01-01T00:00:00Z", so it fits the buffer.
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, n);
}

}  // namespace vesk::rollback
