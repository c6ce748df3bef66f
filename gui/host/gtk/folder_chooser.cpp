/*
 * Shows the desktop's native folder dialog and reports the choice through a callback, without
 * blocking the caller. The callback travels on the heap from choose_folders_natively to
 * on_response, which calls it once and frees it. Anything but acceptance yields an empty list.
 */
#include "gui/host/gtk/folder_chooser.h"

#include <memory>

namespace vesk::gtk {

namespace {

using Done = std::function<void(std::vector<std::filesystem::path>)>;

std::vector<std::filesystem::path> chosen_folders(GtkFileChooser* chooser) {
    std::vector<std::filesystem::path> folders;
    GSList* files = gtk_file_chooser_get_files(chooser);
    for (GSList* item = files; item; item = item->next) {
        gchar* path = g_file_get_path(G_FILE(item->data));
        if (path) folders.emplace_back(path);  // a location with no local path is skipped
        g_free(path);
    }
    // Both the list and its file references belong to the caller.
    g_slist_free_full(files, g_object_unref);
    return folders;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    std::vector<std::filesystem::path> folders;
    if (response == GTK_RESPONSE_ACCEPT) folders = chosen_folders(GTK_FILE_CHOOSER(dialog));
    // Released only after the paths are read; this reference, from gtk_file_chooser_native_new, is
    // what kept the dialog alive while it was showing.
    g_object_unref(dialog);
    (*done)(std::move(folders));
}

}  // namespace

void choose_folders_natively(GtkWindow* parent, bool multiple, Done done) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        multiple ? "Add folders" : "Choose destination folder", parent,
        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", "_Cancel");
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Done(std::move(done)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace vesk::gtk
