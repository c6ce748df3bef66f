/*
 * Answers folder lookups from memory. A call to entries() stamps the folder with stat(), compares
 * that with the kept stamp and reads the folder again only when the two differ or the kept reading
 * was too fresh. The naming rules are kept in a second map, tied to device and inode alone. Both
 * maps are keyed by the path text as given.
 */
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
    // Tests search permission with the effective user's rights, as a stat() of an entry would.
    if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) return std::nullopt;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    Listing listing;
    std::vector<Listing::Span>& found = listing.spans_;
    bool complete = true;
    while (const dirent* entry = ::readdir(dir)) {
        // Tested before storing, so exactly `limit` entries still count as complete. readdir()
        // also returns "." and "..", so a limit of 5 leaves room for three files.
        if (found.size() >= limit) {
            complete = false;
            break;
        }
        const std::string_view name = entry->d_name;
        // Offsets, not pointers: names_ may move its buffer while it grows.
        found.push_back({listing.names_.size(), name.size(), entry->d_type});
        listing.names_.insert(listing.names_.end(), name.begin(), name.end());
    }
    ::closedir(dir);
    if (!complete) return std::nullopt;
    // The names have their final place now; the table refers to them there.
    listing.types_ = TextTable<unsigned char>(found.size());
    for (const Listing::Span& f : found) listing.types_.insert({listing.names_.data() + f.offset, f.size}, f.type);
    // Moving a vector hands over its buffer, so the views made above still point at the names.
    return listing;
}

const unsigned char* FolderListings::Listing::find_folded(std::string_view folded_name) const {
    if (!folded_built_) {
        folded_built_ = true;
        // Folded names need spans of their own, since folding can change the byte length: "ı"
        // takes two bytes, its upper case "I" one. The table is filled in a second pass, once
        // folded_names_ has stopped growing.
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        spans.reserve(spans_.size());
        for (const Span& span : spans_) {
            const std::string folded = fold_case({names_.data() + span.offset, span.size});
            spans.emplace_back(folded_names_.size(), folded.size());
            folded_names_.insert(folded_names_.end(), folded.begin(), folded.end());
        }
        folded_ = TextTable<unsigned char>(spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i)
            folded_.insert({folded_names_.data() + spans[i].first, spans[i].second}, spans_[i].type);
    }
    return folded_.find(folded_name);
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
        // With 3 s to settle, a folder changed at 10.0 and read at 12.0 is read again next time;
        // read at 13.5, it is kept. The change time counts too, because a permission change leaves
        // the modification time alone.
        kept.settled = stamped && started - std::max(stamp.modified, stamp.changed) >= settle_;
        kept.limit = limit;
        kept.listing = read(folder, limit);
    }
    return kept.listing ? &*kept.listing : nullptr;
}

const DestinationRules& FolderListings::rules(const std::string& folder) {
    struct stat info {};
    // An empty folder text means the current directory, which stat() only accepts as ".". If
    // stat() fails, nothing kept is used and the rules are learned anew.
    const bool stamped = ::stat(folder.empty() ? "." : folder.c_str(), &info) == 0;
    auto found = rules_.find(folder);
    if (found != rules_.end() && stamped && found->second.device == info.st_dev && found->second.inode == info.st_ino)
        return found->second.rules;
    ++probes_;
    KeptRules kept{stamped ? info.st_dev : 0, stamped ? info.st_ino : 0, learn_destination_rules(folder)};
    return rules_.insert_or_assign(folder, std::move(kept)).first->second.rules;
}

}  // namespace vesk
