#include "core/rollback/run_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace vesk {

namespace fs = std::filesystem;

Result<RunFolder> RunFolder::open(const fs::path& path) {
    UniqueFd fd{::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!fd) return fail(Error::io(errno, path));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(Error::io(errno, path));
    return RunFolder(std::move(fd), path, st.st_dev, st.st_ino);
}

bool RunFolder::still_in_place() const {
    struct stat named {};
    return ::stat(path_.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_;
}

Result<RunFolder*> RunFolders::folder_of(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    auto found = folders_.find(folder);
    if (found != folders_.end()) return found->second.get();
    auto opened = VESK_TRY(RunFolder::open(folder));
    auto [it, inserted] = folders_.emplace(folder, std::make_unique<RunFolder>(std::move(opened)));
    return it->second.get();
}

}  // namespace vesk
