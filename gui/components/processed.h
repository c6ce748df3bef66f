#pragma once
// The Processed column: a card per job that is being or has been processed (progress, results,
// verification discrepancies, the Rollback button), under the collapsible History of every run
// recorded in the current project's folders.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/state/app_state.h"
#include "gui/state/view_local.h"
#include "gui/ui/node.h"

namespace vesk::components {

// What one card shows, built from a job at each render.
struct ProcessedItem {
    bool processing = false;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::optional<job_states::FileCopy> copying;  // a large file's copy under way
    std::string title;
    std::string chip_label;
    std::string chip_class;
    std::vector<std::pair<std::string, std::string>> succeeded;  // (original name, new name)
    std::vector<std::pair<std::string, std::string>> failed;     // (full path, error text)
    std::vector<std::string> verification;
    std::optional<std::string> rollback_path;
    std::optional<std::string> message;
    std::optional<std::string> failure;
    std::optional<UndoProgressView> undo_progress;  // a rollback under way
    JobId job = 0;
};

// Only this many succeeded files are listed on a card; the summary still counts them all.
inline constexpr std::size_t kMaxSuccessRows = 50;

ProcessedItem processed_item(const Job& job);

// "412 MB of 910 MB (45%) · 110 MB/s · 5 s left"; the rate and time only once a rate is known.
std::string copy_progress_text(const job_states::FileCopy& copy);

// "Rolling back: 3 / 10 files", and while a copy is compared before it is deleted
// "Comparing a copy with its original: 412 MB of 910 MB (45%)".
std::vector<std::string> undo_progress_text(const UndoProgressView& progress);

// A rollback under way, on the card of its job: a bar of the files and the lines above.
ui::Node undo_progress_block(const UndoProgressView& progress);

// Processing, Done, RolledBack or Failed.
bool shows_in_processed(const Job& job);

// "width: 37.5%;" for 3 of 8; "width: 0%;" when nothing is planned.
std::string progress_width(std::uint64_t done, std::uint64_t total);

ui::Node processed_card(const ProcessedItem& item, bool collapsed);
ui::Node history_section(const AppState& state, bool collapsed);
ui::Node processed_column(const AppState& state, const ProcessedLocal& local = {});

}  // namespace vesk::components
