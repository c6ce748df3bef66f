#include "core/offload/durable_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vesk::offload {

namespace {

constexpr std::string_view temporary_prefix = ".vesk-tmp-";

std::filesystem::path folder_of(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// A synced temporary file with the bytes, beside the target; its name starts with a dot, never
// ends like a manifest (so no reader of the folder takes it for one) and is short whatever the
// target's length.
Result<std::filesystem::path> synced_temporary(const std::filesystem::path& target, std::string_view bytes) {
    std::string name = (folder_of(target) / (std::string(temporary_prefix) + "XXXXXX")).native();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(Error::io(errno, target));
    auto give_up = [&](int e) {
        ::close(fd);
        ::unlink(name.c_str());
        return fail(Error::io(e, target));
    };
    if (::fchmod(fd, 0644) != 0) return give_up(errno);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return give_up(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(fd) != 0) return give_up(errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(name.c_str());
        return fail(Error::io(e, target));
    }
    return std::filesystem::path(name);
}

// Gives the temporary file the target's name unless that name is taken. File systems without
// renameat2's no-replace mode get a hard link instead, which fails the same way.
int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    return errno;
}

}  // namespace

void remove_stale_temporaries(const std::filesystem::path& folder, std::chrono::seconds age) {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.path().filename().string().starts_with(temporary_prefix)) continue;
        const auto written = entry.last_write_time(ec);
        if (!ec && now - written > age) std::filesystem::remove(entry.path(), ec);
    }
}

void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

Result<void> write_new_file_durably(const std::filesystem::path& target, std::string_view bytes) {
    const auto temporary = VESK_TRY(synced_temporary(target, bytes));
    if (const int e = rename_without_replacing(temporary, target); e != 0) {
        ::unlink(temporary.c_str());
        return fail(Error::io(e, target));
    }
    sync_folder(folder_of(target));
    return {};
}

Result<void> replace_file_durably(const std::filesystem::path& target, std::string_view bytes) {
    const auto temporary = VESK_TRY(synced_temporary(target, bytes));
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        return fail(Error::io(e, target));
    }
    sync_folder(folder_of(target));
    return {};
}

}  // namespace vesk::offload
