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

}  // namespace vesk::rollback
