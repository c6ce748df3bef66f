#include "core/rollback/run_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string_view>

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

// Whether `file` is a name directly inside `folder` (as parent_path() gives it), asked of the
// text alone: the files of a run come folder by folder, so this spares building a path and
// searching the map for nearly every one.
static bool directly_in(std::string_view folder, std::string_view file) {
    if (folder.empty() || !file.starts_with(folder)) return false;
    std::string_view name = file.substr(folder.size());
    if (folder.back() != '/') {
        if (!name.starts_with('/')) return false;
        name.remove_prefix(1);
    }
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

Result<RunFolder*> RunFolders::folder_of(const fs::path& file) {
    if (last_ && directly_in(last_->path().native(), file.native())) return last_;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    auto found = folders_.find(folder);
    if (found != folders_.end()) return last_ = found->second.get();
    auto opened = VESK_TRY(RunFolder::open(folder));
    auto [it, inserted] = folders_.emplace(folder, std::make_unique<RunFolder>(std::move(opened)));
    return last_ = it->second.get();
}

}  // namespace vesk
