/*
 * Takes the plan options from argument texts to a printed plan. parse_plan_arguments fills a
 * PlanRequest option by option, starting from default settings, and stops at the first error;
 * values that need checking go through the helpers above it. build_cli_plan then reads the
 * folders, groups the files and builds the plan from those groups, and print_plan writes the
 * result as JSON in pieces. Conflicts travel inside the CliPlan as data, so a caller must look at
 * them before acting on the plan.
 */
#include "tools/vesk-cli/plan_options.h"

#include "core/naming/job_plan.h"
#include "tools/vesk-cli/option_arguments.h"
#include "tools/vesk-cli/standard_output.h"

#include <algorithm>
#include <cstdio>

namespace vesk::cli {

namespace {

std::expected<nlohmann::json, std::string> parse_json(const std::string& option, const std::string& text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return std::unexpected(option + ": " + e.what());
    }
}

// Serves both the whole --audio-camera-keys object and each inner object of --audio-labels. One
// value that is not a text refuses the whole map: {"A": 1} fails with the name of key "A". An
// empty object gives an empty map.
std::expected<AudioCameraKeys, std::string> string_map(const std::string& option, const nlohmann::json& json) {
    if (!json.is_object()) return std::unexpected(option + ": expected a JSON object of texts");
    AudioCameraKeys map;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_string()) return std::unexpected(option + ": the value of \"" + key + "\" is not a text");
        map[key] = value.get<std::string>();
    }
    return map;
}

// Reads two levels: {"X": {"1": "Boom"}} becomes labels["X"]["1"] = "Boom". Each inner object goes
// through string_map, and the first bad one ends the reading with its error.
std::expected<AudioLabels, std::string> audio_labels_from(const std::string& option, const std::string& text) {
    auto json = parse_json(option, text);
    if (!json) return std::unexpected(json.error());
    if (!json->is_object()) return std::unexpected(option + ": expected a JSON object of objects");
    AudioLabels labels;
    for (const auto& [camera, channels] : json->items()) {
        auto map = string_map(option, channels);
        if (!map) return std::unexpected(map.error());
        labels[camera] = std::move(*map);
    }
    return labels;
}

std::expected<AudioCameraKeys, std::string> camera_keys_from(const std::string& option, const std::string& text) {
    auto json = parse_json(option, text);
    if (!json) return std::unexpected(json.error());
    return string_map(option, *json);
}

// Must list the same names as the branches of apply_valued_option. A name missing here is refused
// as unknown; one listed only here would have its value read and then ignored, because the parser
// does not look at a false result.
constexpr std::string_view kValuedOptions[] = {
    "--mode", "--pattern", "--prefix", "--slash-mode", "--slash-separator", "--dest",
    "--convention", "--audio-labels", "--audio-camera-keys",
};

// Returns the bare unexpected, which converts to the expected types of both apply_valued_option
// and parse_plan_arguments.
std::unexpected<PlanArgumentError> usage(std::string text) { return std::unexpected(PlanArgumentError{true, std::move(text)}); }

// Applies one option that takes a value; false when `option` is not one of them.
std::expected<bool, PlanArgumentError> apply_valued_option(const std::string& option, const std::string& value,
                                                           PlanRequest& request) {
    NamingSettings& settings = request.settings;
    if (option == "--mode") {
        auto mode = naming_mode_from_text(value);
        if (!mode) return usage(option + ": expected package_name or variables, not '" + value + "'");
        settings.mode = *mode;
    } else if (option == "--pattern") settings.pattern = value;
    else if (option == "--prefix") settings.prefix = value;
    else if (option == "--slash-mode") {
        auto mode = slash_mode_from_text(value);
        if (!mode) return usage(option + ": expected combine, left or right, not '" + value + "'");
        settings.slash_mode = *mode;
    } else if (option == "--slash-separator") settings.slash_separator = value;
    else if (option == "--dest") {
        // "--dest=" arrives as a present but empty value, so it is refused here rather than
        // becoming an empty path.
        if (value.empty()) return usage(option + ": empty folder");
        request.destination = std::filesystem::path(value);
        // The destination and in_place change together, since build_cli_plan hands both to the
        // plan builder.
        settings.in_place = false;
    } else if (option == "--convention") {
        auto convention = NameConvention::from_json(value);
        if (!convention) return usage(option + ": " + convention.error().display());
        settings.convention = std::move(*convention);
    } else if (option == "--audio-labels") {
        auto labels = audio_labels_from(option, value);
        if (!labels) return usage(labels.error());
        settings.audio_labels = std::move(*labels);
    } else if (option == "--audio-camera-keys") {
        auto keys = camera_keys_from(option, value);
        if (!keys) return usage(keys.error());
        settings.audio_camera_keys = std::move(*keys);
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::expected<PlanRequest, PlanArgumentError> parse_plan_arguments(const std::vector<std::string>& args,
                                                                   const std::vector<ExtraOption>& extra) {
    PlanRequest request;
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" count as folders, as does everything after "--", even a
        // text that starts with a dash.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            request.folders.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        const OptionArgument option = split_option(arg);
        // Flags are handled before option_value is reached, which would otherwise take the next
        // argument as their value: in "--no-res-marker DIR", DIR must remain a folder.
        if (option.name == "--no-res-marker" || option.name == "--use-audio-labels") {
            if (auto refused = refuse_attached_value(option)) return usage(*refused);
            if (option.name == "--no-res-marker")
                request.settings.res_marker = false;
            else
                request.settings.use_audio_labels = true;
            continue;
        }
        // The caller's options are looked up first, so one with the same name as a valued option
        // here would replace it.
        const auto own = std::find_if(extra.begin(), extra.end(),
                                      [&](const ExtraOption& e) { return e.name == option.name; });
        const bool ours = std::find(std::begin(kValuedOptions), std::end(kValuedOptions), option.name) !=
                          std::end(kValuedOptions);
        if (own == extra.end() && !ours) return usage("unknown option " + option.name);
        // May advance i onto the value, which the loop's own ++i then passes. For "--prefix A
        // DIR", i goes from 0 to 1 here and to 2 in the loop, so "A" is not read as a folder.
        auto value = option_value(args, i);
        if (!value) return usage(value.error());
        if (own != extra.end()) {
            if (auto refused = own->apply(*value)) return usage(*refused);
            continue;
        }
        // `!applied` tests for an error, not for the bool inside.
        if (auto applied = apply_valued_option(option.name, *value, request); !applied)
            return std::unexpected(applied.error());
    }
    if (request.folders.empty()) return usage("no folder given");
    return request;
}

std::expected<CliPlan, std::string> build_cli_plan(const PlanRequest& request) {
    CliPlan result;
    {
        // The inner block ends the bar's life once the files are grouped, before the plan is
        // built.
        ProgressBar bar("reading headers");
        RecordAnalysis analysis =
            analyze_records(request.folders, [&](std::uint64_t done, std::uint64_t total) { bar.update(done, total); });
        result.failures = std::move(analysis.failures);
        result.groups = group_files(std::move(analysis.files), kGroupingThresholdMbps);
    }
    // The window's plan builder; the command line has no per-package '/' choices.
    auto checked = build_checked_plan(result.groups, request.settings, {}, request.destination,
                                      request.settings.in_place);
    // Only a plan that could not be built fails here; one with conflicts is returned as a success
    // with `conflicts` filled.
    if (!checked) return std::unexpected(checked.error().display());
    result.plan = std::move(checked->plan);
    result.conflicts = std::move(checked->conflicts);
    return result;
}

void print_plan(const CliPlan& plan) {
    // Written out in pieces: the text of a hundred thousand items would otherwise be held whole
    // (and once more while its buffer grows) beside the plan it is made of.
    constexpr std::size_t kPiece = 64 * 1024;
    std::string out;
    // A piece is written only after the item that crosses kPiece is complete, so the extra 8 KiB
    // lets that item overshoot without the buffer growing.
    out.reserve(kPiece + 8 * 1024);
    JsonWriter w(out);
    begin_document(w);
    w.key("plan");
    w.begin_array();
    for (const auto& item : plan.plan) {
        w.begin_object();
        write_path(w, "source", item.file->path);
        write_path(w, "target", item.target);
        w.end_object();
        // Emptying the text between items is harmless to the JSON: the writer only appends to it
        // and keeps commas and open brackets in its own state.
        if (out.size() >= kPiece) {
            write_out(out);
            out.clear();
        }
    }
    w.end_array();
    write_conflicts(w, "conflicts", plan.conflicts);
    w.end_object();
    // Writes what is left since the last piece, together with the conflicts, which are not split.
    print_json_text(out);
}

}  // namespace vesk::cli
