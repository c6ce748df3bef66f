#pragma once
// The desktop's own folder chooser (GtkFileChooserNative: the portal's dialog where there is one).
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace vesk::gtk {

// Shows the chooser modal to parent; done runs once on the UI thread with the chosen folders,
// in the chooser's order, or with none when the user cancelled or the chooser could not be shown.
void choose_folders_natively(GtkWindow* parent, bool multiple,
                             std::function<void(std::vector<std::filesystem::path>)> done);

}  // namespace vesk::gtk
