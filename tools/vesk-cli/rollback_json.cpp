/*
 * Builds the JSON of a rollback history from the inside out: one call per run fills the history's
 * array, one call per entry fills a run's, so the output keeps the order of the records.
 */
#include "tools/vesk-cli/rollback_json.h"

namespace vesk::cli {

Json entry_json(const RollbackEntry& entry) {
    Json j;
    put_path(j, "original_path", entry.original_path);
    put_path(j, "new_path", entry.new_path);
    j["status"] = std::string(status_name(entry.status));
    j["error"] = entry.error ? Json(*entry.error) : Json(nullptr);
    return j;
}

Json run_json(const RollbackRecord& run) {
    Json r;
    r["created_utc"] = run.created_utc;
    r["operation"] = run.operation;
    Json entries = Json::array();
    for (const auto& entry : run.entries) entries.push_back(entry_json(entry));
    r["entries"] = std::move(entries);
    return r;
}

Json history_json(const RollbackHistory& history) {
    Json runs = Json::array();
    for (const auto& run : history.runs) runs.push_back(run_json(run));
    // Only the outermost object starts from json_document(); runs and entries are plain nested
    // objects.
    Json j = json_document();
    j["runs"] = std::move(runs);
    return j;
}

}  // namespace vesk::cli
