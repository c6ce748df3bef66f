/*
 * Turns jobs and run history into the Processed column. processed_column puts the history section
 * first, then walks the jobs in their stored order, flattens each qualifying one into a
 * ProcessedItem and passes that to processed_card, which needs nothing else from the job. The
 * helpers for sizes, durations and bar widths are pure functions shared by the copy and rollback
 * displays. Which parts are collapsed comes in from the caller, and clicks go out as named actions
 * with the job's id where one is needed.
 */
#include "gui/components/processed.h"

#include <fmt/format.h>

#include "core/rollback/path_text.h"
#include "gui/state/local_time.h"

namespace vesk::components {

using ui::el;

namespace {

std::string file_name_text(const std::filesystem::path& p) { return utf8_lossy(p.filename().native()); }

// A path such as "/media/day1/" has an empty filename, so the name is taken from its parent path,
// "/media/day1", giving "day1".
std::string last_component_text(const std::filesystem::path& p) {
    // A folder recorded with a trailing separator still shows its own name.
    std::filesystem::path name = p.filename().empty() ? p.parent_path().filename() : p.filename();
    return utf8_lossy(name.native());
}

// The label names what a click will do, while aria-expanded tells the present state, so the two
// read as opposites.
ui::Node collapse_toggle(bool collapsed, std::string action, nlohmann::json args = nlohmann::json::array()) {
    return el("button")
        .cls("collapse-toggle")
        .title(collapsed ? "Expand" : "Collapse")
        .on("click", std::move(action), std::move(args))
        .attr("aria-label", collapsed ? "Expand" : "Collapse")
        .attr("aria-expanded", collapsed ? "false" : "true")
        .text(collapsed ? "▸" : "▾");
}

ui::Node history_row(const ProcessedHistoryEntry& entry) {
    std::string meta = fmt::format("{} · {} · {} files", local_time_text(entry.created_utc), entry.operation, entry.entry_count);
    // The split into succeeded and failed is added just for runs with failures; otherwise the file
    // count says enough.
    if (entry.failed_count > 0) meta += fmt::format(" · {} succeeded · {} failed", entry.done_count, entry.failed_count);
    std::string status_class = entry.status;
    // The lowered status becomes a CSS class while the chip's text keeps its recorded spelling.
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : status_class) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return el("div")
        .cls("history-entry")
        .add(el("div")
                 .cls("history-entry-main")
                 .add(el("span").cls("path").title(path_text(entry.folder)).text(last_component_text(entry.folder)))
                 .add(el("span").cls("chip " + status_class).text(entry.status)))
        .add(el("div").cls("history-entry-meta").text(std::move(meta)));
}

ui::Node result_summary(const ProcessedItem& item) {
    return el("div")
        .cls("summary-line")
        .add(el("b").text(std::to_string(item.succeeded.size())))
        .add(ui::text(" succeeded · "))
        .add(el("b").text(std::to_string(item.failed.size())))
        .add(ui::text(" failed"));
}

ui::Node success_row(const std::pair<std::string, std::string>& names) {
    return el("div")
        .cls("result-row")
        .add(el("span").cls("mark ok").text("✓"))
        .add(ui::text(" " + names.first + " "))
        .add(el("span").cls("arrow").text("→"))
        .add(ui::text(" " + names.second));
}

ui::Node failure_row(const std::pair<std::string, std::string>& failure) {
    return el("div")
        .cls("result-row")
        .add(el("span").cls("mark err").text("✗"))
        .add(ui::text(fmt::format(" {}: {}", failure.first, failure.second)));
}

}  // namespace

bool shows_in_processed(const Job& job) {
    return job.state.is<JobState::Processing>() || job.state.is<JobState::Done>() ||
           job.state.is<JobState::RolledBack>() || job.state.is<JobState::Failed>();
}

// Copies what the card needs, so drawing does not have to look into the job's state variants. The
// designated initializers must follow the member order of ProcessedItem; members left out keep
// their defaults until the blocks below fill them.
ProcessedItem processed_item(const Job& job) {
    Chip chip = job.state.chip();
    ProcessedItem item{
        .title = job.title(),
        .chip_label = chip.label,
        .chip_class = std::string(chip.css_class),
        .message = job.message,
        .undo_progress = job.undo_progress,
        .job = job.id,
    };
    if (const auto* p = job.state.get_if<JobState::Processing>()) {
        item.processing = true;
        item.done = p->done;
        item.total = p->total;
        item.copying = p->copying;
    }
    // The failure text comes from the job's state, whereas the failed list below comes from its
    // report; a card can show both.
    if (const auto* f = job.state.get_if<JobState::Failed>()) item.failure = f->text;
    if (job.report) {
        for (const auto& [source, target] : job.report->succeeded) {
            item.succeeded.emplace_back(file_name_text(source), file_name_text(target));
        }
        for (const auto& [source, error] : job.report->failed) item.failed.emplace_back(path_text(source), error);
        item.verification = job.report->verification;
        // Set whenever the job has a report, and this is what makes processed_card draw the
        // rollback file line.
        item.rollback_path = path_text(job.report->rollback_path);
    }
    return item;
}

namespace {

// Sizes as a file manager shows them (decimal units).
std::string size_text(std::uint64_t bytes) {
    static constexpr const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // The second test stops at the last unit, so the index stays inside the table and huge sizes
    // simply grow in TB.
    while (value >= 1000.0 && unit + 1 < std::size(units)) {
        value /= 1000.0;
        ++unit;
    }
    // Plain bytes are printed from the integer, without a decimal.
    if (unit == 0) return fmt::format("{} B", bytes);
    // One decimal is kept below ten, where it matters most: 1,500 bytes become "1.5 KB", while
    // 412,000,000 become "412 MB".
    return value < 10.0 ? fmt::format("{:.1f} {}", value, units[unit]) : fmt::format("{:.0f} {}", value, units[unit]);
}

// Shows at most two units and drops the rest: 125 seconds give "2 min 05 s", and 3,725 give "1 h
// 02 min" with the last 5 seconds left out.
std::string duration_text(std::uint64_t seconds) {
    if (seconds < 60) return fmt::format("{} s", seconds);
    if (seconds < 3600) return fmt::format("{} min {:02} s", seconds / 60, seconds % 60);
    return fmt::format("{} h {:02} min", seconds / 3600, seconds / 60 % 60);
}

}  // namespace

std::string copy_progress_text(const job_states::FileCopy& copy) {
    std::string text = fmt::format("{} of {}", size_text(copy.bytes_copied), size_text(copy.bytes_total));
    // Integer division rounds down, so 100% does not appear before the last byte is copied. A
    // total of zero gets no percentage, which would divide by zero.
    if (copy.bytes_total > 0) text += fmt::format(" ({}%)", copy.bytes_copied * 100 / copy.bytes_total);
    if (copy.bytes_per_second > 0) {
        text += fmt::format(" · {}/s", size_text(copy.bytes_per_second));
        // The counts are unsigned, so the comparison keeps a copy that has passed its expected
        // total from wrapping into an enormous remainder.
        std::uint64_t left = copy.bytes_total > copy.bytes_copied ? copy.bytes_total - copy.bytes_copied : 0;
        // Rounds up, so a copy with bytes left does not claim "0 s". With 498 MB left at 110 MB/s,
        // about 4.5 seconds become 5.
        text += fmt::format(" · {} left", duration_text((left + copy.bytes_per_second - 1) / copy.bytes_per_second));
    }
    return text;
}

// Yields the file line first and, while comparing is set, a second line for the bytes.
// undo_progress_block picks them by position, so the order and the condition must match there.
std::vector<std::string> undo_progress_text(const UndoProgressView& progress) {
    std::vector<std::string> lines;
    lines.push_back(progress.total == 0 ? std::string("Rolling back…")
                                        : fmt::format("Rolling back: {} / {} files", progress.done, progress.total));
    if (progress.comparing) {
        std::string compare = fmt::format("Comparing a copy with its original: {} of {}", size_text(progress.bytes_compared),
                                          size_text(progress.bytes_total));
        if (progress.bytes_total > 0) compare += fmt::format(" ({}%)", progress.bytes_compared * 100 / progress.bytes_total);
        lines.push_back(std::move(compare));
    }
    return lines;
}

ui::Node undo_progress_block(const UndoProgressView& progress) {
    ui::Node block = el("div").cls("undo-progress").attr("role", "status");
    block.add(el("div").cls("progress-track").add(
        el("div").cls("progress-fill").style(progress_width(progress.done, progress.total))));
    const std::vector<std::string> lines = undo_progress_text(progress);
    block.add(el("div").cls("summary-line undo-files").text(lines[0]));
    // The same flag that made undo_progress_text add its second line guards lines[1] here.
    if (progress.comparing) {
        block.add(el("div").cls("progress-track file").add(
            el("div").cls("progress-fill").style(progress_width(progress.bytes_compared, progress.bytes_total))));
        block.add(el("div").cls("summary-line undo-compare").text(lines[1]));
    }
    return block;
}

std::string progress_width(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return "width: 0%;";
    std::string percent = fmt::format("{:.1f}", static_cast<double>(done) / static_cast<double>(total) * 100.0);
    // Whole percentages lose their decimal: 1 of 2 is formatted as "50.0" and ends up as "width:
    // 50%;", while 1 of 3 stays 33.3.
    if (percent.ends_with(".0")) percent.resize(percent.size() - 2);
    return fmt::format("width: {}%;", percent);
}

// The id is derived from the job's id, so the card keeps its identity from one drawing to the next
// even when other cards come or go.
ui::Node processed_card(const ProcessedItem& item, bool collapsed) {
    ui::Node card = el("div")
                        .id(fmt::format("processed-{}", item.job))
                        .cls("job-card " + item.chip_class)
                        .attr("data-reveal", item.processing ? "running" : "finished")
                        .add(el("div")
                                 .cls("processed-header")
                                 .add(el("div").cls("job-title").text(item.title))
                                 .add(collapse_toggle(collapsed, "toggle_processed_job", {item.job})))
                        .add(el("span").cls("chip " + item.chip_class).text(item.chip_label));
    // A collapsed card stops here, keeping its title, toggle and state chip.
    if (collapsed) return card;
    if (item.processing) {
        card.add(el("div").cls("progress-track").add(el("div").cls("progress-fill").style(progress_width(item.done, item.total))));
        card.add(el("div").cls("summary-line").text(fmt::format("{} / {} files", item.done, item.total)));
        if (item.copying) {
            // The file being copied: how far, how fast, how long still.
            card.add(el("div").cls("copy-name").text(fmt::format("Copying {}", item.copying->name)));
            card.add(el("div").cls("progress-track file").add(el("div").cls("progress-fill").style(
                progress_width(item.copying->bytes_copied, item.copying->bytes_total))));
            card.add(el("div").cls("summary-line copy-progress").text(copy_progress_text(*item.copying)));
        }
    }
    if (item.failure) card.add(el("div").cls("banner red").text(*item.failure));
    if (!item.succeeded.empty() || !item.failed.empty()) {
        card.add(result_summary(item));
        // Successes are capped but failures are not: with 120 successes and 60 failures, 50
        // success rows and all 60 failure rows are drawn.
        std::size_t rows = std::min(item.succeeded.size(), kMaxSuccessRows);
        for (std::size_t i = 0; i < rows; ++i) card.add(success_row(item.succeeded[i]));
        for (const auto& failure : item.failed) card.add(failure_row(failure));
    }
    if (!item.verification.empty()) {
        ui::Node list = el("ul");
        for (const std::string& text : item.verification) list.add(el("li").text(text));
        card.add(el("div").cls("banner amber").add(el("div").cls("banner-title").text("Verification discrepancies")).add(std::move(list)));
    }
    if (item.message) card.add(el("div").cls("summary-line").text(*item.message));
    if (item.undo_progress) card.add(undo_progress_block(*item.undo_progress));
    if (item.rollback_path) {
        card.add(el("div").cls("rollback-path").text("Rollback file: " + *item.rollback_path));
        // The button depends on the chip's CSS class being "done", so renaming that class in the
        // job state's chip would make it vanish. It is also withheld while a rollback is under
        // way, so a second one cannot be started from the card.
        if (item.chip_class == "done" && !item.undo_progress) {
            // The page names only the job; the file undone is the one its report recorded.
            card.add(el("div").cls("result-actions").add(
                el("button").cls("btn danger").on("click", "start_rollback", {item.job}).text("Rollback")));
        }
    }
    return card;
}

ui::Node history_section(const AppState& state, bool collapsed) {
    // History counts as loaded only if it belongs to the current project; entries of a project
    // just left are not shown under the new one. The order of the tests protects both
    // dereferences.
    bool loaded = state.current_project && state.project_history &&
                  state.project_history->project == *state.current_project;
    ui::Node header = el("div")
                          .cls("processed-header history-header")
                          .add(el("div").cls("job-title").text("History"));
    ui::Node summary = el("span").cls("summary-line");
    if (loaded) summary.text(fmt::format("{} runs", state.project_history->entries.size()));
    header.add(std::move(summary)).add(collapse_toggle(collapsed, "toggle_history"));
    ui::Node section = el("div").cls("history-section").add(std::move(header));
    if (collapsed) return section;
    ui::Node list = el("div").cls("history-list");
    // Loading is tested first, so it hides an earlier list or error. The error branch needs loaded
    // before it may read the history, and the empty branch catches the unloaded case, so the last
    // branch can read the entries freely.
    if (state.history_loading) {
        list.add(el("div").cls("summary-line").text("Loading…"));
    } else if (loaded && state.project_history->error) {
        list.add(el("div").cls("summary-line history-error").text(*state.project_history->error));
    } else if (!loaded || state.project_history->entries.empty()) {
        list.add(el("div").cls("summary-line").text("No processed runs for this project."));
    } else {
        for (const ProcessedHistoryEntry& entry : state.project_history->entries) list.add(history_row(entry));
    }
    return section.add(std::move(list));
}

ui::Node processed_column(const AppState& state, const ProcessedLocal& local) {
    ui::Node body = el("div").cls("column-body").add(history_section(state, local.history_collapsed));
    bool any = false;
    for (const Job& job : state.jobs) {
        if (!shows_in_processed(job)) continue;
        any = true;
        body.add(processed_card(processed_item(job), local.collapsed_jobs.contains(job.id)));
    }
    // The hint depends on the job cards alone, so it can appear below a filled history.
    if (!any) {
        body.add(el("div").cls("processed-empty").text(
            "Nothing processed yet.\nAnalyse a job, then hit Process — progress and results land here."));
    }
    return el("section")
        .id("processed")
        .cls("column processed-column")
        .add(el("div").cls("column-header").add(el("h2").text("Processed")))
        .add(std::move(body));
}

}  // namespace vesk::components
