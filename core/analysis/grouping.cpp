#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/analysis/file_group.h"

namespace vesk {

namespace {

// The folder part of a path's text (what parent_path() would give), without building a path.
std::string_view parent_text(const std::filesystem::path& path) {
    std::string_view text = path.native();
    const auto slash = text.rfind('/');
    if (slash == std::string_view::npos) return {};
    // "/a.mxf" and "//a.mxf" live in the root; otherwise drop the separator run.
    std::size_t end = slash;
    while (end > 0 && text[end - 1] == '/') --end;
    return end == 0 ? text.substr(0, slash + 1) : text.substr(0, end);
}

// Folders compare component by component; equal texts (the usual case) are equal at once.
bool same_folder(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return std::filesystem::path(a) == std::filesystem::path(b);
}

// Where a package's classified video files sit, in input order.
struct VideoClass {
    std::string_view folder;
    Resolution resolution;
};

// An unclassified file (audio, or video no clue decided) takes the class of its package's
// video file in the same folder, else of the package's first classified video file; this keeps
// a clip's camera-original and proxy copies apart when one job holds both.
Resolution inherited(const std::vector<VideoClass>& videos, std::string_view folder) {
    for (const auto& video : videos)
        if (same_folder(video.folder, folder)) return video.resolution;
    return videos.front().resolution;
}

Resolution resolution_in(std::string_view folder, const MxfFile& file, std::uint64_t threshold_mbps) {
    return Resolution::detect_in(folder.empty() ? std::string_view(".") : folder, file.metadata.codec,
                              file.metadata.bit_rate, threshold_mbps);
}

}  // namespace

const MxfFile* FileGroup::video_file() const {
    for (const auto& file : files)
        if (file.track.track_type == TrackType::Video) return &file;
    return nullptr;
}

Resolution file_resolution(const MxfFile& file, std::uint64_t threshold_mbps) {
    return resolution_in(parent_text(file.path), file, threshold_mbps);
}

std::vector<FileGroup> group_files(std::vector<MxfFile> files, std::uint64_t threshold_mbps) {
    // Everything is decided on views into `files` first; the files move into their groups last.
    std::vector<std::string_view> folders;
    std::vector<Resolution> resolutions;
    folders.reserve(files.size());
    resolutions.reserve(files.size());
    for (const auto& file : files) {
        folders.push_back(parent_text(file.path));
        resolutions.push_back(resolution_in(folders.back(), file, threshold_mbps));
    }

    std::unordered_map<std::string_view, std::vector<VideoClass>> videos;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].track.track_type == TrackType::Video && resolutions[i] != Resolution::UnknownRes)
            videos[files[i].metadata.package_name].push_back({folders[i], resolutions[i]});
    if (!videos.empty()) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (resolutions[i] != Resolution::UnknownRes) continue;
            const auto found = videos.find(files[i].metadata.package_name);
            if (found != videos.end()) resolutions[i] = inherited(found->second, folders[i]);
        }
    }

    // One group per (package name, class), numbered in order of first appearance.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::unordered_map<std::string_view, std::array<std::size_t, 3>> index;
    std::vector<std::size_t> group_of(files.size());
    std::vector<std::size_t> sizes;
    std::vector<std::size_t> first_file;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto [it, added] = index.try_emplace(files[i].metadata.package_name);
        if (added) it->second.fill(kNone);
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
        groups.push_back(FileGroup{files[i].metadata.package_name, {}, resolutions[i]});
        groups.back().files.reserve(sizes[g]);
    }
    folders.clear();  // views into the files, which move now
    index.clear();
    videos.clear();
    for (std::size_t i = 0; i < files.size(); ++i) groups[group_of[i]].files.push_back(std::move(files[i]));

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
