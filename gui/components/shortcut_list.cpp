/*
 * Supplies the keyboard shortcuts shown to the user as a fixed table of titled groups, in display
 * order. It is text only and binds no key.
 */
#include "gui/components/shortcut_list.h"

namespace vesk::components {

std::span<const ShortcutGroup> shortcut_groups() {
    // The arrays are static because the groups hold spans over them and the caller receives a span
    // over the groups; as plain locals they would be gone when the function returns.
    static constexpr Shortcut general[] = {
        {kShortcutsKeys, "Show the keyboard shortcuts"},
        {"Tab / Shift+Tab", "Move to the next or the previous control"},
        {"Enter or Space", "Press the focused button; select the focused job"},
        {"Enter on the drop zone", "Choose folders to add as jobs"},
    };
    static constexpr Shortcut dialogs[] = {
        {"Enter", "Press the dialog's main button (OK, Continue, Roll Back, Create)"},
        {"Escape", "Close the dialog, or cancel what it asks"},
        {"Tab / Shift+Tab", "Move within the dialog; the focus stays inside it"},
    };
    static constexpr Shortcut projects[] = {
        {"Enter in the name field", "Create the project, or save its new name"},
        {"Escape in the name field", "Cancel the rename"},
    };
    static constexpr ShortcutGroup groups[] = {
        {"Window", general},
        {"Dialogs", dialogs},
        {"Projects", projects},
    };
    return groups;
}

}  // namespace vesk::components
