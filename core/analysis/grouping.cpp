#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/analysis/file_group.h"

namespace vesk {

namespace {

std::filesystem::path parent_or_empty(const std::filesystem::path& path) { return path.parent_path(); }

// Where a package's classified video files sit, in input order.
struct VideoClass {
    std::filesystem::path folder;
    Resolution resolution;
};

// An unclassified file (audio, or video no clue decided) takes the class of its package's
// video file in the same folder, else of the package's first classified video file; this keeps
// a clip's camera-original and proxy copies apart when one job holds both.
Resolution inherited(const std::vector<VideoClass>& videos, const std::filesystem::path& folder) {
    for (const auto& video : videos)
        if (video.folder == folder) return video.resolution;
    return videos.front().resolution;
}

}  // namespace

const MxfFile* FileGroup::video_file() const {
    for (const auto& file : files)
        if (file.track.track_type == TrackType::Video) return &file;
    return nullptr;
}

Resolution file_resolution(const MxfFile& file, std::uint64_t threshold_mbps) {
    std::filesystem::path folder = file.path.parent_path();
    if (folder.empty()) folder = ".";
    return Resolution::detect(folder, file.metadata.codec, file.metadata.bit_rate, threshold_mbps);
}

std::vector<FileGroup> group_files(std::vector<MxfFile> files, std::uint64_t threshold_mbps) {
    std::vector<Resolution> resolutions;
    resolutions.reserve(files.size());
    for (const auto& file : files) resolutions.push_back(file_resolution(file, threshold_mbps));

    std::unordered_map<std::string, std::vector<VideoClass>> videos;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].track.track_type == TrackType::Video && resolutions[i] != Resolution::UnknownRes)
            videos[files[i].metadata.package_name].push_back({parent_or_empty(files[i].path), resolutions[i]});
    if (!videos.empty()) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (resolutions[i] != Resolution::UnknownRes) continue;
            const auto found = videos.find(files[i].metadata.package_name);
            if (found != videos.end()) resolutions[i] = inherited(found->second, parent_or_empty(files[i].path));
        }
    }

    std::vector<FileGroup> groups;
    std::map<std::pair<std::string, Resolution::Value>, std::size_t> index;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto key = std::make_pair(files[i].metadata.package_name, static_cast<Resolution::Value>(resolutions[i]));
        auto [it, added] = index.try_emplace(std::move(key), groups.size());
        if (added) groups.push_back(FileGroup{files[i].metadata.package_name, {}, resolutions[i]});
        groups[it->second].files.push_back(std::move(files[i]));
    }
    // Package names compare as bytes (std::string compares as unsigned char), then the class by
    // its display text.
    std::sort(groups.begin(), groups.end(), [](const FileGroup& a, const FileGroup& b) {
        if (const int c = a.package_name.compare(b.package_name); c != 0) return c < 0;
        return a.resolution.display() < b.resolution.display();
    });
    return groups;
}

std::vector<EssenceGap> missing_essences(const std::vector<FileGroup>& groups, const std::vector<MxfFile>& all_files) {
    std::unordered_set<std::string_view> present;
    for (const auto& file : all_files)
        if (file.metadata.file_package_id) present.insert(*file.metadata.file_package_id);

    std::vector<EssenceGap> gaps;
    for (const auto& group : groups) {
        const bool references = std::any_of(group.files.begin(), group.files.end(), [](const MxfFile& f) {
            return !f.metadata.referenced_package_ids.empty();
        });
        const bool provides = std::any_of(group.files.begin(), group.files.end(), [](const MxfFile& f) {
            return f.metadata.file_package_id.has_value();
        });
        // A group that provides no essence of its own cannot be judged complete or not.
        if (!references || !provides) continue;

        std::vector<std::string_view> expected;
        std::unordered_set<std::string_view> seen;
        for (const auto& file : group.files)
            for (const auto& id : file.metadata.referenced_package_ids)
                if (seen.insert(id).second) expected.push_back(id);
        EssenceGap gap{group.package_name, {}, expected.size(), 0, group.resolution};
        for (auto id : expected)
            if (!present.contains(id)) gap.missing.emplace_back(id);
        if (gap.missing.empty()) continue;
        gap.present = gap.expected - gap.missing.size();
        gaps.push_back(std::move(gap));
    }
    return gaps;
}

}  // namespace vesk
