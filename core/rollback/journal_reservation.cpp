#include "core/rollback/journal_reservation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "core/rollback/drive_refusals.h"
#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "core/rollback/partial_files.h"
#include "core/rollback/path_text.h"
#include "core/rollback/whole_file.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

// The length of a text inside a JSON string as the writer escapes it.
std::uint64_t escaped_size(std::string_view text) {
    std::uint64_t n = 0;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') n += 2;
        else if (c < 0x20) n += 6;
        else n += 1;
    }
    return n;
}

// The fixed part of what the writer makes of a run and of an entry (keys, quotes, indentation,
// punctuation), measured once on the writer itself so the sizes below follow its format.
struct Frames {
    std::uint64_t base = 0;      // the document around the runs
    std::uint64_t run = 0;       // a run with empty texts, less its entries
    std::uint64_t entry = 0;     // an entry with empty paths, less its status name
    std::uint64_t error = 0;     // the "error" key of an entry, empty text
    std::uint64_t identity = 0;  // the "original_identity" key, less its text
    std::uint64_t folder = 0;    // the "journal_folder" key of a run, empty path
};

std::uint64_t written_size(std::vector<RollbackRecord> runs) {
    auto text = history_to_json(RollbackHistory{std::move(runs)});
    return text ? text->size() : 0;
}

const Frames& frames() {
    static const Frames measured = [] {
        const RollbackEntry plain{{}, {}, EntryStatus::RolledBack, std::nullopt, std::nullopt};
        RollbackEntry with_error = plain, with_identity = plain;
        with_error.error = "";
        with_identity.original_identity = FileIdentity{};  // "0:0:0:0"
        const RollbackRecord one{"", "", {plain}};
        RollbackRecord with_folder = one;
        with_folder.journal_folder = std::filesystem::path("/");
        const std::uint64_t single = written_size({one});
        Frames f;
        const std::uint64_t entry_with_status = written_size({{"", "", {plain, plain}}}) - single;
        f.entry = entry_with_status - status_name(EntryStatus::RolledBack).size();
        f.run = written_size({one, one}) - single - entry_with_status;
        f.base = single - f.run - entry_with_status;
        f.error = written_size({{"", "", {with_error}}}) - single;
        f.identity = written_size({{"", "", {with_identity}}}) - single - 7;
        f.folder = written_size({with_folder}) - single - 1;
        return f;
    }();
    return measured;
}

std::uint64_t identity_size(const FileIdentity& id) {
    return std::to_string(id.device).size() + std::to_string(id.inode).size() + std::to_string(id.size).size() +
           std::to_string(id.mtime_ns).size() + 3;
}

std::uint64_t entry_size(const RollbackEntry& entry) {
    const Frames& f = frames();
    std::uint64_t n = f.entry + status_name(entry.status).size() + escaped_size(entry.original_path.native()) +
                      escaped_size(entry.new_path.native());
    if (entry.error) n += f.error + escaped_size(*entry.error);
    if (entry.original_identity) n += f.identity + identity_size(*entry.original_identity);
    return n;
}

std::uint64_t run_size(const RollbackRecord& run) {
    const Frames& f = frames();
    std::uint64_t n = f.run + escaped_size(run.created_utc) + escaped_size(run.operation);
    if (run.journal_folder) n += f.folder + escaped_size(run.journal_folder->native());
    return n;
}

// The most an entry still open can grow: its status may become the longest name, and it may gain
// a failure text that names its paths at most twice each (undo's refusals name both paths and a
// folder) in at most 256 further bytes.
constexpr std::uint64_t failure_text_frame = 256;

std::uint64_t growth_allowance(const RollbackEntry& entry) {
    const std::uint64_t paths = escaped_size(entry.original_path.native()) + escaped_size(entry.new_path.native());
    return status_name(EntryStatus::RolledBack).size() + frames().error + failure_text_frame + 2 * paths;
}

std::string mebibytes(std::uint64_t bytes) {
    const std::uint64_t tenths = (bytes * 10 + (std::uint64_t{1} << 19)) >> 20;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

Result<void> write_all_at(int fd, std::string_view bytes, off_t offset, const fs::path& path) {
    while (!bytes.empty()) {
        ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::io(errno, path));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return {};
}

// Where fallocate is not offered (FAT drives), the room is taken by writing it: the blocks are
// the file's as surely, they only cost the time of writing them. 0 or the errno value.
int reserve_by_writing(int fd, std::uint64_t bytes) {
    const std::string zeros(std::size_t{1} << 16, '\0');
    for (std::uint64_t offset = 0; offset < bytes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), bytes - offset));
        const ssize_t written = ::pwrite(fd, zeros.data(), n, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        offset += static_cast<std::uint64_t>(written);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

constexpr std::string_view reserved_prefix = ".rollback.vesk.reserved-";

// Temporaries of saves that never finished: a process killed between reserving and committing,
// or in the middle of a save. Only a holder of the lock reserves, so under the lock every
// reservation left is stale; an ordinary temporary is removed once it is a minute old, which
// spares a save in progress by a version that took no lock (it lasts milliseconds).
void remove_stale_temporaries(const fs::path& folder) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().native();
        std::error_code ignored;
        if (name.starts_with(reserved_prefix)) {
            fs::remove(it->path(), ignored);
        } else if (name.starts_with(".rollback.vesk.tmp-")) {
            auto written = fs::last_write_time(it->path(), ignored);
            if (!ignored && now - written > std::chrono::minutes(1)) fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace

std::uint64_t journal_frame_size() { return frames().base; }

std::uint64_t run_size_bound(const RollbackRecord& run, bool changing) {
    std::uint64_t total = run_size(run);
    for (const RollbackEntry& entry : run.entries) total += entry_size(entry) + (changing ? growth_allowance(entry) : 0);
    return total;
}

std::uint64_t journal_size(const std::vector<RollbackRecord>& runs) {
    std::uint64_t total = journal_frame_size();
    for (const RollbackRecord& run : runs) total += run_size_bound(run, false);
    return total;
}

std::uint64_t journal_size_bound(const std::vector<RollbackRecord>& runs, std::size_t changing_from) {
    std::uint64_t total = journal_frame_size();
    for (std::size_t r = 0; r < runs.size(); ++r) total += run_size_bound(runs[r], r >= changing_from);
    return total;
}

Result<void> check_new_run_fits(const std::vector<RollbackRecord>& runs, const fs::path& journal) {
    if (runs.empty()) return {};
    const std::uint64_t size = journal_size(runs);
    if (size <= max_journal_bytes) return {};
    std::vector<RollbackRecord> before(runs.begin(), runs.end() - 1);
    const std::uint64_t held = before.empty() ? 0 : journal_size(before);
    return fail(Error::refused(
        "a run of " + std::to_string(runs.back().entries.size()) + " files would make " + path_text(journal) +
        " about " + mebibytes(size) + " (it holds " + mebibytes(held) + " now), more than the " +
        mebibytes(max_journal_bytes) + " a rollback file may hold; process the folders in smaller jobs of fewer " +
        "files each, or move " + path_text(journal) + " out of the folder to start a new one"));
}

Result<JournalReservation> JournalReservation::reserve(const fs::path& folder, std::uint64_t bytes) {
    remove_stale_temporaries(folder);
    remove_abandoned_partials(folder);
    auto [fd, temporary] = VESK_TRY(create_temporary(folder, reserved_prefix));
    JournalReservation reservation(folder, fd, std::move(temporary));
    // The save goes to this folder even if its path leads elsewhere by then (an unmounted drive).
    reservation.folder_fd_.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!reservation.folder_fd_) return fail(Error::io(errno, folder));
    int error = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes));
    if (is_unsupported_allocation(error)) error = reserve_by_writing(fd, bytes);
    if (error != 0)
        return fail(Error(ErrorKind::Io, "cannot reserve " + std::to_string(bytes) + " bytes for the rollback file: ",
                          error, folder / history_file_name));
    return reservation;
}

Result<void> JournalReservation::commit(const fs::path& target, std::string_view bytes) {
    return commit(target, [&](const Sink& write) { return write(bytes); });
}

Result<void> JournalReservation::commit(const fs::path& target, const Producer& produce) {
    if (fd_ < 0) return fail(Error::io(EBADF, target));
    auto finish = [&]() -> Result<void> {
        // Failures name the journal: the temporary is gone again by the time anyone reads them.
        std::uint64_t written = 0;
        const Sink write = [&](std::string_view bytes) -> Result<void> {
            VESK_TRY_VOID(write_all_at(fd_, bytes, static_cast<off_t>(written), target));
            written += bytes.size();
            return {};
        };
        VESK_TRY_VOID(produce(write));
        // Gives back the reserved blocks the content did not need.
        if (::ftruncate(fd_, static_cast<off_t>(written)) != 0) return fail(Error::io(errno, target));
        const std::string name = target.filename().native();
        struct stat old {};
        if (::fstatat(folder_fd_.get(), name.c_str(), &old, 0) == 0 && ::fchmod(fd_, old.st_mode & 07777) != 0 &&
            !is_unstorable_attribute(errno))
            return fail(Error::io(errno, target));
        if (::fsync(fd_) != 0) return fail(Error::io(errno, target));
        if (::close(std::exchange(fd_, -1)) != 0) return fail(Error::io(errno, target));
        if (::renameat(folder_fd_.get(), temporary_.filename().c_str(), folder_fd_.get(), name.c_str()) != 0)
            return fail(Error::io(errno, target));
        temporary_.clear();
        return {};
    };
    auto done = finish();
    release();
    VESK_TRY_VOID(done);
    ::fsync(folder_fd_.get());  // best effort: makes the rename itself last
    return {};
}

JournalReservation::JournalReservation(JournalReservation&& other) noexcept
    : folder_(std::move(other.folder_)),
      fd_(std::exchange(other.fd_, -1)),
      temporary_(std::exchange(other.temporary_, {})),
      folder_fd_(std::move(other.folder_fd_)) {}

void JournalReservation::release() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) {
        if (folder_fd_) ::unlinkat(folder_fd_.get(), temporary_.filename().c_str(), 0);
        else ::unlink(temporary_.c_str());
    }
    temporary_.clear();
}

JournalReservation::~JournalReservation() { release(); }

}  // namespace vesk::rollback
