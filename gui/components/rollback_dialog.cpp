#include "gui/components/rollback_dialog.h"
#include "gui/components/modal.h"

#include <fmt/format.h>

namespace vesk::components {

using ui::el;

namespace {

// An option is a block of two lines, so not a <button>; the page gives it a button's keys. The
// dialog opens with the focus on the chosen option rather than on Roll Back, so a stray Enter
// picks nothing and undoes nothing.
ui::Node option_block(bool selected, nlohmann::json args) {
    ui::Node option = el("div")
                          .cls(selected ? "slash-option selected" : "slash-option")
                          .on("click", "rollback_dialog_select", std::move(args))
                          .attr("role", "button")
                          .attr("tabindex", "0")
                          .attr("aria-pressed", selected ? "true" : "false");
    if (selected) option.attr("data-autofocus", "");
    return option;
}

ui::Node point_option(const RollbackFolderView& view, std::size_t folder_index, std::size_t index) {
    const RenamePointView& point = view.points[index];
    std::string label = fmt::format("Before {}", point.created_utc);
    if (index == 0) label += " — original names";
    std::string sub;
    if (point.undoable_count == 0) {
        sub = fmt::format("{} files ({}) · undone already", point.file_count, point.operation);
    } else if (point.sample_current.empty()) {
        sub = fmt::format("{} files ({}, {} undoable) · restores e.g. {} (not on disk now)", point.file_count,
                          point.operation, point.undoable_count, point.sample_original);
    } else {
        sub = fmt::format("{} files ({}, {} undoable) · restores e.g. {} (currently {})", point.file_count,
                          point.operation, point.undoable_count, point.sample_original, point.sample_current);
    }
    return option_block(view.selected_point == index, {folder_index, index})
        .add(el("div").cls("rollback-point-label").text(std::move(label)))
        .add(el("div").cls("rollback-point-sub").text(std::move(sub)));
}

ui::Node folder_block(const RollbackFolderView& view, std::size_t folder_index) {
    ui::Node block = el("div").cls("rollback-folder").add(el("div").cls("rollback-folder-dir").text(view.folder));
    for (std::size_t i = view.points.size(); i-- > 0;) block.add(point_option(view, folder_index, i));
    // The last option keeps the names as they are now.
    return block.add(option_block(!view.selected_point, {folder_index, nullptr})
                         .add(el("div").cls("rollback-point-label").text("Don't roll back"))
                         .add(el("div").cls("rollback-point-sub").text("Keep the current names")));
}

}  // namespace

ui::Node rollback_dialog_view(const AppState& state) {
    const RollbackDialog& dialog = *state.rollback_dialog;
    ui::Node modal = modal_box("rollback-modal", "Vesk rename history found")
                         .add(el("p").text("This folder has been renamed by Vesk before. Pick a rename point to restore — "
                                           "rolling back to a point undoes it and every rename after it — or continue "
                                           "with the current names."));
    if (!dialog.pending_jobs.empty()) {
        modal.add(el("div").cls("modal-note").text(fmt::format(
            "{} more job(s) with rename history after this one — each gets the same choice.", dialog.pending_jobs.size())));
    }
    if (dialog.loading) modal.add(el("div").cls("summary-line").text("Reading the rename history…"));
    for (std::size_t i = 0; i < dialog.folders.size(); ++i) modal.add(folder_block(dialog.folders[i], i));
    modal.add(modal_actions()
                  .add(el("button")
                           .cls("btn option")
                           .on("click", "rollback_dialog_continue")
                           .attr("data-dialog-key", "Escape")
                           .text("Continue"))
                  .add(el("button")
                           .cls("btn primary")
                           .flag("disabled", dialog.loading)
                           .on("click", "rollback_dialog_rollback")
                           .attr("data-dialog-key", "Enter")
                           .text("Roll Back")));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
