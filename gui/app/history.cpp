#include "gui/app/history.h"

#include <algorithm>
#include <exception>

#include "core/memory/memory_store.h"
#include "gui/app/settings_saves.h"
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

std::vector<std::filesystem::path> project_folders(const std::string& project) {
    auto store = open_project_memory();
    if (!store) return {};
    auto folders = store->list_folders(project);
    return folders ? std::move(*folders) : std::vector<std::filesystem::path>{};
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
    auto work = [sender, project] {
        std::vector<ProcessedHistoryEntry> entries;
        try {
            entries = build_history_entries(project_folders(project));
        } catch (const std::exception&) {
            // Out of memory or a file-system surprise: an empty history still ends the load.
            entries.clear();
        }
        sender.send(JobEvent::HistoryLoaded{project, std::move(entries)});
    };
    // Without a thread there is no history to show; ending the load keeps "Loading…" from
    // staying forever.
    start_worker(start_thread, std::move(work),
                 [&](std::string) { sender.send(JobEvent::HistoryLoaded{project, {}}); });
}

bool history_of_current_project(const AppState& state) {
    return state.project_history && state.project_history->project == project_name(state);
}

void apply_history_loaded(AppState& state, JobEvent::HistoryLoaded& event) {
    state.history_loading = false;
    if (!state.current_project || *state.current_project != event.project) return;
    state.project_history = ProjectHistory{std::move(event.project), std::move(event.entries)};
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
