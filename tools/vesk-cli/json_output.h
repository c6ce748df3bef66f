#pragma once
// JSON and terminal output shared by the vesk-cli commands.
//
// The records of an analysis are streamed through a JsonWriter, without building a tree (thousands
// of records go out, as in inspect and analyze):
//
//   JsonWriter w(line); write_mxf_file(w, file); print_json_text(line);
//
// Every document (each line of inspect, the one object of the other commands) begins with
// "format": the version of this layout, raised whenever a key changes meaning or goes away.
//
// Every text that reaches the output is UTF-8: paths, which may hold any bytes, are written with
// their invalid sequences replaced by U+FFFD, and dumping replaces whatever else slipped through.
// A path that is not valid UTF-8 is given byte-exact as well, beside its text: "path" then has a
// sibling "path_bytes", the array of its bytes (a list of paths, "files_bytes", holds one such
// array per path, null where the text is exact), so a script can act on the real file.
// Field names are the record fields' own names, absent optionals are null. Header timestamps are
// ISO 8601 without a zone (MXF does not record one); journal times are UTC ("…Z").
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/analysis/file_group.h"
#include "core/mxf/mxf_file.h"
#include "core/naming/conflict.h"
#include "tools/vesk-cli/json_writer.h"

namespace vesk::cli {

// Keys keep the order they are added in, so output reads in record order.
using Json = nlohmann::ordered_json;

// The version of the output layout, the "format" key of every document (2: each conflict is an
// object with its text and its path, no longer a text alone).
inline constexpr int json_format = 2;

// The path as UTF-8 text, invalid bytes replaced.
std::string path_text(const std::filesystem::path& path);

// {"format": json_format}, the start of a document built as a Json value.
Json json_document();
// Opens a streamed document: "{" and the "format" key.
void begin_document(JsonWriter& w);

// key: the path's text; when that is not exact, also key_bytes: the array of its bytes.
void write_path(JsonWriter& w, std::string_view key, const std::filesystem::path& path);
void write_path(JsonWriter& w, std::string_view key, const CompactPath& path);
void put_path(Json& object, const std::string& key, const std::filesystem::path& path);
// key: the paths' texts; when any is not exact, also key_bytes (a byte array or null per path).
void write_paths(JsonWriter& w, std::string_view key, const std::vector<std::filesystem::path>& paths);

// "2024-03-14 10:22:33.000" as ISO 8601 ("2024-03-14T10:22:33.000"); other texts unchanged.
std::string iso_timestamp(std::string_view header_timestamp);

// {"track_type": "Video"|"Audio", "track_number", "uuid"}
void write_track(JsonWriter& w, const TrackInfo& track);
// {"sample_rate", "width", "height", "component_depth", "frame_layout"}
void write_picture(JsonWriter& w, const PictureInfo& picture);
// Every MxfMetadata field under its own name; "picture" is an object or null.
void write_metadata(JsonWriter& w, const MxfMetadata& metadata);
// {"path", "file_name", "track", "metadata", "complete", "incomplete_reason"}
void write_mxf_file(JsonWriter& w, const MxfFile& file);
// {"path", "error"}: a file whose metadata could not be read, with the error's display text.
void write_failure(JsonWriter& w, const std::filesystem::path& path, std::string_view error);
// The same two without their braces, for a document that adds keys of its own (inspect).
void write_mxf_file_fields(JsonWriter& w, const MxfFile& file);
void write_failure_fields(JsonWriter& w, const std::filesystem::path& path, std::string_view error);
// {"package_name", "resolution", "files": [paths]}
void write_group(JsonWriter& w, const FileGroup& group);
// {"package_name", "resolution", "missing", "expected", "present"}
void write_gap(JsonWriter& w, const EssenceGap& gap);
// key: [{"text", "path"}], each problem's text ("duplicate target: <path>") with the target it
// is about as a path of its own, so a script never has to cut it out of the text.
void write_conflicts(JsonWriter& w, std::string_view key, const std::vector<Conflict>& conflicts);

// Compact JSON text, invalid UTF-8 replaced.
std::string json_text(const Json& value);
// json_text and a newline on standard output.
void print_json_line(const Json& value);
// Text already written as JSON (by a JsonWriter) and a newline on standard output.
void print_json_text(std::string_view json);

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
