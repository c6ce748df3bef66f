#include "gui/components/essence_dialog.h"
#include "gui/components/modal.h"

#include <fmt/format.h>

namespace vesk::components {

using ui::el;

namespace {

// A resolution that prints as 1080, with 2 of 5 files missing, gives the detail "1080 — 2 of 5
// essences missing".
ui::Node gap_row(const EssenceGapView& gap) {
    return el("div")
        .cls("essence-gap")
        .add(el("div").cls("essence-gap-name").text(fmt::format("{}-{}", gap.package_name, gap.resolution)))
        .add(el("div")
                 .cls("essence-gap-detail")
                 .text(fmt::format("{} — {} of {} essences missing", gap.resolution, gap.missing_count, gap.expected)));
}

}  // namespace

ui::Node essence_dialog_view(const AppState& state) {
    const EssenceDialog& dialog = *state.essence_dialog;
    ui::Node modal = modal_box("essence-modal", "Incomplete packages")
                         .add(el("p").cls("modal-sub").text(
                             "These packages reference essence files that aren't in the dropped folders. Renaming an "
                             "incomplete package leaves it offline in Avid — check for missing files before "
                             "processing."));
    ui::Node gaps = el("div").cls("essence-gaps");
    // A job removed since shows no rows; OK still moves on.
    if (const Job* job = state.find_job(dialog.job)) {
        for (const EssenceGapView& gap : job->essence_gaps) gaps.add(gap_row(gap));
    }
    modal.add(std::move(gaps));
    if (!dialog.pending_jobs.empty()) {
        modal.add(el("div").cls("modal-note").text(
            fmt::format("{} more job(s) with incomplete packages after this one.", dialog.pending_jobs.size())));
    }
    // A notice with one answer: Escape dismisses it the same way.
    modal.add(modal_actions().add(el("button")
                                                     .cls("btn primary")
                                                     .on("click", "essence_dialog_ok")
                                                     .attr("data-dialog-key", "Enter Escape")
                                                     .text("OK")));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
