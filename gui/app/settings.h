#pragma once
// The naming settings in force. Copied by value: the Analysis column and every plan computation
// work on their own copy.
#include <filesystem>
#include <optional>
#include <string>

#include "core/memory/project_settings.h"
#include "core/naming/name_convention.h"
#include "core/naming/naming_config.h"

namespace vesk {

struct Settings {
    std::string mode = "package_name";  // "package_name" or "variables"
    std::string operation = "copy";     // "copy" or "move", when not renaming in place
    // Chosen in the Analysis column; never stored with the project.
    std::optional<std::filesystem::path> destination;
    std::string pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";
    std::string prefix;
    std::string slash_mode = "combine";  // "combine", "left" or "right"
    std::string slash_separator = " - ";
    std::optional<NameConvention> convention;
    AudioLabels audio_labels;
    AudioCameraKeys audio_camera_keys;
    bool res_marker = true;
    bool in_place = true;
    bool slash_remembered = false;
    bool use_audio_labels = false;

    // Overwrites every remembered field with the stored one; `destination` keeps its value.
    void apply_memory(const ProjectSettings& stored);
    // The thirteen remembered fields (all but `destination`), for saving with a project.
    ProjectSettings to_project_settings() const;

    bool operator==(const Settings&) const = default;
};

}  // namespace vesk
