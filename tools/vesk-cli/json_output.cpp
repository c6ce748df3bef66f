#include "tools/vesk-cli/json_output.h"

#include <unistd.h>

#include <cstdio>

#include "core/rollback/path_text.h"

namespace vesk::cli {

namespace {

template <typename T>
Json optional_json(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json text_list(const std::vector<std::string>& texts) {
    Json list = Json::array();
    for (const auto& text : texts) list.push_back(text);
    return list;
}

}  // namespace

std::string path_text(const std::filesystem::path& path) { return vesk::path_text(path); }

Json track_json(const TrackInfo& track) {
    Json json;
    json["track_type"] = track.track_type == TrackType::Video ? "Video" : "Audio";
    json["track_number"] = track.track_number;
    json["uuid"] = optional_json(track.uuid);
    return json;
}

Json picture_json(const PictureInfo& picture) {
    Json json;
    json["sample_rate"] = optional_json(picture.sample_rate);
    json["width"] = optional_json(picture.width);
    json["height"] = optional_json(picture.height);
    json["component_depth"] = optional_json(picture.component_depth);
    return json;
}

Json metadata_json(const MxfMetadata& metadata) {
    Json json;
    json["package_name"] = metadata.package_name;
    json["operational_pattern"] = metadata.operational_pattern;
    json["bit_rate"] = optional_json(metadata.bit_rate);
    json["audio_bit_rate"] = optional_json(metadata.audio_bit_rate);
    json["picture"] = metadata.picture ? picture_json(*metadata.picture) : Json(nullptr);
    json["codec"] = optional_json(metadata.codec);
    json["last_modified"] = optional_json(metadata.last_modified);
    json["timecode"] = optional_json(metadata.timecode);
    json["material_package_id"] = optional_json(metadata.material_package_id);
    json["source_package_ids"] = text_list(metadata.source_package_ids);
    json["file_package_id"] = optional_json(metadata.file_package_id);
    json["referenced_package_ids"] = text_list(metadata.referenced_package_ids);
    return json;
}

Json mxf_file_json(const MxfFile& file) {
    Json json;
    json["path"] = path_text(file.path);
    json["file_name"] = file.file_name;
    json["track"] = track_json(file.track);
    json["metadata"] = metadata_json(file.metadata);
    return json;
}

Json failure_json(const std::filesystem::path& path, std::string_view error) {
    Json json;
    json["path"] = path_text(path);
    json["error"] = std::string(error);
    return json;
}

Json group_json(const FileGroup& group) {
    Json json;
    json["package_name"] = group.package_name;
    json["resolution"] = std::string(group.resolution.display());
    Json files = Json::array();
    for (const auto& file : group.files) files.push_back(path_text(file.path));
    json["files"] = std::move(files);
    return json;
}

Json gap_json(const EssenceGap& gap) {
    Json json;
    json["package_name"] = gap.package_name;
    json["resolution"] = std::string(gap.resolution.display());
    json["missing"] = text_list(gap.missing);
    json["expected"] = gap.expected;
    json["present"] = gap.present;
    return json;
}

std::string json_text(const Json& value) {
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

void print_json_line(const Json& value) {
    std::string line = json_text(value);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

ProgressBar::ProgressBar(std::string label) : label_(std::move(label)), active_(::isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::uint64_t done, std::uint64_t total) {
    if (!active_) return;
    const auto now = std::chrono::steady_clock::now();
    if (done != total && drawn_ && now - last_draw_ < std::chrono::milliseconds(50)) return;
    last_draw_ = now;
    draw(done, total);
}

void ProgressBar::draw(std::uint64_t done, std::uint64_t total) {
    constexpr std::uint64_t width = 30;
    const std::uint64_t filled = total == 0 ? width : std::min(width, done * width / total);
    std::string bar(filled, '#');
    bar.append(width - filled, '-');
    std::fprintf(stderr, "\r%s [%s] %llu/%llu", label_.c_str(), bar.c_str(),
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    if (!active_ || !drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace vesk::cli
