/*
 * Keeps a window's size and maximized flag in a small key file between runs, and works out which
 * sizes fit a given work area. Loading and saving share one group and the same three keys, so a
 * key changed in one must change in the other. A move from the old path has to come before the
 * load, or state still stored there is not found. The size functions touch neither files nor
 * widgets; the minimum they use is an input to the opening size.
 */
#include "gui/host/gtk/window_state.h"

#include <glib.h>

#include <algorithm>
#include <system_error>

namespace vesk::gtk {

namespace {

constexpr const char* group = "window";

}  // namespace

std::filesystem::path window_state_path() {
    return std::filesystem::path(g_get_user_state_dir()) / "Quorelworks" / "Vesk" / "window-state.ini";
}

std::filesystem::path old_window_state_path() {
    return std::filesystem::path(g_get_user_config_dir()) / "Quorelworks" / "Vesk" / "window-state.ini";
}

// A file already at the new path wins and the old one then stays untouched. Errors are not
// reported.
void move_window_state(const std::filesystem::path& old_file, const std::filesystem::path& file) {
    std::error_code ignored;
    if (old_file == file || !std::filesystem::is_regular_file(old_file, ignored) ||
        std::filesystem::exists(file, ignored))
        return;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // Kept apart from ignored because it decides the fallback: it is set when the rename failed.
    std::error_code moved;
    std::filesystem::rename(old_file, file, moved);
    // Another file system (a state folder elsewhere): copy, and drop the old one once copied.
    if (moved && std::filesystem::copy_file(old_file, file, ignored)) std::filesystem::remove(old_file, ignored);
}

std::optional<WindowState> load_window_state(const std::filesystem::path& file) {
    GKeyFile* keys = g_key_file_new();
    std::optional<WindowState> state;
    if (g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
        GError* error = nullptr;
        WindowState read;
        read.width = g_key_file_get_integer(keys, group, "width", &error);
        // GLib needs error unset on entry, so the first missing or malformed key skips the
        // remaining reads and the result stays empty.
        if (!error) read.height = g_key_file_get_integer(keys, group, "height", &error);
        if (!error) read.maximized = g_key_file_get_boolean(keys, group, "maximized", &error);
        if (!error && read.width > 0 && read.height > 0) state = read;
        g_clear_error(&error);
    }
    g_key_file_free(keys);
    return state;
}

bool save_window_state(const std::filesystem::path& file, const WindowState& state) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    GKeyFile* keys = g_key_file_new();
    g_key_file_set_integer(keys, group, "width", state.width);
    g_key_file_set_integer(keys, group, "height", state.height);
    g_key_file_set_boolean(keys, group, "maximized", state.maximized);
    // g_key_file_save_to_file writes a temporary file and renames it over the old one.
    bool saved = g_key_file_save_to_file(keys, file.c_str(), nullptr);
    g_key_file_free(keys);
    return saved;
}

WindowSize minimum_size_within(WindowSize designed, const GdkRectangle& work_area) {
    WindowSize minimum = designed;
    // A zero dimension sets no limit. Designed 1100x700 on a 1024x768 area gives 1024x700.
    if (work_area.width > 0) minimum.width = std::min(minimum.width, work_area.width);
    if (work_area.height > 0) minimum.height = std::min(minimum.height, work_area.height);
    return minimum;
}

WindowSize opening_size(std::optional<WindowState> remembered, WindowSize designed, WindowSize minimum,
                        const GdkRectangle& work_area) {
    WindowSize size = remembered ? WindowSize{remembered->width, remembered->height} : designed;
    // The cap comes after the minimum, so the work area has the last word: remembered 900x1000,
    // minimum 1100x700 and area 1366x728 give 1100x728.
    size.width = std::max(size.width, minimum.width);
    size.height = std::max(size.height, minimum.height);
    if (work_area.width > 0) size.width = std::min(size.width, work_area.width);
    if (work_area.height > 0) size.height = std::min(size.height, work_area.height);
    return size;
}

}  // namespace vesk::gtk
