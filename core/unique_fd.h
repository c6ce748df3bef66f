#pragma once
// The one owner of an open file descriptor: closes it when it goes, moves but never copies (a
// copy would close the same number twice, the second time perhaps someone else's file).
//
//   UniqueFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
//   if (!fd) return fail(Error::io(errno, path));
//   ::fstat(fd.get(), &st);
//
// release() hands the number over to a new owner (fdopendir, a class member); reset() closes
// at once, where the close itself must be checked use close() instead, which says how it went.
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vesk {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Gives up ownership without closing.
    [[nodiscard]] int release() { return std::exchange(fd_, -1); }

    // Closes the descriptor held (if any) and takes `fd`.
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

    // Closes now and reports the outcome: 0, or the errno value of a failed close (a network
    // share or a full drive may report a lost write only here). Empty afterwards either way.
    int close() {
        if (fd_ < 0) return 0;
        return ::close(release()) == 0 ? 0 : errno;
    }

private:
    int fd_ = -1;
};

}  // namespace vesk
