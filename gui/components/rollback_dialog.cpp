#include "gui/components/rollback_dialog.h"
#include "gui/components/modal.h"
#include "gui/components/rename_point_text.h"

#include <fmt/format.h>

namespace vesk::components {

using ui::el;

namespace {

// The options of a folder are a choice of one, so radio buttons: Space or a click picks one,
// and Enter presses the dialog's main button, which follows the choice. The dialog opens with the
// focus on the chosen option; Roll Back still asks before it undoes anything.
ui::Node option_block(bool selected, nlohmann::json args) {
    ui::Node option = el("div")
                          .cls(selected ? "slash-option selected" : "slash-option")
                          .on("click", "rollback_dialog_select", std::move(args))
                          .attr("role", "radio")
                          .attr("tabindex", "0")
                          .attr("aria-checked", selected ? "true" : "false");
    if (selected) option.attr("data-autofocus", "");
    return option;
}

ui::Node point_option(const RollbackFolderView& view, std::size_t folder_index, std::size_t index) {
    RenamePointText text = rename_point_text(view.points[index], index == 0);
    return option_block(view.selected_point == index, {folder_index, index})
        .add(el("div").cls("rollback-point-label").text(std::move(text.label)))
        .add(el("div").cls("rollback-point-sub").text(std::move(text.sub)));
}

ui::Node folder_block(const RollbackFolderView& view, std::size_t folder_index) {
    ui::Node block = el("div")
                         .cls("rollback-folder")
                         .attr("role", "radiogroup")
                         .attr("aria-label", "Rename points of " + view.folder)
                         .add(el("div").cls("rollback-folder-dir").text(view.folder));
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
    // The highlighted button, which Enter presses, is what the choice leads to: Roll Back while a
    // rename point is chosen, Continue while every folder keeps its names. While the history is
    // read there is no choice yet, and Enter presses the disabled Roll Back: nothing.
    bool rolls_back = dialog.loading;
    for (const RollbackFolderView& folder : dialog.folders) rolls_back = rolls_back || folder.selected_point.has_value();
    ui::Node roll_back = el("button")
                             .cls(rolls_back ? "btn primary" : "btn option")
                             .flag("disabled", dialog.loading)
                             .on("click", "rollback_dialog_rollback");
    if (rolls_back) roll_back.attr("data-dialog-key", "Enter");
    modal.add(modal_actions()
                  .add(el("button")
                           .cls(rolls_back ? "btn option" : "btn primary")
                           .on("click", "rollback_dialog_continue")
                           .attr("data-dialog-key", rolls_back ? "Escape" : "Enter Escape")
                           .text("Continue"))
                  .add(std::move(roll_back).text("Roll Back")));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
