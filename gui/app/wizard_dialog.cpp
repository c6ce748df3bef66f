/*
 * Teaches the program how a package name is divided, by letting the user give each segment of a
 * sample name a role. open_wizard starts with a choice of camera angles when there are at least
 * two, else directly with a naming step; open_wizard_after_analysis goes straight to a naming
 * step. OK turns the roles into settings.convention, and both OK and Skip go on through
 * advance_wizard until the queued names run out. Names are handled in resolved form, after the
 * settings' package-name rule, so they must be resolved before they are compared with a sample.
 * then_learn travels from step to step and opens the learn dialog at the end.
 */
#include "gui/app/wizard_dialog.h"

#include <algorithm>
#include <unordered_set>

#include "core/analysis/file_group.h"
#include "core/naming/package_components.h"
#include "core/naming/unicode_text.h"
#include "gui/state/app_state.h"
#include "gui/app/learn_dialog.h"
#include "gui/app/plan_view.h"
#include "gui/app/projects.h"

namespace vesk {

namespace {

// resolved_name with one engine for a whole list of names: the rule is the same for all.
class NameResolver {
public:
    explicit NameResolver(const Settings& settings) {
        if (auto engine = make_naming_engine(settings)) engine_.emplace(std::move(*engine));
    }
    std::string operator()(std::string_view name) const {
        // Without an engine the raw name stands in, so a list can still be built under settings no
        // engine accepts.
        return engine_ ? engine_->resolve_package_name(name) : std::string(name);
    }

private:
    std::optional<NamingEngine> engine_;
};

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::ranges::find(list, name) != list.end();
}

void append_unique(std::vector<std::string>& list, std::string name) {
    if (!contains(list, name)) list.push_back(std::move(name));
}

// Every segment between delimiters, empty ones included ("A__B" has three).
std::vector<std::string> split_segments(std::string_view name, char delimiter) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = name.find(delimiter, start);
        // For "AB_C" the first turn finds the delimiter at 2 and takes "AB", the second starts at
        // 3, finds none and takes "C". A delimiter at the very end leaves start equal to the size,
        // which substr accepts, giving a last empty segment.
        out.emplace_back(name.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

std::vector<SegmentRole> roles_of(const std::vector<WizardSegment>& segments) {
    std::vector<SegmentRole> roles;
    roles.reserve(segments.size());
    for (const WizardSegment& s : segments) roles.push_back(s.role);
    return roles;
}

// The job's analysed files, or nullptr when the job is gone or was never analysed.
const std::vector<MxfFile>* analysed_files(const AppState& state, JobId id) {
    const Job* job = state.find_job(id);
    // The pointer leads into the state, so it must not be kept past a change to the jobs or to
    // this analysis.
    return job && job->analysis ? &job->analysis->files : nullptr;
}

// The groups of the job's analysis, likewise.
const std::vector<FileGroup>* analysed_groups(const AppState& state, JobId id) {
    const Job* job = state.find_job(id);
    return job && job->analysis ? &job->analysis.grouped().groups : nullptr;
}

// The learn dialog follows a finished wizard when the setup dialog asked for both.
void continue_with_learning(AppState& state) { open_learn_dialog(state); }

// The distinct resolved names of the files, in file order, that have a delimiter.
std::vector<std::string> delimited_names(const std::vector<MxfFile>& files, const Settings& settings) {
    NameResolver resolve(settings);
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const MxfFile& file : files) {
        std::string name = resolve(file.metadata.package_name);
        // The set takes its copy before the name is moved into the list. Two raw names that
        // resolve to the same text count once.
        if (detect_delimiter(name) && seen.insert(name).second) names.push_back(std::move(name));
    }
    return names;
}

// The text of the character 64 + track number: "A" for track 1, "B" for 2; numbers past the
// alphabet stay valid UTF-8.
std::string angle_label(std::uint8_t track_number) {
    std::string label;
    // Track 1 gives 65, "A", and track 26 gives 90, "Z". The largest track number, 255, gives 319,
    // which takes two bytes in UTF-8.
    append_utf8(label, static_cast<char32_t>(64u + track_number));
    return label;
}

// One angle per camera letter of the job's video tracks, sorted by label, the first selected.
std::vector<WizardAngle> camera_angles(const std::vector<FileGroup>& groups, const Settings& settings) {
    NameResolver resolve(settings);
    std::vector<WizardAngle> angles;
    for (const FileGroup& group : groups) {
        const MxfFile* video = group.video_file();
        // Track number 0 has no letter: it would come out as the character just before "A".
        if (!video || video->track.track_number == 0) continue;
        std::string label = angle_label(video->track.track_number);
        auto angle = std::ranges::find(angles, label, &WizardAngle::label);
        if (angle == angles.end()) {
            angles.push_back(WizardAngle{.label = std::move(label), .names = {}, .selected = false});
            // push_back may move the elements, so the iterator is taken afresh before it is used
            // below.
            angle = angles.end() - 1;
        }
        append_unique(angle->names, resolve(group.package_name));
    }
    std::ranges::stable_sort(angles, {}, &WizardAngle::label);
    // Selected after the sort, so that the mark lands on the lowest label and not on the first
    // group met.
    if (!angles.empty()) angles.front().selected = true;
    return angles;
}

// Neither the default four-part reading nor the learned convention gets anything out of it.
bool unreadable(const std::string& name, const Settings& settings) {
    // A name without a delimiter has no segments to give roles to, so the wizard is not offered
    // for it.
    if (!detect_delimiter(name)) return false;
    if (parse_package_components_from(name)) return false;
    if (!settings.convention) return true;
    auto components = parse_with_convention(name, *settings.convention);
    // A parse that succeeds but fills no component counts as unreadable too.
    return !components || *components == ConventionComponents{};
}

// The next naming step for the job's names, keeping the learn chain; closed when the job has
// gone or lost its analysis.
bool open_naming_step(AppState& state, JobId job, std::vector<std::string> names, bool then_learn) {
    const std::vector<FileGroup>* groups = analysed_groups(state, job);
    // Returns true when the wizard was closed and false when a step is open; the callers start the
    // learn dialog on true.
    if (!groups) {
        state.wizard_dialog.reset();
        return true;
    }
    WizardDialog next = make_wizard_dialog(job, *groups, state.settings, std::move(names));
    next.then_learn = then_learn;
    state.wizard_dialog = std::move(next);
    return false;
}

}  // namespace

// Builds an engine for this one name; loops over many names use one NameResolver instead.
std::string resolved_name(const Settings& settings, std::string_view package_name) {
    return NameResolver(settings)(package_name);
}

WizardDialog make_wizard_dialog(JobId job, const std::vector<MxfFile>& files, const Settings& settings,
                                std::vector<std::string> names) {
    return make_wizard_dialog(job, group_files(files, kGroupingThresholdMbps), settings, std::move(names));
}

WizardDialog make_wizard_dialog(JobId job, const std::vector<FileGroup>& groups, const Settings& settings,
                                std::vector<std::string> names) {
    WizardDialog dialog;
    dialog.job = job;
    if (!names.empty()) {
        dialog.sample = std::move(names.front());
        names.erase(names.begin());
    }
    dialog.names = std::move(names);

    std::optional<char> delimiter = detect_delimiter(dialog.sample);
    std::vector<std::string> texts = delimiter ? split_segments(dialog.sample, *delimiter) : std::vector<std::string>{};
    const std::optional<NameConvention>& known = settings.convention;
    // The learned roles are reused just when they fit position by position. A convention of four
    // segments split at '_' fits "A_B_C_D", but for "A_B_C" or "A-B-C-D" each role is guessed.
    bool use_known = delimiter && known && known->delimiter == static_cast<char32_t>(*delimiter) &&
                     known->segments.size() == texts.size();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The role is settled before the next line moves the text away, since guessing reads it.
        SegmentRole role = use_known ? known->segments[i] : SegmentRole::guess(texts[i], i);
        dialog.segments.push_back(WizardSegment{.text = std::move(texts[i]), .role = role});
    }
    dialog.preview = wizard_preview(groups, settings, dialog.sample, dialog.segments);
    return dialog;
}

std::string wizard_preview(const std::vector<MxfFile>& files, const Settings& settings, std::string_view sample,
                           const std::vector<WizardSegment>& segments) {
    return wizard_preview(group_files(files, kGroupingThresholdMbps), settings, sample, segments);
}

std::string wizard_preview(const std::vector<FileGroup>& groups, const Settings& settings, std::string_view sample,
                           const std::vector<WizardSegment>& segments) {
    NameResolver resolve(settings);
    // The sample is a resolved name, so each group's raw name is resolved with the same settings
    // before comparing. Groups without files are passed over because the preview is built from the
    // first file.
    auto group = std::ranges::find_if(
        groups, [&](const FileGroup& g) { return !g.files.empty() && resolve(g.package_name) == sample; });
    if (group == groups.end()) return {};

    Settings trial = settings;
    // The roles on show are tried on a copy, so a preview never changes the learned convention.
    // Roles that do not fit the sample leave the copy without one, and the name is then built that
    // way.
    trial.convention = NameConvention::from_sample(sample, roles_of(segments));
    auto engine = make_naming_engine(trial);
    if (!engine) return std::string(sample);
    auto name = engine->generate_filename(group->files.front(), group->resolution);
    return name ? *name : std::string(sample);
}

// Expects a dialog that was already taken out of the state. With "B" and "C" queued, the next step
// shows "B" and queues "C", so each call shortens the queue by one. The result tells whether the
// wizard has closed.
bool advance_wizard(AppState& state, const WizardDialog& dialog) {
    if (dialog.names.empty()) {
        state.wizard_dialog.reset();
        return true;
    }
    return open_naming_step(state, dialog.job, dialog.names, dialog.then_learn);
}

void open_wizard(AppState& state) {
    const Job* job = state.selected_job();
    if (!job || !job->analysis) {
        auto first = std::ranges::find_if(state.jobs, [](const Job& j) { return j.analysis.has_value(); });
        job = first == state.jobs.end() ? nullptr : &*first;
    }
    // With no analysed job the state stays as it is, whereas an analysed job without delimited
    // names closes an open wizard below.
    if (!job) return;
    const std::vector<MxfFile>& files = job->analysis->files;

    std::vector<std::string> candidates = delimited_names(files, state.settings);
    if (candidates.empty()) {
        state.wizard_dialog.reset();
        return;
    }
    const std::vector<FileGroup>& groups = job->analysis.grouped().groups;
    std::vector<WizardAngle> angles = camera_angles(groups, state.settings);
    // With fewer than two angles there is nothing to choose between, so all the delimited names go
    // straight to the naming step.
    if (angles.size() < 2) {
        state.wizard_dialog = make_wizard_dialog(job->id, groups, state.settings, std::move(candidates));
        return;
    }
    // This dialog has angles but no sample or segments. wizard_confirm_selection replaces it with
    // a naming step for the names of the selected angles.
    WizardDialog dialog;
    dialog.names = std::move(candidates);
    dialog.angles = std::move(angles);
    dialog.job = job->id;
    state.wizard_dialog = std::move(dialog);
}

void wizard_cycle_role(AppState& state, std::size_t index) {
    if (!state.wizard_dialog || index >= state.wizard_dialog->segments.size()) return;
    WizardDialog& dialog = *state.wizard_dialog;
    dialog.segments[index].role = SegmentRole::next(dialog.segments[index].role);
    // When the job's groups are gone the role still changes, but the preview keeps its last text.
    if (const std::vector<FileGroup>* groups = analysed_groups(state, dialog.job)) {
        dialog.preview = wizard_preview(*groups, state.settings, dialog.sample, dialog.segments);
    }
}

void wizard_set_remember(AppState& state, bool value) {
    if (state.wizard_dialog) state.wizard_dialog->remember = value;
}

void wizard_toggle_angle(AppState& state, std::size_t index) {
    // Angles are present just in the selection step, so a toggle during a naming step does
    // nothing.
    if (!state.wizard_dialog || !state.wizard_dialog->angles) return;
    std::vector<WizardAngle>& angles = *state.wizard_dialog->angles;
    if (index < angles.size()) angles[index].selected = !angles[index].selected;
}

void wizard_confirm_selection(AppState& state) {
    if (!state.wizard_dialog || !state.wizard_dialog->angles) return;
    std::vector<std::string> names;
    for (const WizardAngle& angle : *state.wizard_dialog->angles) {
        if (!angle.selected) continue;
        // One package can belong to several angles: with X and Y under "A", and Y and Z under "B",
        // selecting both gives X, Y, Z.
        for (const std::string& name : angle.names) append_unique(names, name);
    }
    // With no angle selected the dialog stays open on the selection.
    if (names.empty()) return;
    open_naming_step(state, state.wizard_dialog->job, std::move(names), state.wizard_dialog->then_learn);
}

void wizard_dialog_ok(AppState& state) {
    if (!state.wizard_dialog) return;
    WizardDialog dialog = std::move(*state.wizard_dialog);
    state.wizard_dialog.reset();
    auto convention = NameConvention::from_sample(dialog.sample, roles_of(dialog.segments));
    // A sample the roles do not fit teaches nothing, and the names after it are dropped.
    if (!convention) return;
    // Set before advancing, because make_wizard_dialog reads the convention for the next name's
    // roles and preview.
    state.settings.convention = std::move(convention);
    bool closed = advance_wizard(state, dialog);
    // Without the tick the convention still applies to the current settings, but this step does
    // not save it.
    if (dialog.remember) persist_settings(state);
    if (closed && dialog.then_learn) continue_with_learning(state);
}

void wizard_dialog_skip(AppState& state) {
    if (!state.wizard_dialog) return;
    WizardDialog dialog = std::move(*state.wizard_dialog);
    state.wizard_dialog.reset();
    // Moves on without touching the convention, so the next name starts from whatever was learned
    // before.
    bool closed = advance_wizard(state, dialog);
    if (closed && dialog.then_learn) continue_with_learning(state);
}

void open_wizard_after_analysis(AppState& state, JobId id) {
    // A wizard already open is left alone, so an analysis that finishes meanwhile does not discard
    // the user's roles.
    if (state.wizard_dialog || state.settings.mode != NamingMode::Variables) return;
    const std::vector<MxfFile>* files = analysed_files(state, id);
    if (!files) return;
    NameResolver resolve(state.settings);
    std::vector<std::string> candidates;
    std::unordered_set<std::string> seen;
    for (const MxfFile& file : *files) {
        std::string name = resolve(file.metadata.package_name);
        // Tested before reading the name, so each distinct name is parsed once, however many files
        // carry it.
        if (!seen.insert(name).second) continue;
        if (unreadable(name, state.settings)) candidates.push_back(std::move(name));
    }
    // The groups cannot be null here: analysed_groups tests the same conditions as analysed_files
    // did above, and nothing has changed the state since.
    if (!candidates.empty())
        state.wizard_dialog = make_wizard_dialog(id, *analysed_groups(state, id), state.settings, std::move(candidates));
}

}  // namespace vesk
