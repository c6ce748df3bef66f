#include "core/rollback/file_operation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/regular_file.h"
#include "core/rollback/path_text.h"

namespace vesk {

namespace fs = std::filesystem;

namespace {

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Fd& operator=(Fd&&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool same_content_stamp(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Both names hold the very same regular file, compared without following links: two spellings
// that a case-insensitive file system folds together, or two hard links.
bool same_regular_file(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && S_ISREG(sa.st_mode) &&
           S_ISREG(sb.st_mode) && same_inode(sa, sb);
}

fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// Makes the names in a folder last: after a new link, before anything relies on it.
int sync_folder(const fs::path& folder) {
    Fd fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fd.fd < 0) return errno;
    if (::fsync(fd.fd) != 0 && errno != EINVAL) return errno;  // EINVAL: a file system that cannot
    return 0;
}

std::string no_longer_regular(const fs::path& path, mode_t mode) {
    return path_text(path) + " is no longer a regular file (it is " + file_kind_text(mode) + "); left untouched";
}

// The source of a move or copy, opened without following a final link and without blocking,
// and refused unless it is a regular file. Its kind is asked before the opening (opening some
// devices acts) and again on the descriptor, for a name swapped in between.
struct Source {
    Fd fd;
    struct stat st {};
};

std::expected<Source, MoveFailure> open_source(const fs::path& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0) return std::unexpected(MoveFailure{errno, os_error_text(errno)});
    if (!S_ISREG(named.st_mode)) return std::unexpected(MoveFailure{0, no_longer_regular(path, named.st_mode)});
    Source source;
    source.fd.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (source.fd.fd < 0) {
        const int error = errno;
        if (error == ELOOP) return std::unexpected(MoveFailure{0, no_longer_regular(path, S_IFLNK)});
        return std::unexpected(MoveFailure{error, os_error_text(error)});
    }
    if (::fstat(source.fd.fd, &source.st) != 0) return std::unexpected(MoveFailure{errno, os_error_text(errno)});
    if (!S_ISREG(source.st.st_mode)) return std::unexpected(MoveFailure{0, no_longer_regular(path, source.st.st_mode)});
    return source;
}

// Chunks of the copy. After each, the kernel is asked to start writing it out, so the fsync that
// makes the copy durable finds little left to do instead of the whole file.
constexpr std::size_t copy_chunk = std::size_t{64} << 20;

void start_writeback(int out, off_t offset, off_t length) {
    // Only a hint: a file system that cannot is still synced by fsync afterwards.
    ::sync_file_range(out, offset, length, SYNC_FILE_RANGE_WRITE);
}

// What a copy is asked to do besides the content.
struct CopyOptions {
    const ByteProgress* progress = nullptr;
    bool keep_times = false;  // a move keeps the file's owner and its access and modification times, as mv does
};

void report(const CopyOptions& options, off_t copied, off_t size) {
    if (options.progress && *options.progress)
        (*options.progress)(static_cast<std::uint64_t>(copied), static_cast<std::uint64_t>(size < 0 ? 0 : size));
}

// 0 when every byte was copied, else the errno value. Tries copy_file_range first (within one
// file system the kernel copies without a trip through user space, or shares the extents) and
// falls back to read/write where it is not offered for this pair of files.
int copy_content(int in, int out, off_t size, const CopyOptions& options) {
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    off_t copied = 0;
    for (;;) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, copy_chunk, 0);
        if (n > 0) {
            start_writeback(out, copied, n);
            copied += n;
            report(options, copied, size);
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
            report(options, copied, size);
        }
    }
}

// Removes a copy, but only while the name still holds the file this copy created.
void remove_own_target(const fs::path& target, const struct stat& created) {
    struct stat now {};
    if (::lstat(target.c_str(), &now) == 0 && same_inode(now, created)) ::unlink(target.c_str());
}

// Content, permission bits (and times, for a move), then fsync: the new file is complete and
// on disk. `created` receives its identity.
int fill_new_file(int in, const struct stat& source_stat, int out, const CopyOptions& options, struct stat& created) {
    if (::fstat(out, &created) != 0) return errno;
    int error = copy_content(in, out, source_stat.st_size, options);
    // A moved file keeps its owner where the process may give it (as mv does); before the mode,
    // which a change of owner can clear bits of. Not being allowed is no failure: the file is
    // then the mover's, like any copy (FAT and exFAT drives have no owners at all).
    if (error == 0 && options.keep_times && ::fchown(out, source_stat.st_uid, source_stat.st_gid) != 0 &&
        errno != EPERM && errno != EINVAL)  // EINVAL: an owner this file system cannot store
        error = errno;
    if (error == 0 && ::fchmod(out, source_stat.st_mode & 07777) != 0) error = errno;
    if (error == 0 && options.keep_times) {
        const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
        if (::futimens(out, times) != 0) error = errno;
    }
    if (error == 0 && ::fsync(out) != 0) error = errno;
    return error;
}

// The target created under its name (O_EXCL), written, synced; removed again on failure. A
// process killed meanwhile leaves the partial file under that name. The last resort, for a file
// system that can neither make unnamed files nor refuse a taken name when renaming.
int copy_to_new_name(int in, const struct stat& source_stat, const fs::path& target, const CopyOptions& options,
                     struct stat& created) {
    Fd out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0) return errno;
    int error = fill_new_file(in, source_stat, out.fd, options, created);
    if (error == 0 && ::close(std::exchange(out.fd, -1)) != 0) error = errno;
    if (error != 0) {
        if (created.st_ino != 0) remove_own_target(target, created);
        else ::unlink(target.c_str());  // fstat of the new file failed: the name is still ours
    }
    return error;
}

// Where unnamed files are not made (exFAT and FAT drives, NFS): the copy is written under a
// hidden temporary name in the target's folder and renamed to the target's name, refusing a
// taken one, only once complete and synced. A process killed mid-copy leaves a hidden
// ".vesk-partial-…" file, never a partial file under the media's name. nullopt where such a
// rename cannot refuse a taken name: the caller copies under the name instead.
std::optional<int> copy_to_hidden_name(int in, const struct stat& source_stat, const fs::path& target,
                                       const CopyOptions& options, struct stat& created) {
    std::string temporary = (folder_of(target) / ".vesk-partial-XXXXXX").native();
    Fd out{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (out.fd < 0) return errno;
    struct stat taken {};
    int error = ::lstat(target.c_str(), &taken) == 0 ? EEXIST : 0;  // no copying for a name that is taken
    if (error == 0) error = fill_new_file(in, source_stat, out.fd, options, created);
    if (error == 0 && ::close(std::exchange(out.fd, -1)) != 0) error = errno;
    if (error == 0) error = rename_no_replace(temporary, target);
    if (error != 0) ::unlink(temporary.c_str());
    if (error == EINVAL) return std::nullopt;
    return error;
}

// Set in tests only, to take the path of file systems without unnamed files on one that has them.
bool unnamed_files_disabled() { return std::getenv("VESK_TEST_NO_UNNAMED_FILES") != nullptr; }

// The copy written into an unnamed file of the target's folder (O_TMPFILE) and linked under
// the target's name only once complete and synced; linking refuses a taken name. A process
// killed mid-copy leaves nothing behind. nullopt where the file system makes no unnamed files
// (or /proc is not there to link one): the caller copies under the name instead.
std::optional<int> copy_unnamed(int in, const struct stat& source_stat, const fs::path& target,
                                const CopyOptions& options, struct stat& created) {
    if (unnamed_files_disabled()) return std::nullopt;
    Fd out{::open(folder_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)};
    if (out.fd < 0) return std::nullopt;
    struct stat taken {};
    if (::lstat(target.c_str(), &taken) == 0) return EEXIST;  // no copying for a name that is taken
    if (int error = fill_new_file(in, source_stat, out.fd, options, created); error != 0) return error;
    const std::string self = "/proc/self/fd/" + std::to_string(out.fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error_of_link = errno;
        if (error_of_link == ENOENT && ::access("/proc/self/fd", F_OK) != 0) return std::nullopt;
        return error_of_link;
    }
    return 0;
}

int copy_from(int in, const struct stat& source_stat, const fs::path& target, const CopyOptions& options,
              struct stat& created) {
    // Declined before anything was read: no need to go back to the start (nor a way, for a FIFO).
    if (auto done = copy_unnamed(in, source_stat, target, options, created)) return *done;
    created = {};
    if (auto done = copy_to_hidden_name(in, source_stat, target, options, created)) return *done;
    if (::lseek(in, 0, SEEK_SET) != 0) return errno;
    created = {};
    return copy_to_new_name(in, source_stat, target, options, created);
}

std::unexpected<MoveFailure> os_failure(int error) { return std::unexpected(MoveFailure{error, os_error_text(error)}); }

// A move between file systems: a durable copy, checked, and only then the source removed.
std::expected<void, MoveFailure> move_across_file_systems(const fs::path& from, const fs::path& to,
                                                          const ByteProgress& progress) {
    auto source = open_source(from);
    if (!source) return std::unexpected(std::move(source).error());
    struct stat created {};
    const CopyOptions options{&progress, true};
    if (int error = copy_from(source->fd.fd, source->st, to, options, created); error != 0) return os_failure(error);

    // From here the copy is complete under its new name; every way out that does not finish
    // the move removes it again (only it, never a file someone put there meanwhile).
    const auto give_up = [&](MoveFailure failure) -> std::expected<void, MoveFailure> {
        remove_own_target(to, created);
        return std::unexpected(std::move(failure));
    };
    // The name must last before the source goes, or a power cut could lose both.
    if (int error = sync_folder(folder_of(to)); error != 0) return give_up({error, os_error_text(error)});

    struct stat after {}, copy {}, named {};
    if (::fstat(source->fd.fd, &after) != 0) return give_up({errno, os_error_text(errno)});
    if (!same_content_stamp(after, source->st))
        return give_up({0, path_text(from) + " changed while it was being copied to " + path_text(to) +
                               "; the copy was removed and the file left where it was"});
    if (::lstat(to.c_str(), &copy) != 0 || !same_inode(copy, created) || copy.st_size != source->st.st_size)
        return give_up({0, "the copy at " + path_text(to) + " does not have the " + std::to_string(source->st.st_size) +
                               " bytes of " + path_text(from) + "; the copy was removed and the file left where it was"});
    // Remove only the file that was copied: a name swapped meanwhile stays, and so does the copy.
    if (::lstat(from.c_str(), &named) != 0 || !same_inode(named, source->st))
        return give_up({0, path_text(from) + " was replaced while it was being copied to " + path_text(to) +
                               "; the copy was removed"});
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;  // a read-only card, a folder without write permission
        return give_up({error, os_error_text(error)});
    }
    (void)sync_folder(folder_of(from));  // the file is safe at its new name either way
    return {};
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
    if (error == EEXIST && same_regular_file(from, to)) {
        // The "other" name is this very file (a case-only change on a case-insensitive card,
        // or a second hard link): nothing can be lost, so let the plain rename do it. Asked
        // without following links, so a source swapped for a link to the target never
        // replaces the target with that link.
        if (::rename(from.c_str(), to.c_str()) == 0) return 0;
        return errno;
    }
    return error;
}

std::expected<void, MoveFailure> move_file(const fs::path& from, const fs::path& to, const ByteProgress& progress) {
    struct stat named {};
    if (::lstat(from.c_str(), &named) != 0) return os_failure(errno);
    if (!S_ISREG(named.st_mode)) return std::unexpected(MoveFailure{0, no_longer_regular(from, named.st_mode)});
    const int error = rename_no_replace(from, to);
    if (error == EXDEV) return move_across_file_systems(from, to, progress);
    if (error != 0) return os_failure(error);
    return {};
}

int copy_file_exclusive(const fs::path& source, const fs::path& target) {
    Fd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return errno;
    struct stat source_stat {};
    if (::fstat(in.fd, &source_stat) != 0) return errno;
    if (S_ISDIR(source_stat.st_mode)) return EISDIR;
    struct stat created {};
    return copy_from(in.fd, source_stat, target, CopyOptions{}, created);
}

FileOperationResult execute_file_operation(const fs::path& source, const fs::path& target,
                                           Operation operation, const ByteProgress& progress) {
    // Same path: a move changes nothing, and a copy onto itself would destroy the only file.
    if (source == target) return {};
    if (operation == Operation::Move) {
        auto moved = move_file(source, target, progress);
        if (!moved) return std::unexpected(std::move(moved).error().text);
        return {};
    }
    auto opened = open_source(source);
    if (!opened) return std::unexpected(std::move(opened).error().text);
    struct stat created {};
    const int error = copy_from(opened->fd.fd, opened->st, target, CopyOptions{&progress, false}, created);
    if (error != 0) return std::unexpected(os_error_text(error));
    return {};
}

}  // namespace vesk
