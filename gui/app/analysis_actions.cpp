#include "gui/app/analysis_actions.h"

#include <algorithm>
#include <cstdint>

#include "gui/app/preview.h"
#include "gui/app/projects.h"

namespace vesk {

void change_settings(StateCell& cell, const std::function<void(Settings&)>& change) {
    cell.write([&](AppState& s) {
        change(s.settings);
        persist_settings(s);
    });
}

void choose_destination(AppContext& context) {
    if (!context.choose_folders) return;
    StateCell* cell = &context.cell;
    context.choose_folders(false, [cell](std::vector<std::filesystem::path> folders) {
        if (folders.empty()) return;  // cancelled, or no chooser could be shown
        cell->write([&](AppState& s) { s.settings.destination = std::move(folders.front()); });
    });
}

void process_selected_job(AppContext& context) {
    const AppState& state = context.cell.read();
    const Job* job = state.selected_job();
    if (!job || !job->analysis || !job->state.is<JobState::Ready>() || job->preview.process_asked) return;
    if (state.settings.in_place ? job->folders.empty() : !state.settings.destination) return;
    // The plan is checked against the disk again on the preview worker; the run starts from the
    // reducer when that check is clean, and the conflicts it finds are shown otherwise.
    context.cell.write([](AppState& s) { ask_process(s); });
}

namespace {

// A select's or text input's value changes one text setting.
void add_text_setting(AppActions& table, std::string name, std::function<void(Settings&, std::string)> set) {
    table.add(std::move(name), [set = std::move(set)](AppContext& ctx, const ui::Message& m) {
        if (!m.value) return;
        change_settings(ctx.cell, [&](Settings& s) { set(s, *m.value); });
    });
}

// A select's value changes one mode setting; a text that names no mode is ignored.
template <typename Mode>
void add_mode_setting(AppActions& table, std::string name, auto (*from_text)(std::string_view),
                      std::function<void(Settings&, Mode)> set) {
    table.add(std::move(name), [from_text, set = std::move(set)](AppContext& ctx, const ui::Message& m) {
        if (!m.value) return;
        auto mode = from_text(*m.value);
        if (!mode) return;
        change_settings(ctx.cell, [&](Settings& s) { set(s, *mode); });
    });
}

// A checkbox changes one flag.
void add_flag_setting(AppActions& table, std::string name, bool Settings::*field) {
    table.add(std::move(name), [field](AppContext& ctx, const ui::Message& m) {
        if (!m.checked) return;
        change_settings(ctx.cell, [&](Settings& s) { s.*field = *m.checked; });
    });
}

}  // namespace

void register_analysis_actions(AppActions& table) {
    add_mode_setting<NamingMode>(table, "set_naming_mode", naming_mode_from_text,
                                 [](Settings& s, NamingMode v) { s.mode = v; });
    add_text_setting(table, "set_pattern", [](Settings& s, std::string v) { s.pattern = std::move(v); });
    add_text_setting(table, "set_prefix", [](Settings& s, std::string v) { s.prefix = std::move(v); });
    // A '/' rule chosen here replaces any remembered choice, so the dialog may ask again.
    add_mode_setting<SlashMode>(table, "set_slash_mode", slash_mode_from_text, [](Settings& s, SlashMode v) {
        s.slash_mode = v;
        s.slash_remembered = false;
    });
    add_text_setting(table, "set_slash_separator", [](Settings& s, std::string v) {
        s.slash_separator = std::move(v);
        s.slash_remembered = false;
    });
    add_mode_setting<Operation>(table, "set_operation", operation_from_text,
                                [](Settings& s, Operation v) { s.operation = v; });
    add_flag_setting(table, "set_res_marker", &Settings::res_marker);
    add_flag_setting(table, "set_use_audio_labels", &Settings::use_audio_labels);
    add_flag_setting(table, "set_in_place", &Settings::in_place);
    table.add("choose_destination", [](AppContext& ctx, const ui::Message&) { choose_destination(ctx); });
    table.add("process", [](AppContext& ctx, const ui::Message&) { process_selected_job(ctx); });
    // The page reports where the rename list is scrolled to: [top, height] in pixels.
    table.add("set_analysis_viewport", [](AppContext& ctx, const ui::Message& m) {
        auto top = m.arg_u64(0);
        auto height = m.arg_u64(1);
        if (!top || !height || !ctx.view) return;
        // A view taller than any screen is taken as one: the window stays bounded whatever
        // the message says.
        constexpr std::uint64_t kTallest = 20000;
        ctx.view->set_analysis_viewport({static_cast<std::uint32_t>(std::min(*top, std::uint64_t{1} << 31)),
                                         static_cast<std::uint32_t>(std::min(*height, kTallest))});
    });
}

}  // namespace vesk
