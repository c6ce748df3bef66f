#include "core/rollback/partial_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/unique_fd.h"

namespace vesk::rollback {

namespace {

constexpr std::size_t partial_suffix_length = 6;

bool take_write_lock(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

std::vector<std::string> partial_names(int dir_fd) {
    std::vector<std::string> names;
    const int own = ::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return names;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        if (is_partial_file_name(entry->d_name)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

}  // namespace

bool is_partial_file_name(std::string_view name) {
    if (!name.starts_with(partial_prefix) || name.size() != partial_prefix.size() + partial_suffix_length)
        return false;
    for (unsigned char c : name.substr(partial_prefix.size()))
        if (!std::isalnum(c)) return false;
    return true;
}

void mark_partial_in_use(int fd) { (void)take_write_lock(fd); }

void remove_abandoned_partials(const std::filesystem::path& folder) {
    const UniqueFd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!dir) return;
    for (const auto& name : partial_names(dir.get())) {
        // Opened without following a link and without blocking, and only a regular file counts.
        const UniqueFd file{::openat(dir.get(), name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
        struct stat st {};
        if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A copy still writing holds the lock; where locks are not offered nothing is removed,
        // as a living copy could not be told from a dead one.
        if (!take_write_lock(file.get())) continue;
        struct stat named {};
        if (::fstatat(dir.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            ::unlinkat(dir.get(), name.c_str(), 0);
    }
}

namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What an interrupted rename left under the new name that is not the file itself, given the
// file at the new name (opened) and the original's state.
bool is_leftover(int fd, const struct stat& at_new, bool original_there, const struct stat& original) {
    // A second hard link made by the link-and-unlink rename (NTFS, shares): the original name
    // still holds the file. Two links, not two spellings of one name on a case-insensitive
    // drive, which show the same inode with a single link.
    if (original_there && same_file(at_new, original)) return at_new.st_nlink >= 2;
    // A placeholder created but not yet written: an empty file is no media, and it goes only
    // while the file it was to take the name of is still in place.
    if (at_new.st_size == 0) return original_there;
    if (static_cast<std::size_t>(at_new.st_size) != placeholder_content.size()) return false;
    std::string content(placeholder_content.size(), '\0');
    return ::pread(fd, content.data(), content.size(), 0) == static_cast<ssize_t>(content.size()) &&
           content == placeholder_content;
}

}  // namespace

void settle_interrupted_renames(const std::vector<RollbackRecord>& runs) {
    for (const RollbackRecord& run : runs)
        for (const RollbackEntry& entry : run.entries) {
            if (entry.status != EntryStatus::Planned || entry.new_path == entry.original_path) continue;
            const UniqueFd file{::open(entry.new_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
            struct stat at_new {}, original {}, named {};
            if (!file || ::fstat(file.get(), &at_new) != 0 || !S_ISREG(at_new.st_mode)) continue;
            const bool original_there =
                ::lstat(entry.original_path.c_str(), &original) == 0 && S_ISREG(original.st_mode);
            if (!is_leftover(file.get(), at_new, original_there, original)) continue;
            if (::lstat(entry.new_path.c_str(), &named) == 0 && same_file(named, at_new))
                ::unlink(entry.new_path.c_str());
        }
}

}  // namespace vesk::rollback
