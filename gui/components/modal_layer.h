#pragma once
// The modal layer: which of the open dialogs are drawn, in which document order (later ones
// draw above earlier ones). A dialog that is held back keeps its state and shows as soon as
// the dialogs that outrank it are closed.
#include <vector>

#include "gui/state/app_state.h"
#include "gui/ui/node.h"

namespace vesk::components {

enum class DialogKind { Slash, Rollback, Wizard, Learn, VariablesHelp, Setup, Project, Essence, RollbackConfirm,
                        About, Shortcuts };

// Which dialog fields of the state are present.
struct DialogPresence {
    bool slash = false;
    bool rollback = false;
    bool wizard = false;
    bool learn = false;
    bool variables_help = false;
    bool setup = false;
    bool project = false;
    bool essence = false;
    bool rollback_confirm = false;
    bool about = false;
    bool shortcuts = false;
};

DialogPresence dialog_presence(const AppState& state);

// The dialogs to draw, in document order.
std::vector<DialogKind> visible_dialogs(const DialogPresence& open);

ui::Node modal_layer(const AppState& state);

}  // namespace vesk::components
