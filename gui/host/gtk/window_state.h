#pragma once
// The window's remembered size and maximised state, kept between runs in a small key file in the
// user's state folder (it is not a setting: losing it loses nothing), and the size limits the
// screen's work area sets.
#include <gdk/gdk.h>

#include <filesystem>
#include <optional>

namespace vesk::gtk {

struct WindowState {
    int width = 0;
    int height = 0;
    bool maximized = false;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

// $XDG_STATE_HOME/Quorelworks/Vesk/window-state.ini (GLib's user state folder, ~/.local/state).
std::filesystem::path window_state_path();

// Where earlier versions kept it: $XDG_CONFIG_HOME/Quorelworks/Vesk/window-state.ini.
std::filesystem::path old_window_state_path();

// Moves a state file left at `old_file` to `file` when there is none there yet, so an update
// keeps the window's size; a file already at `file` wins and the old one is left alone.
void move_window_state(const std::filesystem::path& old_file, const std::filesystem::path& file);

// The remembered state; absent when there is none or it cannot be read.
std::optional<WindowState> load_window_state(const std::filesystem::path& file);

// Writes the state (replacing the file atomically); false when it cannot be written.
bool save_window_state(const std::filesystem::path& file, const WindowState& state);

// The window's minimum: the designed minimum, but never more than the work area offers.
WindowSize minimum_size_within(WindowSize designed, const GdkRectangle& work_area);

// The size to open at: the remembered size (or the designed one), no smaller than the minimum
// and no larger than the work area.
WindowSize opening_size(std::optional<WindowState> remembered, WindowSize designed, WindowSize minimum,
                        const GdkRectangle& work_area);

}  // namespace vesk::gtk
