#pragma once
// Opening and closing the About and the keyboard-shortcuts windows (AppState::info_window).
// Opening one replaces the other; closing does nothing when neither is open.
namespace vesk {

struct AppState;

void open_about(AppState& state);
void open_shortcuts(AppState& state);
void close_info_window(AppState& state);

}  // namespace vesk
