#include "core/rollback/journal_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "core/rollback/history_file.h"
#include "core/rollback/path_text.h"

namespace vesk::rollback {

namespace {

// 0 when taken, EAGAIN while another description holds it, else the errno value.
int try_lock(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // the whole file
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
    return errno == EACCES ? EAGAIN : errno;
}

// A drive or share whose driver has no locks at all, as opposed to a lock that is taken.
bool refuses_locks(int error) {
    return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

Result<JournalLock> JournalLock::acquire(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
    const auto lock_path = folder / lock_file_name;
    const auto give_up = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        // Created here or found: a lock file this run made is removed again if it cannot be used.
        int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        const bool created = fd >= 0;
        if (!created && errno == EEXIST) {
            fd = ::open(lock_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0 && errno == ENOENT) continue;  // removed by its holder in between
        }
        if (fd < 0) {
            // A folder that is not there is the user's to hear of, not the lock file inside it.
            const int error = errno;
            return fail(Error::io(error, error == ENOENT || error == ENOTDIR ? folder : lock_path));
        }
        int error = try_lock(fd);
        if (error == 0) {
            // The lock counts only while the name still leads to this file: the previous holder
            // may have removed it after this run opened it.
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::lstat(lock_path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return JournalLock(fd, lock_path);
            ::close(fd);
            continue;
        }
        ::close(fd);
        if (refuses_locks(error) && created) ::unlink(lock_path.c_str());
        if (refuses_locks(error))
            return fail(Error(ErrorKind::Io,
                              "the folder " + path_text(folder) +
                                  " cannot be locked (its drive offers no file locks: " + os_error_text(error) +
                                  "), and without a lock another run could erase this run's record from " +
                                  std::string(history_file_name) + "; nothing was done"));
        if (error != EAGAIN && error != EINTR)
            return fail(Error::io(error, lock_path));
        if (std::chrono::steady_clock::now() >= give_up)
            return fail(Error(ErrorKind::Io, "another run is using " + path_text(folder / history_file_name) +
                                                 "; try again when it has finished"));
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

JournalLock::JournalLock(JournalLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

JournalLock& JournalLock::operator=(JournalLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

JournalLock::~JournalLock() { release(); }

void JournalLock::release() noexcept {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());  // while still held: no other run can be holding this name now
    ::close(std::exchange(fd_, -1));  // closing the description releases its lock
}

}  // namespace vesk::rollback
