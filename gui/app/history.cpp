#include "gui/app/history.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "core/project_database/memory_store.h"
#include "gui/app/project_database_worker.h"
#include "core/rollback/history_file.h"
#include "gui/app/projects.h"

namespace vesk {

namespace {

std::string run_status(const RollbackRecord& run) {
    // A run with no entries counts as rolled back: there is nothing left to undo.
    if (run.count_status(EntryStatus::RolledBack) == run.entries.size()) return "RolledBack";
    // Entries still Planned: the run ended (killed, power lost) before it recorded its outcomes;
    // an undo of it reconciles them with the disk.
    if (run.count_status(EntryStatus::Planned) > 0) return "Interrupted";
    if (run.count_status(EntryStatus::Failed) > 0) return "Failed";
    return "Done";
}

Result<std::vector<std::filesystem::path>> project_folders(const std::string& project) {
    auto store = MemoryStore::open();
    if (!store) return fail(store.error());
    return store->list_folders(project);
}

}  // namespace

std::vector<ProcessedHistoryEntry> build_history_entries(const std::vector<std::filesystem::path>& folders) {
    std::vector<ProcessedHistoryEntry> entries;
    for (const auto& folder : folders) {
        auto history = rollback::load_history(folder);
        if (!history) continue;
        for (const RollbackRecord& run : history->runs) {
            entries.push_back({
                .folder = folder,
                .created_utc = run.created_utc,
                .operation = run.operation,
                .status = run_status(run),
                .entry_count = run.entries.size(),
                .done_count = run.count_status(EntryStatus::Done),
                .failed_count = run.count_status(EntryStatus::Failed),
            });
        }
    }
    std::ranges::stable_sort(entries, std::ranges::greater{}, &ProcessedHistoryEntry::created_utc);
    return entries;
}

void load_project_history(EventSender sender, std::string project, const ThreadStarter& start_thread) {
    // The folders come from the database worker, in order with the saves and steps before;
    // reading their rollback files is a thread of its own, so the worker is not held up by it.
    project_database().post([sender, project, start_thread] {
        auto folders = project_folders(project);
        if (!folders) {
            sender.send(AppEvent::HistoryLoaded{
                project, {}, database_failure(fmt::format("Could not read the folders of {}", project_label(project)),
                                              folders.error())});
            return;
        }
        auto work = [sender, project, folders = std::move(*folders)] {
            std::vector<ProcessedHistoryEntry> entries;
            try {
                entries = build_history_entries(folders);
            } catch (const std::exception& e) {
                // Out of memory or a file-system surprise: the load still ends, and says why.
                sender.send(AppEvent::HistoryLoaded{
                    project, {}, fmt::format("Could not read the history of {}: {}", project_label(project), e.what())});
                return;
            }
            sender.send(AppEvent::HistoryLoaded{project, std::move(entries)});
        };
        // Without a thread there is no history to show; ending the load keeps "Loading…" from
        // staying forever.
        start_worker(start_thread, std::move(work),
                     [&](std::string error) { sender.send(AppEvent::HistoryLoaded{project, {}, std::move(error)}); });
    }, ProjectDatabaseWorker::Step::OnlyReads);
}

void apply_history_loaded(AppState& state, AppEvent::HistoryLoaded& event) {
    state.history_loading = false;
    if (!state.current_project || *state.current_project != event.project) return;
    state.project_history = ProjectHistory{std::move(event.project), std::move(event.entries), std::move(event.error)};
}

void load_history_when_needed(StateCell& cell, const EventSender& sender, bool history_expanded,
                              const ThreadStarter& start_thread) {
    const AppState& s = cell.read();
    if (!history_expanded || !s.current_project || s.history_loading) return;
    if (s.project_history && s.project_history->project == *s.current_project) return;
    std::string project = *s.current_project;
    cell.write([](AppState& state) { state.history_loading = true; });
    load_project_history(sender, std::move(project), start_thread);
}

}  // namespace vesk
