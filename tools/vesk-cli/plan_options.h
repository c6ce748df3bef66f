#pragma once
// The naming settings of the plan and rename commands, and the plan computation they share.
//
// `build_cli_plan` does what the application does for one job: analyse the folders, group the
// files (threshold 100 Mbit/s), build one naming engine per group from the settings and the
// plan for that group, concatenate, and check the result for conflicts. A command that renames
// parses its arguments with parse_plan_arguments (adding its own options through
// `extra_option`), calls build_cli_plan and executes `plan` only when `conflicts` is empty:
//
//   PlanSettings settings;
//   auto request = parse_plan_arguments(args, [&](const auto& args, std::size_t& i) {
//       if (args[i] != "--move") return false;
//       move = true;
//       return true;
//   });
//   if (!request) return usage_error("rename", request.error());
//   auto result = build_cli_plan(request->settings, request->folders);
//   if (!result) { print_json_line(Json{{"error", result.error()}}); return 1; }
//
// Options (defaults are the application's fresh settings):
//   --mode package_name|variables   --pattern TEXT   --prefix TEXT
//   --slash-mode combine|left|right --slash-separator TEXT   --no-res-marker
//   --dest DIR (copy/move into DIR instead of renaming in place)
//   --convention JSON   --audio-labels JSON   --audio-camera-keys JSON   --use-audio-labels
// Mode and slash mode are passed on as given: the naming engine rejects a wrong value with its
// own message, exactly as the application shows it.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"
#include "core/naming/naming_config.h"
#include "core/naming/naming_engine.h"
#include "core/naming/plan_item.h"
#include "tools/vesk-cli/json_output.h"

namespace vesk::cli {

// The naming settings of the application (its Settings record) that a plan depends on.
struct PlanSettings {
    std::string mode = "package_name";
    std::optional<std::filesystem::path> destination;
    std::string pattern = "{prefix}_{date}_{camera}_{resolution}_{track}";
    std::string prefix;
    std::string slash_mode = "combine";
    std::string slash_separator = " - ";
    std::optional<NameConvention> convention;
    AudioLabels audio_labels;
    AudioCameraKeys audio_camera_keys;
    bool res_marker = true;
    bool in_place = true;
    bool use_audio_labels = false;
};

struct PlanRequest {
    PlanSettings settings;
    std::vector<std::filesystem::path> folders;
};

// Consumes args[i] (and its value, advancing i to it) when it is an option of the caller's own;
// returns false when it is not.
using ExtraOption = std::function<bool(const std::vector<std::string>& args, std::size_t& i)>;

// Options first or mixed with folders; "--" ends the options. The error text says what is
// wrong (unknown option, missing value, unreadable JSON, no folder).
std::expected<PlanRequest, std::string> parse_plan_arguments(const std::vector<std::string>& args,
                                                             const ExtraOption& extra_option = {});

// The engine configuration the application derives from its settings: pattern only in
// variables mode, prefix only when not empty, date format "YYMMDD", no expression, no cuts,
// {resolution} on.
NamingConfig naming_config_for(const PlanSettings& settings);

struct CliPlan {
    Analysis analysis;
    std::vector<FileGroup> groups;
    std::vector<PlanItem> plan;
    std::vector<std::string> conflicts;
};

// Analyses, groups, plans and checks. Fails with the display text of the first engine or plan
// error ("Invalid naming pattern: …"); per-file read failures are in `analysis.failures`.
std::expected<CliPlan, std::string> build_cli_plan(const PlanSettings& settings,
                                                   const std::vector<std::filesystem::path>& folders);

// {"plan":[{"source","target"}],"conflicts":[…]}
Json plan_json(const CliPlan& plan);

}  // namespace vesk::cli
