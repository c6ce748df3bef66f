#include "core/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>


namespace vesk {

std::string file_kind_text(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

Error not_regular_file(const std::filesystem::path& path, mode_t mode) {
    return Error(ErrorKind::Refused, "not a regular file (it is " + file_kind_text(mode) + ")", 0, path);
}

Result<RegularFile> RegularFile::open(const std::filesystem::path& path) {
    // Asked first, because merely opening some devices acts (a tape rewinds, a modem line
    // hangs up); asked again on the descriptor, for a name swapped in between.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return fail(not_regular_file(path, before.st_mode));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(Error::io(errno, path));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(Error::io(error, path));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(not_regular_file(path, st.st_mode));
    }
    return RegularFile(fd, st);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vesk
