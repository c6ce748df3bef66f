#pragma once
// The user's naming settings, handed to NamingEngine::create once per plan.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/naming/name_convention.h"

namespace vesk {

// camera key -> (track identifier "A01" -> label)
using AudioLabels = std::map<std::string, std::map<std::string, std::string>>;
// camera identifier found in a package name -> camera key of AudioLabels
using AudioCameraKeys = std::map<std::string, std::string>;

struct NamingConfig {
    std::string mode = "package_name";  // "variables" or "package_name"
    std::optional<std::string> pattern;
    std::optional<std::string> prefix;
    std::string date_format = "YYMMDD";
    std::optional<std::string> package_regex;
    std::string slash_mode = "combine";  // "combine", "left", "right"
    std::string slash_separator = " - ";
    std::optional<NameConvention> convention;
    AudioLabels audio_labels;
    AudioCameraKeys audio_camera_keys;
    std::uint32_t original_keep_first = 0;
    std::uint32_t original_keep_last = 0;
    bool resolution_variable = true;
    bool res_marker = true;
    bool use_audio_labels = false;
};

// The configuration the application builds from its naming settings (the window and vesk-cli
// plan the same way): the pattern only in variables mode, the prefix only when not empty,
// "YYMMDD" dates, no package expression, no cuts of {original_8}, the resolution variable on.
// NamingSettings is any record with the settings' naming fields (mode, pattern, prefix,
// slash_mode, slash_separator, convention, audio_labels, audio_camera_keys, res_marker,
// use_audio_labels).
template <typename NamingSettings>
NamingConfig application_naming_config(const NamingSettings& settings) {
    NamingConfig config;
    config.mode = settings.mode;
    if (settings.mode == "variables") config.pattern = settings.pattern;
    if (!settings.prefix.empty()) config.prefix = settings.prefix;
    config.date_format = "YYMMDD";
    config.package_regex = std::nullopt;
    config.slash_mode = settings.slash_mode;
    config.slash_separator = settings.slash_separator;
    config.convention = settings.convention;
    config.audio_labels = settings.audio_labels;
    config.audio_camera_keys = settings.audio_camera_keys;
    config.original_keep_first = 0;
    config.original_keep_last = 0;
    config.resolution_variable = true;
    config.res_marker = settings.res_marker;
    config.use_audio_labels = settings.use_audio_labels;
    return config;
}

}  // namespace vesk
