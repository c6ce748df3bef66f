/*
 * Sets or clears one optional field, whatever it held before, so two windows never show together.
 */
#include "gui/app/info_window.h"

#include "gui/state/app_state.h"

namespace vesk {

void open_about(AppState& state) { state.info_window = InfoWindow::About; }

void open_shortcuts(AppState& state) { state.info_window = InfoWindow::Shortcuts; }

void close_info_window(AppState& state) { state.info_window.reset(); }

}  // namespace vesk
