#include "gui/app/learn_dialog.h"

#include <map>
#include <set>

#include "gui/state/app_state.h"
#include "gui/app/plan_view.h"
#include "gui/app/projects.h"
#include "gui/state/text_trim.h"

namespace vesk {

namespace {

// camera identifier -> its audio channel identifiers; both sorted as bytes, without repeats.
using CameraChannels = std::map<std::string, std::set<std::string>>;

// The cameras of the job's audio files. The engine is built without the learned camera keys so
// that it names each camera as the media do: a page shows (and keeps) the key the camera was
// given, and reading the key back as the identifier would drop that mapping on the next Apply.
std::optional<CameraChannels> audio_cameras(const std::vector<MxfFile>& files, const Settings& settings) {
    Settings as_found = settings;
    as_found.audio_camera_keys.clear();
    auto engine = make_naming_engine(as_found);
    if (!engine) return std::nullopt;
    CameraChannels cameras;
    for (const MxfFile& file : files) {
        if (file.track.track_type == TrackType::Video) continue;
        auto camera = engine->camera_for(file);
        if (!camera) continue;
        cameras[*camera].insert(file.track.track_identifier());
    }
    return cameras;
}

LearnCamera learn_page(const std::string& id, const std::set<std::string>& channels, const Settings& settings) {
    LearnCamera page{.id = id, .key = id, .channels = {}};
    if (auto key = settings.audio_camera_keys.find(id); key != settings.audio_camera_keys.end()) page.key = key->second;
    const auto labels = settings.audio_labels.find(page.key);
    for (const std::string& channel : channels) {
        std::string label;
        if (labels != settings.audio_labels.end()) {
            if (auto found = labels->second.find(channel); found != labels->second.end()) label = found->second;
        }
        page.channels.push_back({channel, std::move(label)});
    }
    return page;
}

LearnCamera* current_page(AppState& state) {
    if (!state.learn_dialog) return nullptr;
    LearnDialog& dialog = *state.learn_dialog;
    return dialog.index < dialog.cameras.size() ? &dialog.cameras[dialog.index] : nullptr;
}

}  // namespace

void open_learn_dialog(AppState& state) {
    const Job* job = state.selected_job();
    if (!job || !job->analysis) return;
    auto cameras = audio_cameras(job->analysis->files, state.settings);
    if (!cameras || cameras->empty()) {
        state.learn_dialog.reset();
        return;
    }
    LearnDialog dialog{.cameras = {}, .index = 0, .use_labels = state.settings.use_audio_labels};
    for (const auto& [id, channels] : *cameras) dialog.cameras.push_back(learn_page(id, channels, state.settings));
    state.learn_dialog = std::move(dialog);
}

void learn_camera_key(AppState& state, std::string text) {
    if (LearnCamera* page = current_page(state)) page->key = std::move(text);
}

void learn_channel_label(AppState& state, std::size_t position, std::string_view text) {
    LearnCamera* page = current_page(state);
    if (!page || position >= page->channels.size()) return;
    page->channels[position].label = trim_white_space(text);
}

void learn_next_camera(AppState& state) {
    if (state.learn_dialog && state.learn_dialog->index + 1 < state.learn_dialog->cameras.size()) {
        ++state.learn_dialog->index;
    }
}

void learn_prev_camera(AppState& state) {
    if (state.learn_dialog && state.learn_dialog->index > 0) --state.learn_dialog->index;
}

void learn_set_use_labels(AppState& state, bool value) {
    if (state.learn_dialog) state.learn_dialog->use_labels = value;
}

void learn_apply(AppState& state) {
    if (!state.learn_dialog) return;
    LearnDialog dialog = std::move(*state.learn_dialog);
    state.learn_dialog.reset();

    AudioCameraKeys keys;
    AudioLabels labels;
    for (const LearnCamera& page : dialog.cameras) {
        std::string key = trim_white_space(page.key);
        if (key.empty()) key = page.id;
        if (key != page.id) keys[page.id] = key;
        std::map<std::string, std::string> channels;
        for (const LearnChannel& channel : page.channels) {
            if (!channel.label.empty()) channels[channel.id] = channel.label;
        }
        // A later page with the same key replaces an earlier one.
        if (!channels.empty()) labels[key] = std::move(channels);
    }
    // The dialog is the whole of what is learned: cameras it did not show are forgotten.
    state.settings.audio_labels = std::move(labels);
    state.settings.audio_camera_keys = std::move(keys);
    state.settings.use_audio_labels = dialog.use_labels;
    persist_settings(state);
}

void close_learn_dialog(AppState& state) { state.learn_dialog.reset(); }

}  // namespace vesk
