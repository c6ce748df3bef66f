#include "core/mxf/listed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/mxf/regxml/byte_reader.h"

namespace vesk {

namespace {

// O_NOATIME is allowed only on one's own files; once the system has refused it, files are
// opened without it, so that other people's media cost no second open each.
std::atomic<bool> noatime_refused{false};

}  // namespace

ListedFile ListedFile::open(const std::filesystem::path& path) {
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (!noatime_refused.load(std::memory_order_relaxed)) {
        const int fd = ::open(path.c_str(), flags | O_NOATIME);
        if (fd >= 0 || errno != EPERM) return ListedFile(fd);
        noatime_refused.store(true, std::memory_order_relaxed);
    }
    return ListedFile(::open(path.c_str(), flags));
}

ListedFile& ListedFile::operator=(ListedFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

ListedFile::~ListedFile() {
    if (fd_ >= 0) ::close(fd_);
}

void ListedFile::announce() const {
    if (fd_ >= 0) ::posix_fadvise(fd_, 0, regxml::FileReader::kFirstChunk, POSIX_FADV_WILLNEED);
}

}  // namespace vesk
