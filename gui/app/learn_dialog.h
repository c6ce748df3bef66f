#pragma once
// The audio-label learning dialog: one page per camera found in the selected job's audio, where
// the user gives the camera a key and each of its channels a label ("MixL"). Applying it
// replaces the learned keys and labels of the settings in force and saves them with the
// current project; the naming engine puts a label before the track ("BOOM_A02") when
// use_audio_labels is on.
//
// Every operation works on the state directly and does nothing while the dialog is closed
// (except open_learn_dialog). The actions wrap each in one state write.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>
#include "gui/state/learn_dialog.h"

namespace vesk {

struct AppState;

// Builds the pages for the selected analysed job from the settings in force, replacing an open
// dialog (unapplied edits are lost). Closes the dialog when there is no analysed selection, no
// engine can be built from the settings, or no audio file names a camera.
void open_learn_dialog(AppState& state);

// The current page's key, as typed.
void learn_camera_key(AppState& state, std::string text);
// A channel's label on the current page, trimmed; a position beyond the list is ignored.
void learn_channel_label(AppState& state, std::size_t position, std::string_view text);
void learn_next_camera(AppState& state);
void learn_prev_camera(AppState& state);
void learn_set_use_labels(AppState& state, bool value);
// Closes the dialog, replaces the learned maps by exactly what the pages hold and saves the
// settings to the current project.
void learn_apply(AppState& state);
// Closes the dialog; nothing is stored.
void close_learn_dialog(AppState& state);

}  // namespace vesk
