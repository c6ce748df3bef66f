#pragma once
// JSON and terminal output shared by the vesk-cli commands.
//
//   for (const auto& file : analysis.files) print_json_line(mxf_file_json(file));
//
// Every text that reaches the output is UTF-8: paths, which may hold any bytes, are written with
// their invalid sequences replaced by U+FFFD, and dumping replaces whatever else slipped through.
// Field names are the record fields' own names, absent optionals are null.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/analysis/file_group.h"
#include "core/mxf/mxf_file.h"

namespace vesk::cli {

// Keys keep the order they are added in, so output reads in record order.
using Json = nlohmann::ordered_json;

// The path as UTF-8 text, invalid bytes replaced.
std::string path_text(const std::filesystem::path& path);

// {"track_type": "Video"|"Audio", "track_number", "uuid"}
Json track_json(const TrackInfo& track);
// {"sample_rate", "width", "height", "component_depth"}
Json picture_json(const PictureInfo& picture);
// Every MxfMetadata field under its own name.
Json metadata_json(const MxfMetadata& metadata);
// {"path", "file_name", "track", "metadata"}
Json mxf_file_json(const MxfFile& file);
// {"path", "error"}: a file whose metadata could not be read, with the error's display text.
Json failure_json(const std::filesystem::path& path, std::string_view error);
// {"package_name", "resolution", "files": [paths]}
Json group_json(const FileGroup& group);
// {"package_name", "resolution", "missing", "expected", "present"}
Json gap_json(const EssenceGap& gap);

// Compact JSON text, invalid UTF-8 replaced.
std::string json_text(const Json& value);
// json_text and a newline on standard output.
void print_json_line(const Json& value);

// A one-line progress bar on standard error, drawn only when standard error is a terminal (so
// redirected output and test runs stay clean). Redraws at most every 50 ms, and the line is
// cleared by finish() or the destructor.
//
//   ProgressBar bar("reading");
//   analyze(folders, [&](auto done, auto total) { bar.update(done, total); });
class ProgressBar {
public:
    explicit ProgressBar(std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool active() const { return active_; }
    void update(std::uint64_t done, std::uint64_t total);
    void finish();

private:
    void draw(std::uint64_t done, std::uint64_t total);

    std::string label_;
    bool active_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace vesk::cli
