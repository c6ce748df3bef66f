// vesk-cli plan [options] FOLDER...: the rename plan the application would show for the folders,
// as {"plan":[{"source","target"}],"conflicts":[…]}. Exit status 1 when there are conflicts or
// the plan cannot be built ({"error": "<display text>"}), or when a file or folder could not be
// read (listed on standard error): the plan then leaves out clips of the folders given.
#include <cstdio>

#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/folder_arguments.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/plan_options.h"

namespace vesk::cli {

namespace {

// The message goes to standard output as a JSON document, so scripts can parse a failure like a
// result. The returned 1 lets callers report and leave in one statement.
int print_error(const std::string& text) {
    Json error = json_document();
    error["error"] = text;
    print_json_line(error);
    return 1;
}

int run_plan(const std::vector<std::string>& args) {
    auto request = parse_plan_arguments(args);
    if (!request) {
        if (request.error().usage) return usage_error("plan", request.error().text);
        return print_error(request.error().text);
    }
    if (auto error = unusable_folder(request->folders)) {
        print_json_line(*error);
        return exit_failure;
    }
    auto result = build_cli_plan(*request);
    if (!result) return print_error(result.error());
    for (const auto& [path, error] : result->failures)
        std::fprintf(stderr, "%s: %s\n", path_text(path).c_str(), error.c_str());
    print_plan(*result);
    return result->conflicts.empty() && result->failures.empty() ? 0 : 1;
}

const Registration registration{
    "plan",
    "[--mode package_name|variables] [--pattern P] [--prefix P] [--slash-mode combine|left|right] "
    "[--slash-separator S] [--no-res-marker] [--dest DIR] [--convention JSON] [--audio-labels JSON] "
    "[--audio-camera-keys JSON] [--use-audio-labels] FOLDER...",
    run_plan,
    "Prints the rename plan the application would show for the folders and its conflicts:\n"
    "{\"format\", \"plan\": [{\"source\", \"target\"}], \"conflicts\"}.\n"
    "\n"
    "  --mode package_name|variables   names from the package name (default) or a pattern\n"
    "  --pattern P                     the pattern of placeholders in variables mode\n"
    "  --prefix P                      a static prefix\n"
    "  --slash-mode combine|left|right how a package name with '/' is read\n"
    "  --slash-separator S             the separator of the combined sides of '/'\n"
    "  --no-res-marker                 no resolution marker in the names\n"
    "  --dest DIR                      copy or move into DIR instead of renaming in place\n"
    "  --convention JSON               a learned naming convention\n"
    "  --audio-labels JSON, --audio-camera-keys JSON, --use-audio-labels\n"
    "                                  learned audio channel labels and their use\n"
    "\n"
    "Exit status 1 when a folder does not exist, a file or folder below it cannot be read (listed on\n"
    "standard error), or the plan has conflicts or cannot be built."};

}  // namespace

}  // namespace vesk::cli
