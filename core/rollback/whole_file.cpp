#include "core/rollback/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>

#include "core/rollback/drive_refusals.h"
#include "core/unique_fd.h"

namespace vesk::rollback {

namespace {

std::string random_suffix() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string s(6, 'x');
    for (char& c : s) c = alphabet[engine() % (sizeof alphabet - 1)];
    return s;
}

Result<void> write_all(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::io(errno, path));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Failures name the target: the temporary file is an implementation detail that is gone again
// by the time anyone reads the message.
Result<void> fill_and_sync(int fd, const std::filesystem::path& target, std::string_view bytes) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0 &&
        !is_unstorable_attribute(errno))
        return fail(Error::io(errno, target));
    VESK_TRY_VOID(write_all(fd, bytes, target));
    if (::fsync(fd) != 0) return fail(Error::io(errno, target));
    return {};
}

}  // namespace

// Creates the temporary file exclusively, retrying on the unlikely clash of names.
Result<std::pair<int, std::filesystem::path>> create_temporary(const std::filesystem::path& folder,
                                                               std::string_view prefix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto path = folder / (std::string(prefix) + random_suffix());
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return std::pair{fd, path};
        if (errno != EEXIST) return fail(Error::io(errno, folder));
    }
    return fail(Error::io(EEXIST, folder));
}

void sync_folder(const std::filesystem::path& folder) {
    // Best effort: the new content is already safe in the file; this makes the rename last.
    const UniqueFd fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fd) ::fsync(fd.get());
}

Result<std::string> read_whole_file(const std::filesystem::path& path, std::size_t limit) {
    // Only a regular file is read: a FIFO under a history file's name would block the opening
    // (and the window, which looks for history when a folder is dropped) until a writer came,
    // and a link to a device such as /dev/zero would be read until memory ran out.
    const UniqueFd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (!fd) return fail(Error::io(errno, path));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(Error::io(errno, path));
    if (S_ISDIR(st.st_mode)) return fail(Error::io(EISDIR, path));
    if (!S_ISREG(st.st_mode)) return fail(Error::io(EINVAL, path));
    if (static_cast<std::uint64_t>(st.st_size) > limit) return fail(Error::io(EFBIG, path));
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Error::io(errno, path));
        }
        if (n == 0) return content;
        // A file that grows while it is read is held to the same limit.
        if (content.size() + static_cast<std::size_t>(n) > limit) return fail(Error::io(EFBIG, path));
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

Result<void> write_file_durably(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    auto [raw_fd, temporary] = VESK_TRY(create_temporary(folder));
    UniqueFd fd{raw_fd};
    auto written = fill_and_sync(fd.get(), target, bytes);
    if (written) {
        if (int error = fd.close(); error != 0) written = fail(Error::io(error, target));
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) != 0) written = fail(Error::io(errno, target));
    if (!written) {
        ::unlink(temporary.c_str());
        return written;
    }
    sync_folder(folder);
    return {};
}

}  // namespace vesk::rollback
