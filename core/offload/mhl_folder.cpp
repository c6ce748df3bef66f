/*
 * Creates a destination's history folder and guards it with a lock. Creation builds the folder
 * under a temporary name and renames it into place, telling the caller whether this call made it.
 * The lock is a separate step that opens the finished folder, so the folder has to exist before it
 * is acquired.
 */
#include "core/offload/mhl_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "core/offload/durable_file.h"
#include "core/offload/mhl_chain.h"
#include "core/utf8.h"

namespace vesk::offload {

namespace fs = std::filesystem;

namespace {

// The process's umask, read without changing it (umask(2) would change it for every thread a
// moment): Linux reports it in /proc/self/status.
mode_t current_umask() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    // 022 stands when the file cannot be opened or has no Umask line.
    unsigned mask = 022;
    if (!status) return mask;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
    std::fclose(status);
    return static_cast<mode_t>(mask);
}

constexpr std::string_view folder_temporary_prefix = ".ascmhl.vesk-tmp-";

// Folders a process killed while it began a history left in the destination.
void remove_stale_folder_temporaries(const fs::path& destination) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::directory_iterator(destination, ec)) {
        if (!entry.path().filename().string().starts_with(folder_temporary_prefix)) continue;
        const auto made = entry.last_write_time(ec);
        // A younger folder may belong to a run that is still filling it. One whose time cannot be
        // read is left alone as well.
        if (!ec && now - made > std::chrono::minutes(1)) fs::remove_all(entry.path(), ec);
    }
}

}  // namespace

Result<bool> make_history_folder(const fs::path& destination) {
    const fs::path folder = destination / mhl_folder_name;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return fail(Error::io(ENOTDIR, folder));
        return false;
    }
    if (errno != ENOENT) return fail(Error::io(errno, folder));
    remove_stale_folder_temporaries(destination);
    // Placed in the destination itself so that the later rename stays within one file system.
    std::string temporary = (destination / (std::string(folder_temporary_prefix) + "XXXXXX")).native();
    if (!::mkdtemp(temporary.data())) return fail(Error::io(errno, destination));
    auto give_up = [&](Error error) {
        std::error_code ec;
        fs::remove_all(temporary, ec);
        return fail(std::move(error));
    };
    // mkdtemp creates the folder with mode 0700. This gives it the mode a plain mkdir would: with
    // umask 022, 0777 becomes 0755.
    if (::chmod(temporary.c_str(), 0777 & ~current_umask()) != 0) return give_up(Error::io(errno, folder));
    if (auto chain = write_new_file_durably(fs::path(temporary) / mhl_chain_file_name, empty_chain_xml()); !chain)
        return give_up(std::move(chain).error().with_path(folder));
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) {
        const int e = errno;
        // Another run began the history meanwhile: use that one.
        if (e == EEXIST || e == ENOTEMPTY) {
            std::error_code ec;
            fs::remove_all(temporary, ec);
            return false;
        }
        // EINVAL and ENOSYS mean that the file system or kernel lacks RENAME_NOREPLACE. Plain
        // rename can replace only an empty folder, so a history that already holds its chain makes
        // it fail instead of being overwritten.
        if ((e != EINVAL && e != ENOSYS) || ::rename(temporary.c_str(), folder.c_str()) != 0)
            return give_up(Error::io(e, folder));
    }
    sync_folder(destination);
    return true;
}

Result<MhlFolderLock> MhlFolderLock::acquire(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(Error::io(errno, folder));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        if (e == EINTR) continue;
        if (e == ENOLCK || e == EOPNOTSUPP) break;
        // Only a lock held elsewhere is waited for, with a try every 20 ms for about 5 seconds;
        // other errors end the wait at once.
        if (e != EWOULDBLOCK || std::chrono::steady_clock::now() > deadline) {
            ::close(fd);
            if (e != EWOULDBLOCK) return fail(Error::io(e, folder));
            return fail(Error(ErrorKind::Io, "another run is writing the ASC MHL history in " +
                                                 utf8_lossy(folder.native()) + "; try again when it has finished"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return MhlFolderLock(fd);
}

// The source is left with -1, so its destructor does not close the descriptor the new object now
// owns.
MhlFolderLock::MhlFolderLock(MhlFolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

MhlFolderLock::~MhlFolderLock() {
    // Closing the descriptor also releases the flock, so no separate unlock is needed.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vesk::offload
