#include "core/naming/folder_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace vesk {

namespace {

std::chrono::nanoseconds since_epoch(const timespec& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

std::chrono::nanoseconds now() {
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return since_epoch(time);
}

}  // namespace

std::optional<FolderListings::Listing> FolderListings::read(const std::string& folder, std::size_t limit) {
    if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) return std::nullopt;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    Listing listing;
    bool complete = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (listing.size() >= limit) {
            complete = false;
            break;
        }
        listing.emplace(entry->d_name, entry->d_type);
    }
    ::closedir(dir);
    if (!complete) return std::nullopt;
    return listing;
}

const FolderListings::Listing* FolderListings::entries(const std::string& folder, std::size_t limit) {
    // The clock is read before the folder, so that "read after the last change" errs on the
    // side of reading again.
    const std::chrono::nanoseconds started = now();
    struct stat info;
    const bool stamped = ::stat(folder.c_str(), &info) == 0;
    const Stamp stamp = stamped ? Stamp{info.st_dev, info.st_ino, since_epoch(info.st_mtim), since_epoch(info.st_ctim)}
                                : Stamp{};
    Kept& kept = kept_[folder];
    // A listing given up for its size stands only for as large a share of the folder.
    const bool reusable = stamped && kept.settled && kept.stamp == stamp && (kept.listing || kept.limit >= limit);
    if (!reusable) {
        ++reads_;
        kept.stamp = stamp;
        kept.settled = stamped && started - std::max(stamp.modified, stamp.changed) >= settle_;
        kept.limit = limit;
        kept.listing = read(folder, limit);
    }
    return kept.listing ? &*kept.listing : nullptr;
}

}  // namespace vesk
