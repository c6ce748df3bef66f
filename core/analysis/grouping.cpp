#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/analysis/file_group.h"

namespace vesk {

namespace {

// The folder part of a path's text (what parent_path() would give), without building a path.
std::string_view parent_text(const CompactPath& path) {
    std::string_view text = path.native();
    const auto slash = text.rfind('/');
    if (slash == std::string_view::npos) return {};
    // "/a.mxf" and "//a.mxf" live in the root; otherwise drop the separator run.
    std::size_t end = slash;
    while (end > 0 && text[end - 1] == '/') --end;
    return end == 0 ? text.substr(0, slash + 1) : text.substr(0, end);
}

// A key two folders share exactly when they are equal component by component: a run of '/'
// separates components just as one does, everything else compares as it stands. A folder
// without a run is its own key; another's key is kept in `storage`.
std::string_view folder_key(std::string_view folder, std::deque<std::string>& storage) {
    if (folder.find("//") == std::string_view::npos) return folder;
    std::string key;
    key.reserve(folder.size());
    for (char c : folder)
        if (c != '/' || key.empty() || key.back() != '/') key.push_back(c);
    return storage.emplace_back(std::move(key));
}

// Where a package's classified video files sit: the class of the first one in each folder, and
// the class of the package's first one of all.
struct VideoClasses {
    Resolution first;
    std::unordered_map<std::string_view, Resolution> by_folder;
};

// An unclassified file (audio, or video no clue decided) takes the class of its package's
// video file in the same folder, else of the package's first classified video file; this keeps
// a clip's camera-original and proxy copies apart when one job holds both.
Resolution inherited(const VideoClasses& videos, std::string_view key) {
    const auto same = videos.by_folder.find(key);
    return same != videos.by_folder.end() ? same->second : videos.first;
}

Resolution resolution_in(std::string_view folder, const MxfFile& file, std::uint64_t threshold_mbps) {
    return Resolution::detect_in(folder.empty() ? std::string_view(".") : folder, file.metadata.codec,
                              file.metadata.bit_rate, threshold_mbps);
}

}  // namespace

const MxfFile* FileGroup::video_file() const {
    for (const auto& file : files)
        if (file->track.track_type == TrackType::Video) return &*file;
    return nullptr;
}

Resolution file_resolution(const MxfFile& file, std::uint64_t threshold_mbps) {
    return resolution_in(parent_text(file.path), file, threshold_mbps);
}

std::vector<FileGroup> group_files(std::vector<MxfFile> files, std::uint64_t threshold_mbps) {
    std::vector<FileRecord> records;
    records.reserve(files.size());
    for (auto& file : files) records.emplace_back(std::move(file));  // the strings move, nothing is copied
    return group_records(std::move(records), threshold_mbps);
}

std::vector<FileGroup> group_records(std::vector<FileRecord> records, std::uint64_t threshold_mbps) {
    // Everything is decided on views into the records first; the records move into their
    // groups last (the files themselves never move or copy).
    std::vector<std::string_view> folders;
    std::vector<Resolution> resolutions;
    folders.reserve(records.size());
    resolutions.reserve(records.size());
    std::deque<std::string> keys;
    // The files of a folder come one after another, video and audio in turn: the classes of
    // the last few distinct clues (folder, codec, bit rate) are kept.
    struct Clues {
        std::string_view folder;
        const std::optional<std::string>* codec = nullptr;
        std::optional<std::uint64_t> bit_rate;
        Resolution resolution;
    };
    std::array<Clues, 4> recent{};
    std::size_t known = 0;
    for (const MxfFile& file : records) {
        const std::string_view folder = parent_text(file.path);
        const Clues* same = nullptr;
        for (std::size_t k = 0; k < std::min(known, recent.size()) && !same; ++k)
            if (recent[k].folder == folder && *recent[k].codec == file.metadata.codec &&
                recent[k].bit_rate == file.metadata.bit_rate)
                same = &recent[k];
        Resolution resolution;
        if (same) {
            resolution = same->resolution;
        } else {
            resolution = resolution_in(folder, file, threshold_mbps);
            recent[known++ % recent.size()] = Clues{folder, &file.metadata.codec, file.metadata.bit_rate, resolution};
        }
        folders.push_back(folder_key(folder, keys));
        resolutions.push_back(resolution);
    }
    auto file_at = [&](std::size_t i) -> const MxfFile& { return *records[i]; };
    const std::size_t count = records.size();

    std::unordered_map<std::string_view, VideoClasses> videos;
    for (std::size_t i = 0; i < count; ++i)
        if (file_at(i).track.track_type == TrackType::Video && resolutions[i] != Resolution::UnknownRes) {
            const auto [it, added] = videos.try_emplace(file_at(i).metadata.package_name, VideoClasses{resolutions[i], {}});
            it->second.by_folder.try_emplace(folders[i], resolutions[i]);
        }
    if (!videos.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            if (resolutions[i] != Resolution::UnknownRes) continue;
            const auto found = videos.find(file_at(i).metadata.package_name);
            if (found != videos.end()) resolutions[i] = inherited(found->second, folders[i]);
        }
    }

    // One group per (package name, class), numbered in order of first appearance.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::unordered_map<std::string_view, std::array<std::size_t, 3>> index;
    std::vector<std::size_t> group_of(count);
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> first_file;
    auto it = index.end();
    for (std::size_t i = 0; i < count; ++i) {
        // A clip's files mostly come one after another.
        if (it == index.end() || it->first != file_at(i).metadata.package_name) {
            bool added = false;
            std::tie(it, added) = index.try_emplace(file_at(i).metadata.package_name);
            if (added) it->second.fill(kNone);
        }
        std::size_t& slot = it->second[static_cast<Resolution::Value>(resolutions[i])];
        if (slot == kNone) {
            slot = sizes.size();
            sizes.push_back(0);
            first_file.push_back(i);
        }
        group_of[i] = slot;
        ++sizes[slot];
    }

    std::vector<FileGroup> groups;
    groups.reserve(sizes.size());
    for (std::size_t g = 0; g < sizes.size(); ++g) {
        const std::size_t i = first_file[g];
        groups.push_back(FileGroup{file_at(i).metadata.package_name, {}, resolutions[i]});
        groups.back().files.reserve(sizes[g]);
    }
    for (std::size_t i = 0; i < count; ++i) groups[group_of[i]].files.push_back(std::move(records[i]));

    // Package names compare as bytes (std::string compares as unsigned char), then the class by
    // its display text.
    std::sort(groups.begin(), groups.end(), [](const FileGroup& a, const FileGroup& b) {
        if (const int c = a.package_name.compare(b.package_name); c != 0) return c < 0;
        return a.resolution.display() < b.resolution.display();
    });
    return groups;
}

namespace {

template <typename Files>
std::vector<EssenceGap> gaps_of(const std::vector<FileGroup>& groups, const Files& all_files) {
    // Identifiers are copied as their bytes (texts of the usual form take no allocation).
    std::unordered_set<PackageId, PackageId::Hash> present;
    // A file that stops short of what its header promises holds only part of its essence: it
    // never makes its package whole.
    for (const MxfFile& file : all_files)
        if (file.metadata.file_package_id && file.complete()) present.insert(*file.metadata.file_package_id);

    std::vector<EssenceGap> gaps;
    for (const auto& group : groups) {
        const bool references = std::any_of(group.files.begin(), group.files.end(), [](const FileRecord& f) {
            return !f->metadata.referenced_package_ids.empty();
        });
        const bool provides = std::any_of(group.files.begin(), group.files.end(), [](const FileRecord& f) {
            return f->metadata.file_package_id.has_value();
        });
        // A group that provides no essence of its own cannot be judged complete or not.
        if (!references || !provides) continue;

        std::vector<const PackageId*> expected;
        std::unordered_set<PackageId, PackageId::Hash> seen;
        for (const auto& file : group.files)
            for (const auto& id : file->metadata.referenced_package_ids)
                if (seen.insert(id).second) expected.push_back(&id);
        EssenceGap gap{group.package_name, {}, expected.size(), 0, group.resolution};
        for (const PackageId* id : expected)
            if (!present.contains(*id)) gap.missing.push_back(id->text());
        if (gap.missing.empty()) continue;
        gap.present = gap.expected - gap.missing.size();
        gaps.push_back(std::move(gap));
    }
    return gaps;
}

}  // namespace

std::vector<EssenceGap> missing_essences(const std::vector<FileGroup>& groups, const std::vector<MxfFile>& all_files) {
    return gaps_of(groups, all_files);
}

std::vector<EssenceGap> missing_record_essences(const std::vector<FileGroup>& groups,
                                                const std::vector<FileRecord>& all_files) {
    return gaps_of(groups, all_files);
}

}  // namespace vesk
