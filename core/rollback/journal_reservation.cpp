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

// Keys, quotes, indentation and punctuation of an entry, its identity of four 20-digit numbers
// and a status as long as "RolledBack" included (about 250 bytes at the most).
constexpr std::uint64_t entry_frame = 300;
constexpr std::uint64_t run_frame = 256;
constexpr std::uint64_t failure_text_frame = 256;

Result<void> write_all_at(int fd, std::string_view bytes, const fs::path& path) {
    off_t offset = 0;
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

std::uint64_t journal_size_bound(const std::vector<RollbackRecord>& runs, std::size_t changing_from) {
    std::uint64_t total = 64;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const RollbackRecord& run = runs[r];
        total += run_frame + escaped_size(run.created_utc) + escaped_size(run.operation);
        for (const RollbackEntry& entry : run.entries) {
            const std::uint64_t paths =
                escaped_size(entry.original_path.native()) + escaped_size(entry.new_path.native());
            total += entry_frame + paths;
            if (r >= changing_from) total += failure_text_frame + paths + (entry.error ? escaped_size(*entry.error) : 0);
            else if (entry.error) total += escaped_size(*entry.error);
        }
    }
    return total;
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
    if (fd_ < 0) return fail(Error::io(EBADF, target));
    auto finish = [&]() -> Result<void> {
        // Failures name the journal: the temporary is gone again by the time anyone reads them.
        VESK_TRY_VOID(write_all_at(fd_, bytes, target));
        // Gives back the reserved blocks the content did not need.
        if (::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) return fail(Error::io(errno, target));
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
