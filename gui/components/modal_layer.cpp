#include "gui/components/modal_layer.h"

#include "gui/components/about_dialog.h"
#include "gui/components/dialog_role.h"
#include "gui/components/essence_dialog.h"
#include "gui/components/learn_dialog.h"
#include "gui/components/project_dialog.h"
#include "gui/components/rollback_confirm_dialog.h"
#include "gui/components/rollback_dialog.h"
#include "gui/components/setup_dialog.h"
#include "gui/components/shortcuts_dialog.h"
#include "gui/components/slash_dialog.h"
#include "gui/components/variables_help_dialog.h"
#include "gui/components/wizard_dialog.h"

namespace vesk::components {

DialogPresence dialog_presence(const AppState& state) {
    // Each dialog's field is read here when its screen is built.
    DialogPresence open;
    open.slash = state.slash_dialog.has_value();
    open.rollback = state.rollback_dialog.has_value();
    open.wizard = state.wizard_dialog.has_value();
    open.learn = state.learn_dialog.has_value();
    open.variables_help = state.variables_help.has_value();
    open.setup = state.setup_dialog.has_value();
    open.project = state.project_dialog.has_value();
    open.essence = state.essence_dialog.has_value();
    open.rollback_confirm = state.rollback_confirmation.has_value();
    open.about = state.info_window == InfoWindow::About;
    open.shortcuts = state.info_window == InfoWindow::Shortcuts;
    return open;
}

std::vector<DialogKind> visible_dialogs(const DialogPresence& open) {
    std::vector<DialogKind> out;
    if (open.slash) out.push_back(DialogKind::Slash);
    if (open.rollback) out.push_back(DialogKind::Rollback);
    if (!open.slash && !open.rollback) {
        if (open.wizard) out.push_back(DialogKind::Wizard);
        if (open.learn) out.push_back(DialogKind::Learn);
        if (open.variables_help) out.push_back(DialogKind::VariablesHelp);
        if (open.setup) out.push_back(DialogKind::Setup);
    }
    bool above_project = open.slash || open.rollback || open.wizard || open.learn;
    if (open.project && !above_project) out.push_back(DialogKind::Project);
    if (open.essence && !above_project && !open.project) out.push_back(DialogKind::Essence);
    // The windows that only tell were asked for last (the page offers them only while no dialog
    // is open), so they are drawn above the others.
    if (open.about) out.push_back(DialogKind::About);
    if (open.shortcuts) out.push_back(DialogKind::Shortcuts);
    // The question before a rollback is the answer to a click the user just made: it is drawn
    // above everything, the rollback dialog it may have come from included.
    if (open.rollback_confirm) out.push_back(DialogKind::RollbackConfirm);
    return out;
}

namespace {

// The view of each dialog; they join here with their screens.
ui::Node dialog_view(DialogKind kind, const AppState& state) {
    switch (kind) {
        case DialogKind::Slash: return slash_dialog_view(state);
        case DialogKind::Rollback: return rollback_dialog_view(state);
        case DialogKind::Wizard: return wizard_dialog_view(state);
        case DialogKind::Learn: return learn_dialog_view(state);
        case DialogKind::VariablesHelp: return variables_help_dialog_view(state);
        case DialogKind::Setup: return setup_dialog_view(state);
        case DialogKind::Project: return project_dialog_view(state);
        case DialogKind::Essence: return essence_dialog_view(state);
        case DialogKind::RollbackConfirm: return rollback_confirm_dialog_view(state);
        case DialogKind::About: return about_dialog_view(state);
        case DialogKind::Shortcuts: return shortcuts_dialog_view(state);
        default: return ui::el("div");
    }
}

}  // namespace

// The layer element is there even with no dialog open, so the id "modals" is always present in the
// page.
ui::Node modal_layer(const AppState& state) {
    ui::Node layer = ui::el("div").id("modals").cls("modal-layer");
    for (DialogKind kind : visible_dialogs(dialog_presence(state))) layer.add(as_dialog(dialog_view(kind, state)));
    return layer;
}

}  // namespace vesk::components
