/*
 * Converts the structured project settings to column text and back. The encoders for the two audio
 * maps build a JSON object and pass it through one function that turns library exceptions into
 * errors, while a convention uses its own JSON form. Decoding the maps first requires an outer
 * object, then string members, and falls back to an empty map at the first mismatch.
 */
#include "core/project_database/settings_columns.h"

#include <nlohmann/json.hpp>

namespace vesk::settings_columns {

namespace {

using nlohmann::json;

Result<std::string> dump(const json& value) {
    try {
        // nlohmann throws here for a string that is not valid UTF-8.
        return value.dump();  // compact: no indentation, no spaces
    } catch (const json::exception& e) {
        return fail(Error::json(e.what()));
    }
}

// Parses without exceptions; anything but a JSON object gives nothing.
std::optional<json> parse_object(const std::optional<std::string>& column) {
    if (!column) return std::nullopt;
    // A failed parse yields a discarded value, which is not an object, so damaged text and valid
    // JSON of another kind, such as [1], both leave at the next check.
    json value = json::parse(*column, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) return std::nullopt;
    return value;
}

// A JSON object whose members are all strings, as a map; nothing if any member is not.
std::optional<std::map<std::string, std::string>> string_map(const json& object) {
    // parse_object() vouches for the outer level only; a camera's value can still be a number or a
    // string.
    if (!object.is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : object.items()) {
        if (!value.is_string()) return std::nullopt;
        out.insert_or_assign(key, value.get<std::string>());
    }
    return out;
}

}  // namespace

std::optional<std::string> encode_convention(const std::optional<NameConvention>& convention) {
    if (!convention) return std::nullopt;
    return convention->to_json();
}

std::optional<NameConvention> decode_convention(const std::optional<std::string>& column) {
    if (!column) return std::nullopt;
    auto convention = NameConvention::from_json(*column);
    // The parser's error is dropped, so unreadable text looks the same as a convention that was
    // never set.
    if (!convention) return std::nullopt;
    return std::move(*convention);
}

Result<std::string> encode_audio_labels(const AudioLabels& labels) {
    // Starting from an explicit object makes an empty map dump as {}; a default json value would
    // dump as null.
    json object = json::object();
    for (const auto& [camera, channels] : labels) object[camera] = channels;
    return dump(object);
}

AudioLabels decode_audio_labels(const std::optional<std::string>& column) {
    auto object = parse_object(column);
    if (!object) return {};
    AudioLabels labels;
    for (const auto& [camera, channels] : object->items()) {
        auto map = string_map(channels);
        if (!map) return {};  // one malformed camera makes the whole column unreadable
        labels.insert_or_assign(camera, std::move(*map));
    }
    return labels;
}

Result<std::string> encode_audio_camera_keys(const AudioCameraKeys& keys) {
    json object = json::object();
    for (const auto& [identifier, key] : keys) object[identifier] = key;
    return dump(object);
}

AudioCameraKeys decode_audio_camera_keys(const std::optional<std::string>& column) {
    auto object = parse_object(column);
    if (!object) return {};
    return string_map(*object).value_or(AudioCameraKeys{});
}

}  // namespace vesk::settings_columns
