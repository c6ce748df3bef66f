#include "core/rollback/file_operation.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/regular_file.h"
#include "core/rollback/drive_refusals.h"
#include "core/rollback/partial_files.h"
#include "core/rollback/path_text.h"
#include "core/unique_fd.h"

namespace vesk {

namespace fs = std::filesystem;

namespace {

// A file of the run: its folder, its name there, and its whole path for messages.
struct FileAt {
    RunFolder& folder;
    std::string name;
    fs::path path;
};

Result<FileAt> file_at(const fs::path& path, RunFolders& folders) {
    RunFolder* folder = VESK_TRY(folders.folder_of(path));
    return FileAt{*folder, path.filename().native(), path};
}

std::unexpected<Error> os_failure(int error) { return fail(Error::io(error)); }
std::unexpected<Error> refusal(std::string text) { return fail(Error::refused(std::move(text))); }

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool same_content_stamp(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

int lstat_at(const FileAt& file, struct stat& st) {
    return ::fstatat(file.folder.fd(), file.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// Both names hold the very same regular file, compared without following links: two spellings
// that a case-insensitive file system folds together, or two hard links.
bool same_regular_file(const FileAt& a, const FileAt& b) {
    struct stat sa {}, sb {};
    return lstat_at(a, sa) == 0 && lstat_at(b, sb) == 0 && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) &&
           same_inode(sa, sb);
}

// Makes the names in a folder last: after a new link, before anything relies on it.
int sync_folder(const RunFolder& folder) {
    if (::fsync(folder.fd()) != 0 && errno != EINVAL) return errno;  // EINVAL: a drive that cannot
    return 0;
}

std::string no_longer_regular(const fs::path& path, mode_t mode) {
    return path_text(path) + " is no longer a regular file (it is " + file_kind_text(mode) + "); left untouched";
}

// The source of a move or copy, opened without following a final link and without blocking,
// and refused unless it is a regular file. Its kind is asked before the opening (opening some
// devices acts) and again on the descriptor, for a name swapped in between.
struct Source {
    UniqueFd fd;
    struct stat st {};
};

Result<Source> open_source(const FileAt& file) {
    struct stat named {};
    if (int error = lstat_at(file, named); error != 0) return os_failure(error);
    if (!S_ISREG(named.st_mode)) return refusal(no_longer_regular(file.path, named.st_mode));
    Source source;
    source.fd.reset(::openat(file.folder.fd(), file.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!source.fd) {
        const int error = errno;
        if (error == ELOOP) return refusal(no_longer_regular(file.path, S_IFLNK));
        return os_failure(error);
    }
    if (::fstat(source.fd.get(), &source.st) != 0) return os_failure(errno);
    if (!S_ISREG(source.st.st_mode)) return refusal(no_longer_regular(file.path, source.st.st_mode));
    return source;
}

// ---- Renames that never replace ------------------------------------------------------------

int plain_rename(const FileAt& from, const FileAt& to) {
    return ::renameat(from.folder.fd(), from.name.c_str(), to.folder.fd(), to.name.c_str()) == 0 ? 0 : errno;
}

// A taken name that is the source itself (a case-only change on a case-insensitive card, or a
// second hard link): nothing can be lost, so the plain rename does it. Asked without following
// links, so a source swapped for a link to the target never replaces the target with that link.
int rename_onto_itself_or(int error, const FileAt& from, const FileAt& to) {
    if (error == EEXIST && same_regular_file(from, to)) return plain_rename(from, to);
    return error;
}

// nullopt where the drive does not take the flag.
std::optional<int> rename_with_flag(const FileAt& from, const FileAt& to) {
    if (::renameat2(from.folder.fd(), from.name.c_str(), to.folder.fd(), to.name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EINVAL) return std::nullopt;
    return rename_onto_itself_or(errno, from, to);
}

// nullopt where the drive has no hard links.
std::optional<int> rename_by_link(const FileAt& from, const FileAt& to) {
    if (::linkat(from.folder.fd(), from.name.c_str(), to.folder.fd(), to.name.c_str(), 0) != 0) {
        const int error = errno;
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK) return std::nullopt;
        return rename_onto_itself_or(error, from, to);
    }
    if (::unlinkat(from.folder.fd(), from.name.c_str(), 0) != 0) {
        const int error = errno;
        ::unlinkat(to.folder.fd(), to.name.c_str(), 0);  // the link just made; the file stays under its old name
        return error;
    }
    return 0;
}

// The new name created exclusively as a placeholder of this run's own, then the file renamed
// over it. Another run cannot take the name meanwhile (it waits for the journal's lock); a
// file put there by anything else in between is noticed (the name no longer holds the
// placeholder) and left alone. A run killed between the two steps leaves the placeholder,
// which the next run or undo in the folder removes (partial_files.h).
int rename_over_placeholder(const FileAt& from, const FileAt& to) {
    struct stat placeholder {};
    {
        UniqueFd made{::openat(to.folder.fd(), to.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
        if (!made) return rename_onto_itself_or(errno, from, to);
        const auto& marker = rollback::placeholder_content;
        if (::write(made.get(), marker.data(), marker.size()) != static_cast<ssize_t>(marker.size()) ||
            ::fstat(made.get(), &placeholder) != 0) {
            const int error = errno != 0 ? errno : EIO;
            ::unlinkat(to.folder.fd(), to.name.c_str(), 0);
            return error;
        }
    }
    const auto holds_placeholder = [&] {
        struct stat now {};
        return lstat_at(to, now) == 0 && same_inode(now, placeholder) && now.st_size == placeholder.st_size;
    };
    const auto remove_placeholder = [&] {
        if (holds_placeholder()) ::unlinkat(to.folder.fd(), to.name.c_str(), 0);
    };
    if (!holds_placeholder()) return EEXIST;
    if (int error = plain_rename(from, to); error != 0) {
        remove_placeholder();
        return error;
    }
    return 0;
}

// 0, or the errno value (EEXIST when the name is taken, EXDEV across file systems).
int rename_no_replace_at(const FileAt& from, const FileAt& to) {
    if (from.folder.device() != to.folder.device()) return EXDEV;
    NoReplaceWay& way = to.folder.no_replace_way;
    if (way == NoReplaceWay::Unknown || way == NoReplaceWay::Flag) {
        if (auto done = rename_with_flag(from, to)) {
            way = NoReplaceWay::Flag;
            return *done;
        }
        way = NoReplaceWay::HardLink;
    }
    if (way == NoReplaceWay::HardLink) {
        if (auto done = rename_by_link(from, to)) return *done;
        way = NoReplaceWay::Placeholder;
    }
    return rename_over_placeholder(from, to);
}

// ---- Copies --------------------------------------------------------------------------------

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
        if (n == 0) {
            if (copied > unsynced_from) report(options, copied, size);
            return 0;
        }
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

// Whether a name holds the copy this run made. By inode where the drive keeps one per file; a
// network share (sshfs) numbers files by name, so a copy renamed into place shows another
// inode there, and the size and modification time it was finished with identify it instead.
bool is_own_copy(const struct stat& now, const struct stat& created) {
    return S_ISREG(now.st_mode) &&
           (same_inode(now, created) ||
            (now.st_size == created.st_size && now.st_mtim.tv_sec == created.st_mtim.tv_sec &&
             now.st_mtim.tv_nsec == created.st_mtim.tv_nsec));
}

// Removes a copy, but only while the name still holds the file this copy created.
void remove_own_target(const FileAt& target, const struct stat& created) {
    struct stat now {};
    if (lstat_at(target, now) == 0 && is_own_copy(now, created)) ::unlinkat(target.folder.fd(), target.name.c_str(), 0);
}

// Content, permission bits (and owner and times, for a move), then fsync: the new file is
// complete and on disk. `created` receives its identity. What the drive cannot store (owners
// and modes on FAT and exFAT) is no failure: the file then has the drive's own, like any copy.
int fill_new_file(int in, const struct stat& source_stat, int out, const CopyOptions& options, struct stat& created) {
    if (::fstat(out, &created) != 0) return errno;
    int error = copy_content(in, out, source_stat.st_size, options);
    // Before the mode, which a change of owner can clear bits of.
    if (error == 0 && options.keep_times && ::fchown(out, source_stat.st_uid, source_stat.st_gid) != 0 &&
        !rollback::is_unstorable_attribute(errno))
        error = errno;
    if (error == 0 && ::fchmod(out, source_stat.st_mode & 07777) != 0 && !rollback::is_unstorable_attribute(errno))
        error = errno;
    if (error == 0 && options.keep_times) {
        const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
        if (::futimens(out, times) != 0 && !rollback::is_unstorable_attribute(errno)) error = errno;
    }
    if (error == 0 && ::fsync(out) != 0) error = errno;
    if (error == 0 && ::fstat(out, &created) != 0) error = errno;  // its size and time as finished
    return error;
}

std::string random_suffix() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s(6, 'x');
    for (char& c : s) c = alphabet[engine() % (sizeof alphabet - 1)];
    return s;
}

// A new hidden partial file in the folder, created exclusively and marked as being written.
std::optional<std::pair<UniqueFd, std::string>> create_partial(const RunFolder& folder, int& error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = std::string(rollback::partial_prefix) + random_suffix();
        UniqueFd fd{::openat(folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
        if (fd) {
            rollback::mark_partial_in_use(fd.get());
            return std::pair{std::move(fd), std::move(name)};
        }
        if (errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
    }
    error = EEXIST;
    return std::nullopt;
}

// Where unnamed files are not made (exFAT, FAT, NTFS, network shares): the copy is written once
// under a hidden name in the target's folder and renamed to the target's name, refusing a taken
// one, only once complete and synced. A process killed mid-copy leaves a hidden
// ".vesk-partial-…" file, which the next run or undo in that folder removes; never a partial
// file under the media's name.
int copy_to_hidden_name(int in, const struct stat& source_stat, const FileAt& target, const CopyOptions& options,
                        struct stat& created) {
    struct stat taken {};
    if (lstat_at(target, taken) == 0) return EEXIST;  // no copying for a name that is taken
    int error = 0;
    auto partial = create_partial(target.folder, error);
    if (!partial) return error;
    auto& [out, name] = *partial;
    const FileAt hidden{target.folder, name, target.folder.path() / name};
    error = fill_new_file(in, source_stat, out.get(), options, created);
    if (error == 0) error = rename_no_replace_at(hidden, target);
    if (error != 0) ::unlinkat(target.folder.fd(), name.c_str(), 0);
    return error;  // the lock goes with the descriptor, after the rename
}

// Set in tests only, to take the path of file systems without unnamed files on one that has them.
bool unnamed_files_disabled() { return std::getenv("VESK_TEST_NO_UNNAMED_FILES") != nullptr; }

// The copy written into an unnamed file of the target's folder (O_TMPFILE) and linked under
// the target's name only once complete and synced; linking refuses a taken name. A process
// killed mid-copy leaves nothing behind. nullopt where the drive makes no unnamed files (or
// /proc is not there to link one): the caller copies under a hidden name instead.
std::optional<int> copy_unnamed(int in, const struct stat& source_stat, const FileAt& target,
                                const CopyOptions& options, struct stat& created) {
    RunFolder& folder = target.folder;
    if (!folder.makes_unnamed_files || unnamed_files_disabled()) return std::nullopt;
    UniqueFd out{::openat(folder.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)};
    if (!out) {
        folder.makes_unnamed_files = false;
        return std::nullopt;
    }
    struct stat taken {};
    if (lstat_at(target, taken) == 0) return EEXIST;  // no copying for a name that is taken
    if (int error = fill_new_file(in, source_stat, out.get(), options, created); error != 0) return error;
    const std::string self = "/proc/self/fd/" + std::to_string(out.get());
    if (::linkat(AT_FDCWD, self.c_str(), folder.fd(), target.name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error_of_link = errno;
        if (error_of_link == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
            folder.makes_unnamed_files = false;
            return std::nullopt;
        }
        return error_of_link;
    }
    return 0;
}

int copy_from(int in, const struct stat& source_stat, const FileAt& target, const CopyOptions& options,
              struct stat& created) {
    // Declined before anything was read: no need to go back to the start (nor a way, for a FIFO).
    if (auto done = copy_unnamed(in, source_stat, target, options, created)) return *done;
    created = {};
    return copy_to_hidden_name(in, source_stat, target, options, created);
}

// A move between file systems: a durable copy, checked, and only then the source removed.
Result<void> move_across_file_systems(const FileAt& from, const FileAt& to, const ByteProgress& progress) {
    auto source = VESK_TRY(open_source(from));
    struct stat created {};
    const CopyOptions options{&progress, true};
    if (int error = copy_from(source.fd.get(), source.st, to, options, created); error != 0) return os_failure(error);

    // From here the copy is complete under its new name; every way out that does not finish
    // the move removes it again (only it, never a file someone put there meanwhile).
    const auto give_up = [&](Error failure) -> Result<void> {
        remove_own_target(to, created);
        return fail(std::move(failure));
    };
    // The name must last before the source goes, or a power cut could lose both.
    if (int error = sync_folder(to.folder); error != 0) return give_up(Error::io(error));

    struct stat after {}, copy {}, named {};
    if (::fstat(source.fd.get(), &after) != 0) return give_up(Error::io(errno));
    if (!same_content_stamp(after, source.st))
        return give_up(Error(ErrorKind::Refused, path_text(from.path) + " changed while it was being copied to " +
                                                path_text(to.path) +
                                                "; the copy was removed and the file left where it was"));
    if (lstat_at(to, copy) != 0 || !is_own_copy(copy, created) || copy.st_size != source.st.st_size)
        return give_up(Error(ErrorKind::Refused, "the copy at " + path_text(to.path) + " does not have the " +
                                                std::to_string(source.st.st_size) + " bytes of " + path_text(from.path) +
                                                "; the copy was removed and the file left where it was"));
    // Remove only the file that was copied: a name swapped meanwhile stays, and so does the copy.
    if (lstat_at(from, named) != 0 || !same_inode(named, source.st))
        return give_up(Error(ErrorKind::Refused, path_text(from.path) + " was replaced while it was being copied to " +
                                                path_text(to.path) + "; the copy was removed"));
    if (::unlinkat(from.folder.fd(), from.name.c_str(), 0) != 0)
        return give_up(Error::io(errno));  // a read-only card, a folder without write permission
    (void)sync_folder(from.folder);  // the file is safe at its new name either way
    return {};
}

Result<void> move_at(const FileAt& from, const FileAt& to, const ByteProgress& progress) {
    struct stat named {};
    if (int error = lstat_at(from, named); error != 0) return os_failure(error);
    if (!S_ISREG(named.st_mode)) return refusal(no_longer_regular(from.path, named.st_mode));
    const int error = rename_no_replace_at(from, to);
    if (error == EXDEV) return move_across_file_systems(from, to, progress);
    if (error != 0) return os_failure(error);
    return {};
}

}  // namespace

Result<void> rename_no_replace(const fs::path& from, const fs::path& to, RunFolders& folders) {
    const FileAt source = VESK_TRY(file_at(from, folders));
    const FileAt target = VESK_TRY(file_at(to, folders));
    if (int error = rename_no_replace_at(source, target); error != 0) return os_failure(error);
    return {};
}

Result<void> rename_no_replace(const fs::path& from, const fs::path& to) {
    RunFolders folders;
    return rename_no_replace(from, to, folders);
}

Result<void> move_file(const fs::path& from, const fs::path& to, const ByteProgress& progress, RunFolders& folders) {
    const FileAt source = VESK_TRY(file_at(from, folders));
    const FileAt target = VESK_TRY(file_at(to, folders));
    return move_at(source, target, progress);
}

Result<void> move_file(const fs::path& from, const fs::path& to, const ByteProgress& progress) {
    RunFolders folders;
    return move_file(from, to, progress, folders);
}

Result<void> copy_file_exclusive(const fs::path& source, const fs::path& target) {
    UniqueFd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (!in) return os_failure(errno);
    struct stat source_stat {};
    if (::fstat(in.get(), &source_stat) != 0) return os_failure(errno);
    if (S_ISDIR(source_stat.st_mode)) return os_failure(EISDIR);
    RunFolders folders;
    const FileAt to = VESK_TRY(file_at(target, folders));
    struct stat created {};
    if (int error = copy_from(in.get(), source_stat, to, CopyOptions{}, created); error != 0) return os_failure(error);
    return {};
}

Result<void> execute_file_operation(const fs::path& source, const fs::path& target, Operation operation,
                                    const ByteProgress& progress, RunFolders& folders) {
    // Same path: a move changes nothing, and a copy onto itself would destroy the only file.
    if (source == target) return {};
    const FileAt from = VESK_TRY(file_at(source, folders));
    const FileAt to = VESK_TRY(file_at(target, folders));
    if (operation == Operation::Move) return move_at(from, to, progress);
    auto opened = VESK_TRY(open_source(from));
    struct stat created {};
    if (int error = copy_from(opened.fd.get(), opened.st, to, CopyOptions{&progress, false}, created); error != 0)
        return os_failure(error);
    return {};
}

Result<void> execute_file_operation(const fs::path& source, const fs::path& target, Operation operation,
                                    const ByteProgress& progress) {
    RunFolders folders;
    return execute_file_operation(source, target, operation, progress, folders);
}

}  // namespace vesk
