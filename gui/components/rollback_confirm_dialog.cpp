/*
 * Builds the question asked before a rollback from the preview held in the state. While the
 * preview loads, a short form with the same buttons stands in for it. Afterwards one pass over the
 * runs finds out whether they span several folders and how many belong to others; the answers
 * decide the introduction, the folder line in each row and the warning banner.
 */
#include "gui/components/rollback_confirm_dialog.h"

#include <fmt/format.h>

#include "gui/state/local_time.h"
#include "gui/components/modal.h"

namespace vesk::components {

using ui::el;

namespace {

// Only 1 takes the singular, so zero reads "0 files". The words may carry a verb, as in "1 file
// goes" and "2 files go".
std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    return fmt::format("{} {}", n, n == 1 ? one : many);
}

// The order matters: this job's own run is named as such even if it has a title, and a run with
// neither mark is taken to come from outside this window.
std::string owner_text(const PreviewRun& run) {
    if (run.this_job) return "this job";
    if (run.job_title) return fmt::format("another job: {}", *run.job_title);
    return "an earlier run, not from this window";
}

ui::Node run_row(const PreviewRun& run, bool show_folder) {
    ui::Node row = el("li")
                       .cls(run.this_job ? "confirm-run" : "confirm-run other")
                       .add(el("span").cls("confirm-run-time").text(local_time_text(run.created_utc)))
                       .add(ui::text(fmt::format(" · {} · {} · ", run.operation, plural(run.files, "file", "files"))))
                       .add(el("span").cls("confirm-run-owner").text(owner_text(run)));
    if (show_folder) row.add(el("div").cls("confirm-run-folder").text(run.folder));
    return row;
}

// Needs at least one run, because the folder is read from the first. The folder is named here when
// the runs share it; otherwise run_row shows it under each run.
std::string intro(const RollbackPreview& preview, bool several_folders) {
    if (preview.runs.size() == 1) return fmt::format("This run in {} is undone:", preview.runs.front().folder);
    if (several_folders) return "These runs are undone, newest first:";
    return fmt::format("These runs in {} are undone, newest first:", preview.runs.front().folder);
}

// Both forms of the dialog use these buttons, so the keys stay the same; while loading only Roll
// Back is disabled, and Cancel still works.
ui::Node actions(bool loading) {
    return modal_actions()
        .add(el("button")
                 .cls("btn")
                 .attr("type", "button")
                 .on("click", "rollback_confirm_cancel")
                 .attr("data-dialog-key", "Escape")
                 .text("Cancel"))
        .add(el("button")
                 .cls("btn danger")
                 .attr("type", "button")
                 .flag("disabled", loading)
                 .on("click", "rollback_confirm")
                 .attr("data-dialog-key", "Enter")
                 .attr("data-autofocus", "")
                 .text("Roll Back"));
}

// While the journals are read the question is asked already, but nothing can be confirmed.
ui::Node loading_view() {
    return modal_overlay(modal_box("rollback-confirm", "Roll back?")
                 .add(el("p").cls("modal-sub").text("Reading the rename history…"))
                 .add(actions(true)));
}

}  // namespace

ui::Node rollback_confirm_dialog_view(const AppState& state) {
    const RollbackConfirmation& confirmation = *state.rollback_confirmation;
    // Has to come before the preview is used: the code below reads its first run.
    if (confirmation.loading) return loading_view();
    const RollbackPreview& preview = confirmation.preview;
    bool several_folders = false;
    std::size_t others = 0;
    for (const PreviewRun& run : preview.runs) {
        // Comparing with the first run is enough: if no folder differs from the first, they are
        // all the same.
        if (run.folder != preview.runs.front().folder) several_folders = true;
        if (!run.this_job) ++others;
    }
    ui::Node list = el("ul").cls("confirm-runs");
    for (const PreviewRun& run : preview.runs) list.add(run_row(run, several_folders));

    ui::Node modal = modal_box("rollback-confirm", fmt::format("Roll back {}?", plural(preview.runs.size(), "run", "runs")))
                         .add(el("p").cls("modal-sub").text(intro(preview, several_folders)))
                         .add(std::move(list));
    // The banner depends on where the question came from: only a rollback started from a card gets
    // it, and only if some of the runs are not this job's.
    if (confirmation.source == RollbackConfirmation::Source::Card && others > 0) {
        modal.add(el("div").cls("banner amber").text(fmt::format(
            "{} of them {} not this job's: a rollback undoes every later run of the same folder too.",
            others, others == 1 ? "is" : "are")));
    }
    // Noun, verb and pronoun change together: 1 gives "1 file goes back to its old name", 3 gives
    // "3 files go back to their old names". Both totals are shown even when they are zero.
    modal.add(el("div")
                  .cls("confirm-totals")
                  .add(el("div").text(fmt::format("{} back to {} old name{}", plural(preview.renamed_back, "file goes", "files go"),
                                                  preview.renamed_back == 1 ? "its" : "their",
                                                  preview.renamed_back == 1 ? "" : "s")))
                  .add(el("div").text(fmt::format("{} deleted", plural(preview.copies_deleted, "copy is", "copies are")))));
    modal.add(actions(false));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
