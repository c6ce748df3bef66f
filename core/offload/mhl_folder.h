#pragma once
// The ascmhl folder of a destination: made so that it never exists without its chain, and
// locked while one run writes or removes a generation in it.
#include <filesystem>

#include "core/result.h"

namespace vesk::offload {

// Makes "<destination>/ascmhl" unless it is there; whether it was made. Other MHL tools refuse
// a history folder without a chain, so the folder appears with its (empty) chain already
// inside: both are made under a temporary name (".ascmhl.vesk-tmp-XXXXXX") and the folder is
// then renamed into place. Such temporary folders that a killed run left are removed first.
Result<bool> make_history_folder(const std::filesystem::path& destination);

// One writer of a history at a time: an exclusive flock on the ascmhl folder itself, so that
// no lock file is left among the manifests. Held until the object goes.
class MhlFolderLock {
public:
    // Waits a few seconds for another run, then fails with "another run is writing the ASC MHL
    // history in …; try again when it has finished". On a file system without locks (some
    // network shares) there is nothing to take and the writer goes on.
    static Result<MhlFolderLock> acquire(const std::filesystem::path& folder);

    MhlFolderLock(MhlFolderLock&& other) noexcept;
    MhlFolderLock& operator=(MhlFolderLock&&) = delete;
    ~MhlFolderLock();

private:
    explicit MhlFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace vesk::offload
