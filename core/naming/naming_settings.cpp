/*
 * Derives from one settings record what a run needs: the engine configuration and the operation.
 * Both functions only read the settings, and some configuration fields are fixed here rather than
 * taken from them.
 */
#include "core/naming/naming_settings.h"

namespace vesk {

NamingConfig application_naming_config(const NamingSettings& settings) {
    NamingConfig config;
    config.mode = settings.mode;
    if (settings.mode == NamingMode::Variables) config.pattern = settings.pattern;
    // An empty prefix leaves the field as NamingConfig initialises it.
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

Operation run_operation(const NamingSettings& settings) {
    // in_place wins: default settings hold Copy, yet give Move.
    return settings.in_place ? Operation::Move : settings.operation;
}

}  // namespace vesk
