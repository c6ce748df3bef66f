#pragma once
// The user's naming settings, handed to NamingEngine::create once per plan.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/naming/name_convention.h"
#include "core/naming/naming_modes.h"

namespace vesk {

// camera key -> (track identifier "A01" -> label)
using AudioLabels = std::map<std::string, std::map<std::string, std::string>>;
// camera identifier found in a package name -> camera key of AudioLabels
using AudioCameraKeys = std::map<std::string, std::string>;

struct NamingConfig {
    NamingMode mode = NamingMode::PackageName;
    std::optional<std::string> pattern;
    std::optional<std::string> prefix;
    std::string date_format = "YYMMDD";
    std::optional<std::string> package_regex;
    SlashMode slash_mode = SlashMode::Combine;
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

}  // namespace vesk
