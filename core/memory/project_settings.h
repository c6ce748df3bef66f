#pragma once
// The settings remembered for one project: one row of the "projects" table.
#include <optional>
#include <string>

#include "core/naming/name_convention.h"
#include "core/naming/naming_config.h"

namespace vesk {

struct ProjectSettings {
    std::string mode = "package_name";  // "package_name" or "variables"
    std::string pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";
    std::string prefix;
    bool res_marker = true;
    bool in_place = true;
    std::string operation = "copy";  // "copy" or "move"
    std::string slash_mode = "combine";  // "combine", "left" or "right"
    std::string slash_separator = " - ";
    bool slash_remembered = false;
    std::optional<NameConvention> convention;
    AudioLabels audio_labels;
    AudioCameraKeys audio_camera_keys;
    bool use_audio_labels = false;

    // What a project holds before anything was learned or changed; also what reset() writes.
    static ProjectSettings defaults() { return {}; }

    bool operator==(const ProjectSettings&) const = default;
};

}  // namespace vesk
