#pragma once
// The naming settings of the application: one record shared by the window (which adds only the
// destination), vesk-cli's plan options and the project database, where it is one row of the
// "projects" table. Copied by value: every plan computation works on its own copy.
#include <optional>
#include <string>
#include <string_view>

#include "core/naming/name_convention.h"
#include "core/naming/naming_config.h"
#include "core/naming/naming_modes.h"

namespace vesk {

// The variables pattern of fresh settings.
inline constexpr std::string_view default_naming_pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";

struct NamingSettings {
    NamingMode mode = NamingMode::PackageName;
    std::string pattern = std::string(default_naming_pattern);
    std::string prefix;
    bool res_marker = true;
    bool in_place = true;  // rename in the dropped folders rather than into a destination
    Operation operation = Operation::Copy;  // when not in place
    SlashMode slash_mode = SlashMode::Combine;
    std::string slash_separator = " - ";
    bool slash_remembered = false;
    std::optional<NameConvention> convention;
    AudioLabels audio_labels;
    AudioCameraKeys audio_camera_keys;
    bool use_audio_labels = false;

    // What a project holds before anything was learned or changed; also what reset() writes.
    static NamingSettings defaults() { return {}; }

    bool operator==(const NamingSettings&) const = default;
};

// The engine configuration the application builds from its settings (the window and vesk-cli
// plan the same way): the pattern only in variables mode, the prefix only when not empty,
// "YYMMDD" dates, no package expression, no cuts of {original_8}, the resolution variable on.
NamingConfig application_naming_config(const NamingSettings& settings);

// What a run does in place or into a destination: renaming in place is always a move.
Operation run_operation(const NamingSettings& settings);

}  // namespace vesk
