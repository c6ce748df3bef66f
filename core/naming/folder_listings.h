#pragma once
// The folder listings the conflict check answers "is something at this target?" from, kept
// between checks of one job so that a keystroke in the naming settings does not read a folder
// of 50,000 files again. A listing is used again only while its folder shows no sign of change
// (the same folder, modification and change times) and was read well after the folder's last
// change: a file system's timestamps are coarse (a clock tick, two seconds on FAT), so a change
// within the same tick as the one before it could leave the times as they were.
//
//   FolderListings listings;                       // one per job's analysis
//   auto conflicts = find_conflicts(plan, &listings);
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/types.h>

#include "core/naming/destination_rules.h"
#include "core/naming/text_table.h"

namespace vesk {

class FolderListings {
public:
    // A folder's entries: name -> d_type.
    class Listing {
    public:
        const unsigned char* find(std::string_view name) const { return types_.find(name); }
        // The same with letter case folded (fold_case), for a folder that ignores case.
        const unsigned char* find_folded(std::string_view folded_name) const;
        std::size_t size() const { return types_.size(); }

    private:
        friend class FolderListings;
        std::vector<char> names_;  // every name, one after another (the table's views point here)
        TextTable<unsigned char> types_;
        struct Span {
            std::size_t offset, size;
            unsigned char type;
        };
        std::vector<Span> spans_;  // where each name is in names_
        // Made on the first folded lookup.
        mutable bool folded_built_ = false;
        mutable std::vector<char> folded_names_;
        mutable TextTable<unsigned char> folded_;
    };

    // `settle`: how long after its last change a folder must have been read for the listing to
    // be used again.
    explicit FolderListings(std::chrono::nanoseconds settle = std::chrono::seconds(3)) : settle_(settle) {}

    // The entries of `folder`, or nullptr when stat() must answer for each target: the folder
    // cannot be read, its entries cannot be looked up (no search permission: stat() would fail
    // where the listing shows a name), or it holds more than `limit` entries. Valid until the
    // next call.
    const Listing* entries(const std::string& folder, std::size_t limit);

    // How many times a folder was read (for tests and benchmarks).
    unsigned long reads() const { return reads_; }

    // What the file system of `folder` does with names. Learned once while the folder is the
    // same one (device and inode): the probe file it takes changes the folder's times, which
    // must not make every check probe again. Valid until the next call.
    const DestinationRules& rules(const std::string& folder);
    // How many times rules were learned (for tests).
    unsigned long probes() const { return probes_; }

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        std::chrono::nanoseconds modified{}, changed{};
        bool operator==(const Stamp&) const = default;
    };
    struct Kept {
        Stamp stamp;
        bool settled = false;  // read at least `settle` after its last change
        std::size_t limit = 0;
        std::optional<Listing> listing;
    };

    static std::optional<Listing> read(const std::string& folder, std::size_t limit);

    std::chrono::nanoseconds settle_;
    std::unordered_map<std::string, Kept> kept_;
    unsigned long reads_ = 0;
    struct KeptRules {
        dev_t device = 0;
        ino_t inode = 0;
        DestinationRules rules;
    };
    std::unordered_map<std::string, KeptRules> rules_;
    unsigned long probes_ = 0;
};

}  // namespace vesk
