#include "gui/components/sources.h"

#include <fmt/format.h>

#include "gui/components/processed.h"
#include "gui/state/job_chip.h"
#include "gui/state/job_title.h"

namespace vesk::components {

using ui::el;

std::string job_sub_line(const Job& job) {
    std::size_t files = job.analysis ? job.analysis->files.size() : 0;
    if (analysis_found_nothing(job))
        return job.folders.size() > 1 ? "No MXF media files in these folders" : "No MXF media files in this folder";
    if (job.folders.size() > 1) return fmt::format("{} files · {} folders", files, job.folders.size());
    return fmt::format("{} files", files);
}

ui::Node job_card(const Job& job, bool selected) {
    Chip chip = job_chip(job);
    std::string classes = fmt::format("job-card selectable {}", chip.css_class);
    if (selected) classes += " selected";
    const std::string title = job.title();
    // The card is a plain block holding its two controls side by side (a control inside a
    // control reaches neither the keyboard nor a screen reader as itself). The select button
    // carries what the card says, so it is read as "CARD_A · MXF/1, 3 files, Ready", and the
    // style sheet stretches its click area over the whole card.
    ui::Node card = el("div")
                        .id(fmt::format("job-{}", job.id))
                        .cls(classes)
                        .attr("data-reveal", "")
                        .add(el("button")
                                 .id(fmt::format("job-{}-select", job.id))
                                 .cls("job-select")
                                 .on("click", "select_job", {job.id})
                                 .attr("aria-pressed", selected ? "true" : "false")
                                 .add(el("span").cls("job-title").title(folder_paths_text(job.folders)).text(title))
                                 .add(el("span").cls("job-sub").text(job_sub_line(job)))
                                 .add(el("span").cls(fmt::format("chip {}", chip.css_class)).text(chip.label)));
    // The chip only says Failed; the card says why (the path and the system's words).
    if (const auto* failed = job.state.get_if<JobState::Failed>(); failed && !job.report)
        card.add(el("div").cls("job-error").text(failed->text));
    if (job.unwritable) card.add(el("div").cls("job-error").text(*job.unwritable));
    if (job.notice) card.add(el("div").cls("job-notice").attr("role", "status").text(*job.notice));
    // The rollback dialog's undo runs before the job is analysed: its card shows how far it is.
    if (job.undo_progress && !shows_in_processed(job)) card.add(undo_progress_block(*job.undo_progress));
    if (!job.state.is<JobState::Processing>()) {
        const std::string label = fmt::format("Remove job {}", title);
        card.add(el("button").cls("job-remove").title(label).on("click", "remove_job", {job.id}).attr("aria-label", label).text("✕"));
    }
    return card;
}

namespace {

ui::Node drop_zone() {
    // The drag highlight ("dropzone dragging") is the page's own transient state; the bridge
    // toggles it and keeps it across morphs.
    return el("div")
        .cls("dropzone")
        .attr("data-dropzone", "")
        .on("click", "pick_folders")
        .attr("role", "button")
        .attr("tabindex", "0")
        .add(el("div").cls("big").text("Drop folders here"))
        .add(el("div").cls("small").text("or click to browse — e.g. Avid MediaFiles/MXF/1"));
}

}  // namespace

ui::Node sources_column(const AppState& state) {
    ui::Node body = el("div").cls("column-body").add(drop_zone());
    if (state.jobs.empty()) {
        body.add(el("div").cls("analysis-empty").text("No jobs yet.\nDrop a folder of MXF media to get started."));
    } else {
        for (const Job& job : state.jobs) body.add(job_card(job, state.selected == job.id));
    }
    return el("section")
        .id("sources")
        .cls("column sources-column")
        .add(el("div").cls("column-header").add(el("h2").text("Jobs")))
        .add(std::move(body));
}

}  // namespace vesk::components
