// vesk-cli rename [plan options] [--operation copy|move] FOLDER...: carries out the plan that
// `plan` shows. In place the files are renamed (operation "move", journalled in the first
// folder); with --dest they are copied (the default) or moved into the destination, journalled
// there. A plan with conflicts, or with nothing in it, is refused with exit status 1 and
// {"error", "conflicts"}. Otherwise prints the report:
//   {"rollback_path", "operation", "succeeded": [{"source","target"}],
//    "failed": [{"source","error"}], "verification": [...], "journal_error"?}
// and exits 1 when any file failed or the journal could not record the outcomes ("journal_error",
// present only then: the files were processed as listed).
#include <cstdio>

#include "core/rollback/execute_plan.h"
#include "core/rollback/history_file.h"
#include "core/rollback/journal_lock.h"
#include "tools/vesk-cli/command.h"
#include "tools/vesk-cli/folder_arguments.h"
#include "tools/vesk-cli/json_output.h"
#include "tools/vesk-cli/plan_options.h"

namespace vesk::cli {

namespace {

Json report_json(const ExecutionReport& report) {
    Json j = json_document();
    put_path(j, "rollback_path", report.rollback_path);
    j["operation"] = std::string(to_text(report.operation));
    Json succeeded = Json::array(), failed = Json::array();
    for (const auto& [source, target] : report.succeeded) {
        Json item;
        put_path(item, "source", source);
        put_path(item, "target", target);
        succeeded.push_back(std::move(item));
    }
    for (const auto& [source, error] : report.failed) {
        Json item;
        put_path(item, "source", source);
        item["error"] = error;
        failed.push_back(std::move(item));
    }
    j["succeeded"] = std::move(succeeded);
    j["failed"] = std::move(failed);
    j["verification"] = report.verification;
    if (report.journal_error) j["journal_error"] = *report.journal_error;
    return j;
}

int print_error(const std::string& text, const std::vector<Conflict>& conflicts = {}) {
    std::string out;
    JsonWriter w(out);
    begin_document(w);
    w.key("error");
    w.value(text);
    write_conflicts(w, "conflicts", conflicts);
    w.end_object();
    print_json_text(out);
    return 1;
}

int run_rename(const std::vector<std::string>& args) {
    std::optional<Operation> operation;
    const ExtraOption operation_option{"--operation", [&](const std::string& value) -> std::optional<std::string> {
        operation = operation_from_text(value);
        if (!operation) return "--operation: expected copy or move, not '" + value + "'";
        return std::nullopt;
    }};
    auto request = parse_plan_arguments(args, {operation_option});
    if (!request) {
        if (request.error().usage) return usage_error("rename", request.error().text);
        return print_error(request.error().text);
    }
    if (auto error = unusable_folder(request->folders)) {
        print_json_line(*error);
        return exit_failure;
    }
    NamingSettings& settings = request->settings;
    if (operation) {
        if (settings.in_place) return usage_error("rename", "--operation needs --dest");
        settings.operation = *operation;
    }

    // The journal is locked before the folders are read, so that the plan is made of the names
    // another run (which this one may have waited for) left, and nothing changes them until
    // this run has recorded its outcomes.
    const std::filesystem::path journal_folder =
        settings.in_place ? request->folders.front() : request->destination.value_or(request->folders.front());
    auto lock = rollback::JournalLock::acquire(rollback::journal_path(journal_folder));
    if (!lock) return print_error(lock.error().display());

    auto result = build_cli_plan(*request);
    if (!result) return print_error(result.error());
    for (const auto& [path, error] : result->failures)
        std::fprintf(stderr, "%s: %s\n", path_text(path).c_str(), error.c_str());
    if (!result->conflicts.empty()) return print_error("the plan has conflicts", result->conflicts);
    if (result->plan.empty()) return print_error("nothing to rename");

    // As the application does: in place is always a rename, journalled beside the media.
    const Operation chosen = run_operation(settings);
    ProgressBar bar(chosen == Operation::Copy ? "copying" : "renaming");
    auto report = execute_plan(result->plan, chosen, journal_folder,
                               [&](const FileProgress& p) { bar.update(p.done, p.total); }, *lock);
    bar.finish();
    if (!report) return print_error(report.error().display());
    print_json_line(report_json(*report));
    // Files that could not be read were left as they are: the folders were not done whole.
    return report->failed.empty() && !report->journal_error && result->failures.empty() ? 0 : 1;
}

const Registration registration{
    "rename",
    "[--mode package_name|variables] [--pattern P] [--prefix P] [--slash-mode combine|left|right] "
    "[--slash-separator S] [--no-res-marker] [--dest DIR [--operation copy|move]] [--convention JSON] "
    "[--audio-labels JSON] [--audio-camera-keys JSON] [--use-audio-labels] FOLDER...",
    run_rename,
    "Carries out the plan that 'plan' shows: renames in place (journalled in the first folder), or\n"
    "with --dest copies (the default) or moves (--operation move) the files into DIR, journalled\n"
    "there. Prints {\"format\", \"rollback_path\", \"operation\", \"succeeded\", \"failed\",\n"
    "\"verification\"}. The naming options are those of 'plan'.\n"
    "\n"
    "Exit status 1 when a folder does not exist, the plan has conflicts or is empty, any file\n"
    "failed, or a file or folder could not be read and was left out (listed on standard error)\n"
    "({\"format\", \"error\", \"conflicts\"} when nothing was done)."};

}  // namespace

}  // namespace vesk::cli
