/*
 * Turns analysis records, failures, conflicts and paths into JSON, and draws the progress line on
 * the terminal. Records go piece by piece into a JsonWriter that appends to the caller's text,
 * while small documents are built as a Json value and dumped by json_text. The larger writers call
 * the smaller ones between their own begin and end calls, so the order of calls is the order of
 * keys in the output. Paths go through helpers that add the raw bytes when the text alone would
 * not identify the file. Finished text leaves through print_json_text, and the progress line goes
 * to standard error, so the two streams never mix.
 */
#include "tools/vesk-cli/json_output.h"

#include <unistd.h>

#include <cstdio>

#include "core/rollback/path_text.h"
#include "core/utf8.h"
#include "tools/vesk-cli/json_writer.h"
#include "tools/vesk-cli/standard_output.h"

namespace vesk::cli {

std::string path_text(const std::filesystem::path& path) { return vesk::path_text(path); }

Json json_document() {
    Json document;
    document["format"] = json_format;
    return document;
}

// Leaves the object open: the caller adds its own keys and must close it with end_object.
void begin_document(JsonWriter& w) {
    w.begin_object();
    w.key("format");
    w.value(std::uint64_t{json_format});
}

namespace {

bool exact_as_text(const std::filesystem::path& path) { return is_utf8(path.native()); }

void write_bytes(JsonWriter& w, std::string_view text) {
    w.begin_array();
    // Read as unsigned char so that a byte such as 0xE9 is written as 233; a signed char would
    // turn negative and widen to a huge number.
    for (const unsigned char byte : text) w.value(std::uint64_t{byte});
    w.end_array();
}

void write_path_text(JsonWriter& w, std::string_view key, std::string_view text) {
    w.key(key);
    w.value(text);  // the writer replaces bytes that are not UTF-8
    // Testing the original text, not the replaced one, decides whether the bytes are needed.
    if (is_utf8(text)) return;
    w.key(std::string(key) + "_bytes");
    write_bytes(w, text);
}

Json bytes_json(const std::filesystem::path& path) {
    Json bytes = Json::array();
    for (const unsigned char byte : path.native()) bytes.push_back(byte);
    return bytes;
}

}  // namespace

void write_path(JsonWriter& w, std::string_view key, const std::filesystem::path& path) {
    write_path_text(w, key, path.native());
}

void write_path(JsonWriter& w, std::string_view key, const CompactPath& path) {
    write_path_text(w, key, path.native());
}

// The same rule as write_path for a document built as a Json value; the "_bytes" key is added
// right after the text, so the two stay together in the output.
void put_path(Json& object, const std::string& key, const std::filesystem::path& path) {
    object[key] = path_text(path);
    if (!exact_as_text(path)) object[key + "_bytes"] = bytes_json(path);
}

namespace {

// write_paths over any list, `path_of(item)` giving each item's path.
template <typename List, typename PathOf>
void write_paths_of(JsonWriter& w, std::string_view key, const List& items, const PathOf& path_of) {
    w.key(key);
    w.begin_array();
    for (const auto& item : items) w.value(path_of(item).native());
    w.end_array();
    // A first pass decides whether the bytes array is needed at all, since its key must be written
    // before its elements and the writer's output is not taken back.
    bool all_exact = true;
    for (const auto& item : items) all_exact = all_exact && is_utf8(path_of(item).native());
    if (all_exact) return;
    w.key(std::string(key) + "_bytes");
    w.begin_array();
    for (const auto& item : items) {
        const std::string& text = path_of(item).native();
        // One element per path, null included, keeps both arrays aligned by index: of three paths
        // with only the second inexact, the bytes array is [null, [...], null].
        if (is_utf8(text))
            w.null();
        else
            write_bytes(w, text);
    }
    w.end_array();
}

}  // namespace

void write_paths(JsonWriter& w, std::string_view key, const std::vector<std::filesystem::path>& paths) {
    // The return type is spelled out because a lambda would otherwise return a copy, and the
    // native() text taken from it in write_paths_of would refer to a path already destroyed.
    write_paths_of(w, key, paths, [](const std::filesystem::path& path) -> const std::filesystem::path& { return path; });
}

std::string iso_timestamp(std::string_view header_timestamp) {
    std::string text(header_timestamp);
    // "YYYY-MM-DD hh:mm:ss…": the date and the time are joined by "T" in ISO 8601.
    if (text.size() >= 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':') text[10] = 'T';
    return text;
}

namespace {

void write_id(JsonWriter& w, const std::optional<PackageId>& id) {
    if (id)
        w.value(id->text());
    else
        w.null();
}

void write_ids(JsonWriter& w, const std::vector<PackageId>& ids) {
    w.begin_array();
    for (const PackageId& id : ids) w.value(id.text());
    w.end_array();
}

}  // namespace

void write_track(JsonWriter& w, const TrackInfo& track) {
    w.begin_object();
    w.key("track_type");
    // Every track type other than Video is written as "Audio".
    w.value(track.track_type == TrackType::Video ? "Video" : "Audio");
    w.key("track_number");
    w.value(track.track_number);
    w.key("uuid");
    w.value(track.uuid);
    w.end_object();
}

void write_picture(JsonWriter& w, const PictureInfo& picture) {
    w.begin_object();
    w.key("sample_rate");
    w.value(picture.sample_rate);
    w.key("width");
    w.value(picture.width);
    w.key("height");
    w.value(picture.height);
    w.key("component_depth");
    w.value(picture.component_depth);
    w.key("frame_layout");
    w.value(picture.frame_layout);
    w.end_object();
}

void write_metadata(JsonWriter& w, const MxfMetadata& m) {
    w.begin_object();
    w.key("package_name");
    w.value(m.package_name);
    w.key("operational_pattern");
    w.value(m.operational_pattern);
    w.key("bit_rate");
    w.value(m.bit_rate);
    w.key("audio_bit_rate");
    w.value(m.audio_bit_rate);
    w.key("picture");
    if (m.picture)
        write_picture(w, *m.picture);
    else
        w.null();
    w.key("codec");
    w.value(m.codec);
    w.key("last_modified");
    if (m.last_modified)
        w.value(iso_timestamp(*m.last_modified));
    else
        w.null();
    w.key("timecode");
    w.value(m.timecode);
    w.key("material_package_id");
    write_id(w, m.material_package_id);
    w.key("source_package_ids");
    write_ids(w, m.source_package_ids);
    w.key("file_package_id");
    write_id(w, m.file_package_id);
    w.key("referenced_package_ids");
    write_ids(w, m.referenced_package_ids);
    w.key("audio_sample_rate");
    w.value(m.audio_sample_rate);
    w.key("audio_quantization_bits");
    w.value(m.audio_quantization_bits);
    w.key("essence_duration");
    w.value(m.essence_duration);
    w.end_object();
}

// Expects an object already open in the writer and leaves it open.
void write_mxf_file_fields(JsonWriter& w, const MxfFile& file) {
    write_path(w, "path", file.path);
    w.key("file_name");
    w.value(file.file_name);
    w.key("track");
    write_track(w, file.track);
    w.key("metadata");
    write_metadata(w, file.metadata);
    w.key("complete");
    w.value(file.complete());
    w.key("incomplete_reason");
    w.value(file.incomplete_reason);
}

void write_mxf_file(JsonWriter& w, const MxfFile& file) {
    w.begin_object();
    write_mxf_file_fields(w, file);
    w.end_object();
}

void write_failure_fields(JsonWriter& w, const std::filesystem::path& path, std::string_view error) {
    write_path(w, "path", path);
    w.key("error");
    w.value(error);
}

void write_failure(JsonWriter& w, const std::filesystem::path& path, std::string_view error) {
    w.begin_object();
    write_failure_fields(w, path, error);
    w.end_object();
}

void write_group(JsonWriter& w, const FileGroup& group) {
    w.begin_object();
    w.key("package_name");
    w.value(group.package_name);
    w.key("resolution");
    w.value(group.resolution.display());
    write_paths_of(w, "files", group.files, [](const FileRecord& file) -> const CompactPath& { return file->path; });
    w.end_object();
}

void write_gap(JsonWriter& w, const EssenceGap& gap) {
    w.begin_object();
    w.key("package_name");
    w.value(gap.package_name);
    w.key("resolution");
    w.value(gap.resolution.display());
    w.key("missing");
    w.value(gap.missing);
    w.key("expected");
    w.value(gap.expected);
    w.key("present");
    w.value(gap.present);
    w.end_object();
}

void write_conflicts(JsonWriter& w, std::string_view key, const std::vector<Conflict>& conflicts) {
    w.key(key);
    w.begin_array();
    for (const Conflict& conflict : conflicts) {
        w.begin_object();
        w.key("text");
        w.value(conflict.text());
        write_path(w, "path", conflict.target);
        w.end_object();
    }
    w.end_array();
}

std::string json_text(const Json& value) {
    // Indent -1 puts everything on one line, which one-document-per-line output relies on; false
    // keeps non-ASCII characters as they are, and the replace handler stops dump from throwing on
    // invalid UTF-8.
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

void print_json_line(const Json& value) { print_json_text(json_text(value)); }

void print_json_text(std::string_view json) {
    write_out(json);
    write_out("\n");
}

ProgressBar::ProgressBar(std::string label) : label_(std::move(label)), active_(::isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::uint64_t done, std::uint64_t total) {
    if (!active_) return;
    const auto now = std::chrono::steady_clock::now();
    // The first update and the final one (done equal to total) are always drawn, so a short job
    // still shows a bar and the last count is never lost to the 50 ms limit.
    if (done != total && drawn_ && now - last_draw_ < std::chrono::milliseconds(50)) return;
    last_draw_ = now;
    draw(done, total);
}

void ProgressBar::draw(std::uint64_t done, std::uint64_t total) {
    constexpr std::uint64_t width = 30;
    // A total of 0 counts as finished and avoids dividing by zero. The min caps the bar when done
    // exceeds total, which also keeps width - filled from wrapping below zero. With 45 of 200, 45
    // * 30 / 200 gives 6 marks and 24 dashes.
    const std::uint64_t filled = total == 0 ? width : std::min(width, done * width / total);
    std::string bar(filled, '#');
    bar.append(width - filled, '-');
    // The carriage return redraws over the previous bar, and with no newline the cursor stays on
    // that line for finish() to clear.
    std::fprintf(stderr, "\r%s [%s] %llu/%llu", label_.c_str(), bar.c_str(),
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::finish() {
    // Clearing drawn_ below makes a second call do nothing, so the destructor may follow an
    // explicit finish() without erasing later terminal output.
    if (!active_ || !drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace vesk::cli
