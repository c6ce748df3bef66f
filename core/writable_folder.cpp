#include "core/writable_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include <fmt/format.h>

namespace vesk {
namespace {

// The file systems that cannot make an unnamed file say so with one of these; any other error
// is the folder's answer.
bool tmpfile_unsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A name no other process or check uses: the process id and a counter.
std::string probe_name() {
    static std::atomic<unsigned> counter{0};
    return fmt::format(".vesk-write-check-{}-{}", ::getpid(), counter.fetch_add(1));
}

Result<void> check_with_named_file(const std::filesystem::path& folder) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::filesystem::path probe = folder / probe_name();
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::unexpected(Error::io(errno, folder));
        }
        ::close(fd);
        if (::unlink(probe.c_str()) != 0) return std::unexpected(Error::io(errno, probe));
        return {};
    }
    return std::unexpected(Error::io(EEXIST, folder));
}

}  // namespace

Result<void> check_writable_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);  // an unnamed file disappears with its last descriptor
        return {};
    }
    if (!tmpfile_unsupported(errno)) return std::unexpected(Error::io(errno, folder));
    return check_with_named_file(folder);
}

}  // namespace vesk
