#include "core/rollback/file_operation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"

namespace vesk {

namespace fs = std::filesystem;

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool same_file(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Chunks of the copy. After each, the kernel is asked to start writing it out, so the fsync that
// makes the copy durable finds little left to do instead of the whole file.
constexpr std::size_t copy_chunk = std::size_t{64} << 20;

void start_writeback(int out, off_t offset, off_t length) {
    // Only a hint: a file system that cannot is still synced by fsync afterwards.
    ::sync_file_range(out, offset, length, SYNC_FILE_RANGE_WRITE);
}

// 0 when every byte was copied, else the errno value. Tries copy_file_range first (within one
// file system the kernel copies without a trip through user space, or shares the extents) and
// falls back to read/write where it is not offered for this pair of files.
int copy_content(int in, int out, off_t size) {
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    off_t copied = 0;
    for (;;) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, copy_chunk, 0);
        if (n > 0) {
            start_writeback(out, copied, n);
            copied += n;
            continue;
        }
        if (n == 0 && copied >= size) return 0;
        if (n < 0 && errno == EINTR) continue;
        // Not offered (ENOSYS, EXDEV, EINVAL, EOPNOTSUPP…), or a file system that reports
        // nothing to copy for a file with content: finish the job the plain way. A real I/O
        // error is met again by read/write and returned from there.
        if (n < 0 && errno != ENOSYS && errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP &&
            errno != ENOTSUP && errno != EPERM && errno != EBADF)
            return errno;
        break;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    off_t unsynced_from = copied;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
        copied += n;
        if (copied - unsynced_from >= static_cast<off_t>(copy_chunk)) {
            start_writeback(out, unsynced_from, copied - unsynced_from);
            unsynced_from = copied;
        }
    }
}

// Removes a partial copy, but only while the name still holds the file this copy created.
void remove_own_target(const fs::path& target, const struct stat& created) {
    struct stat now {};
    if (::lstat(target.c_str(), &now) == 0 && now.st_dev == created.st_dev && now.st_ino == created.st_ino)
        ::unlink(target.c_str());
}

}  // namespace

int rename_by_link(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        int error = errno;
        ::unlink(to.c_str());  // the link just made; the file stays under its old name
        return error;
    }
    return 0;
}

int rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int error = errno;
    if (error == EINVAL) {
        // The file system does not take the flag (NFS): a hard link refuses a taken name as
        // atomically. A file system without hard links keeps the original refusal.
        int linked = rename_by_link(from, to);
        if (linked == EPERM || linked == EOPNOTSUPP || linked == ENOSYS) return error;
        return linked;
    }
    if (error == EEXIST && same_file(from, to)) {
        // The "other" name is this very file (a case-only change on a case-insensitive card,
        // or a second hard link): nothing can be lost, so let the plain rename do it.
        if (::rename(from.c_str(), to.c_str()) == 0) return 0;
        return errno;
    }
    return error;
}

namespace {

// The target created under its name (O_EXCL), written, synced; removed again on failure. A
// process killed meanwhile leaves the partial file under that name.
int copy_to_new_name(int in, const struct stat& source_stat, const fs::path& target) {
    Fd out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0) return errno;
    struct stat created {};
    if (::fstat(out.fd, &created) != 0) {
        int error = errno;
        ::unlink(target.c_str());
        return error;
    }
    int error = copy_content(in, out.fd, source_stat.st_size);
    if (error == 0 && ::fchmod(out.fd, source_stat.st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::fsync(out.fd) != 0) error = errno;
    if (error == 0) {
        int fd = std::exchange(out.fd, -1);
        if (::close(fd) != 0) error = errno;
    }
    if (error != 0) remove_own_target(target, created);
    return error;
}

// The copy written into an unnamed file of the target's folder (O_TMPFILE) and linked under
// the target's name only once complete and synced; linking refuses a taken name. A process
// killed mid-copy leaves nothing behind. nullopt where the file system makes no unnamed files
// (or /proc is not there to link one): the caller copies under the name instead.
std::optional<int> copy_unnamed(int in, const struct stat& source_stat, const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Fd out{::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)};
    if (out.fd < 0) return std::nullopt;
    struct stat taken {};
    if (::lstat(target.c_str(), &taken) == 0) return EEXIST;  // no copying for a name that is taken
    int error = copy_content(in, out.fd, source_stat.st_size);
    if (error == 0 && ::fchmod(out.fd, source_stat.st_mode & 07777) != 0) error = errno;
    if (error == 0 && ::fsync(out.fd) != 0) error = errno;
    if (error != 0) return error;
    const std::string self = "/proc/self/fd/" + std::to_string(out.fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error_of_link = errno;
        if (error_of_link == ENOENT && ::access("/proc/self/fd", F_OK) != 0) return std::nullopt;
        return error_of_link;
    }
    return 0;
}

}  // namespace

int copy_file_exclusive(const fs::path& source, const fs::path& target) {
    Fd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return errno;
    struct stat source_stat {};
    if (::fstat(in.fd, &source_stat) != 0) return errno;
    if (S_ISDIR(source_stat.st_mode)) return EISDIR;
    if (auto done = copy_unnamed(in.fd, source_stat, target)) return *done;
    if (::lseek(in.fd, 0, SEEK_SET) != 0) return errno;
    return copy_to_new_name(in.fd, source_stat, target);
}

FileOperationResult execute_file_operation(const fs::path& source, const fs::path& target,
                                           Operation operation) {
    // Same path: a move changes nothing, and a copy onto itself would destroy the only file.
    if (source == target) return {};
    int error = operation == Operation::Move ? rename_no_replace(source, target) : copy_file_exclusive(source, target);
    if (error != 0) return std::unexpected(os_error_text(error));
    return {};
}

}  // namespace vesk
