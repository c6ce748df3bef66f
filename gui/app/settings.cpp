/*
 * Copies the remembered naming fields between the window's settings and a project's stored record,
 * one list per direction; a field missing from either list would not survive a save and reload.
 */
#include "gui/app/settings.h"

namespace vesk {

// Assigns unconditionally, so an empty stored value also replaces the current one.
void Settings::apply_memory(const ProjectSettings& stored) {
    mode = stored.mode;
    pattern = stored.pattern;
    prefix = stored.prefix;
    res_marker = stored.res_marker;
    in_place = stored.in_place;
    operation = stored.operation;
    slash_mode = stored.slash_mode;
    slash_separator = stored.slash_separator;
    slash_remembered = stored.slash_remembered;
    convention = stored.convention;
    audio_labels = stored.audio_labels;
    audio_camera_keys = stored.audio_camera_keys;
    use_audio_labels = stored.use_audio_labels;
}

// Builds an independent copy. The designated initializers must follow the declaration order in
// ProjectSettings, and a member left out silently gets its default.
ProjectSettings Settings::to_project_settings() const {
    return {
        .mode = mode,
        .pattern = pattern,
        .prefix = prefix,
        .res_marker = res_marker,
        .in_place = in_place,
        .operation = operation,
        .slash_mode = slash_mode,
        .slash_separator = slash_separator,
        .slash_remembered = slash_remembered,
        .convention = convention,
        .audio_labels = audio_labels,
        .audio_camera_keys = audio_camera_keys,
        .use_audio_labels = use_audio_labels,
    };
}

}  // namespace vesk
