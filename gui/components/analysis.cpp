#include "gui/components/analysis.h"

#include <fmt/format.h>

#include "core/naming/placeholders.h"
#include "core/naming/unicode_text.h"
#include "gui/state/job_chip.h"
#include "gui/state/job_title.h"
#include "gui/components/icons.h"
#include "gui/components/rename_list.h"

namespace vesk::components {

using ui::el;

namespace {

// Most lines a banner lists before the rest is summed up in one line.
constexpr std::size_t kBannerLines = 10;

template <typename Mode>
struct Option {
    // Not owned; the callers below pass string literals.
    const char* label;
    Mode value;
};

// A select of one mode setting; the options carry the modes' texts.
template <typename Mode>
ui::Node select(std::string id, std::string action, Mode current, std::initializer_list<Option<Mode>> options) {
    ui::Node node = el("select").id(std::move(id)).on("change", std::move(action));
    for (const Option<Mode>& o : options)
        node.add(el("option")
                     .attr("value", std::string(to_text(o.value)))
                     .flag("selected", current == o.value)
                     .text(o.label));
    return node;
}

// The control sits inside its label element, so a click on the text reaches it without a "for"
// attribute.
ui::Node labelled(std::string label, ui::Node control) {
    return el("label").add(ui::text(std::move(label))).add(std::move(control));
}

// Reports on "input", so the action fires with every edit and not just when the field loses focus.
// The node is returned open to further chaining, which callers use to add a class or a width.
ui::Node text_input(std::string id, std::string action, const std::string& value) {
    return el("input")
        .id(std::move(id))
        .attr("type", "text")
        .attr("value", value)
        .attr("spellcheck", "false")
        .attr("autocomplete", "off")
        .on("input", std::move(action));
}

// Unlike labelled(), this puts the control before its text.
ui::Node checkbox(std::string id, std::string label, std::string action, bool checked) {
    return el("label")
        .add(el("input").id(std::move(id)).attr("type", "checkbox").flag("checked", checked).on("change",
                                                                                                 std::move(action)))
        .add(ui::text(std::move(label)));
}

ui::Node settings_bar(const Settings& s) {
    ui::Node bar = el("div").cls("settings-bar");
    const bool variables = s.mode == NamingMode::Variables;
    bar.add(labelled("Naming", select<NamingMode>("naming-mode", "set_naming_mode", s.mode,
                                                  {{"Package name", NamingMode::PackageName},
                                                   {"Variables", NamingMode::Variables}})));
    if (variables) {
        bar.add(el("label")
                    .add(ui::text("Pattern"))
                    .add(text_input("pattern-input", "set_pattern", s.pattern).cls("pattern-input"))
                    .add(el("button")
                             .cls("icon-btn")
                             .attr("type", "button")
                             .title("Variables help")
                             .on("click", "open_variables_help")
                             .add(icon("help", 16))));
        bar.add(labelled("Prefix", text_input("prefix-input", "set_prefix", s.prefix)));
    }
    bar.add(checkbox("res-marker", "_Hi/_Lo marker", "set_res_marker", s.res_marker));
    if (!variables) {
        bar.add(labelled("'/' in name",
                         select<SlashMode>("slash-mode", "set_slash_mode", s.slash_mode,
                                           {{"Combine sides", SlashMode::Combine},
                                            {"Take left", SlashMode::Left},
                                            {"Take right", SlashMode::Right}})));
        if (s.slash_mode == SlashMode::Combine) {
            bar.add(labelled("Separator", text_input("slash-separator", "set_slash_separator", s.slash_separator)
                                              .cls("separator-input")
                                              .style("width: 4em")));
        }
    }
    bar.add(checkbox("use-audio-labels", "Use learned audio labels", "set_use_audio_labels", s.use_audio_labels));
    bar.add(checkbox("in-place", "Rename in place", "set_in_place", s.in_place));
    if (!s.in_place) {
        bar.add(labelled("Operation", select<Operation>("operation", "set_operation", s.operation,
                                                        {{"Copy", Operation::Copy}, {"Move", Operation::Move}})));
        std::string dest = s.destination ? fmt::format("Dest: {}", utf8_lossy(s.destination->native()))
                                         : std::string("Choose destination…");
        bar.add(el("button")
                    .id("choose-destination")
                    .cls("btn danger destination-btn")
                    .attr("type", "button")
                    .on("click", "choose_destination")
                    .text(std::move(dest)));
    }
    if (variables) {
        // Under the fields: what in the pattern the names will keep as written.
        std::vector<std::string> problems = pattern_problems(s.pattern);
        if (!problems.empty()) {
            ui::Node list = el("div").id("pattern-problems").cls("pattern-problems").attr("role", "status");
            for (std::string& problem : problems) list.add(el("div").text(std::move(problem)));
            bar.add(std::move(list));
        }
    }
    return bar;
}

ui::Node job_heading(const Job& job) {
    std::string folders = folder_paths_text(job.folders);
    return el("div")
        .cls("job-heading")
        .add(el("div").cls("job-heading-title").add(el("b").text(job.title())))
        .add(el("div").cls("summary-line job-folders").text(std::move(folders)));
}

// The colour ends up as a second class beside "banner". Past the limit a closing line gives the
// remainder: 13 lines show the first 10 and then "… and 3 more".
ui::Node banner(std::string_view colour, std::string title, const std::vector<std::string>& lines) {
    ui::Node list = el("ul");
    for (std::size_t i = 0; i < lines.size() && i < kBannerLines; ++i) list.add(el("li").text(lines[i]));
    if (lines.size() > kBannerLines) list.add(el("li").cls("banner-more").text(fmt::format("… and {} more", lines.size() - kBannerLines)));
    return el("div")
        .cls(fmt::format("banner {}", colour))
        .add(el("div").cls("banner-title").text(std::move(title)))
        .add(std::move(list));
}

// One value drives both effects: a reason is shown and disables the button, no reason leaves the
// button enabled with no text beside it.
ui::Node action_bar(std::optional<std::string_view> reason) {
    ui::Node bar = el("div").cls("action-bar");
    if (reason) bar.add(el("span").cls("summary-line").text(std::string(*reason)));
    bar.add(el("button")
                .id("process")
                .cls("btn primary")
                .attr("type", "button")
                .flag("disabled", reason.has_value())
                .on("click", "process")
                .text("Process"));
    return bar;
}

ui::Node column(ui::Node body) {
    return el("section")
        .id("analysis")
        .cls("column analysis-column")
        .add(el("div").cls("column-header").add(el("h2").text("Analysis")))
        .add(std::move(body));
}

}  // namespace

std::optional<std::string_view> process_disabled_reason(const AppState& state, const PlanView* view, bool checking) {
    const Job* job = state.selected_job();
    if (!job || (!view && !checking)) return "no job selected";
    // After a run the line says what comes next rather than that the job is not ready.
    if (job->state.is<JobState::Done>())
        return "done — drop the next folder, or undo this run with Rollback in the Processed column";
    if (job->state.is<JobState::RolledBack>()) return "rolled back — the files have their old names again";
    if (!job->state.is<JobState::Ready>()) return "job is not ready";
    if (holds_no_media(*job)) return "no MXF media files in this folder";
    if (state.settings.in_place && job->unwritable) return *job->unwritable;
    // Without a destination the plan cannot be built at all (its error is the banner's only
    // line), so the missing folder is named before the empty plan it causes.
    if (!state.settings.destination && !state.settings.in_place) return "choose a destination folder";
    if (checking) return "checking…";
    if (!state.settings.in_place && view->unwritable_destination) return *view->unwritable_destination;
    if (view->groups.empty()) return "no usable MXF files";
    if (!view->conflicts.empty()) return "naming conflicts must be resolved";
    return std::nullopt;
}

std::optional<std::string_view> process_disabled_reason(const AppState& state, const PlanView* view) {
    return process_disabled_reason(state, view, false);
}

ui::Node analysis_column(const AppState& state, const PlanView* view, const AnalysisViewport& viewport, bool checking) {
    const Job* job = state.selected_job();
    if (!job) {
        return column(el("div").cls("column-body").add(
            el("div").cls("analysis-empty").text("Nothing to analyse yet.\nDrop a folder in the Jobs column — its package groups and proposed new names will appear here.")));
    }
    ui::Node body = el("div").cls("column-body").add(settings_bar(state.settings)).add(job_heading(*job));
    if (view && !view->conflicts.empty())
        body.add(banner("amber", "Naming conflicts — resolve before processing", view->conflicts));
    if (view) {
        if (!view->errors.empty())
            body.add(banner("red", fmt::format("{} file(s) failed metadata extraction", view->errors.size()), view->errors));
        if (!view->groups.empty()) body.add(rename_list(view->groups, job->id, viewport));
    }
    ui::Node done = column(std::move(body)).add(action_bar(process_disabled_reason(state, view, checking)));
    if (checking) done.attr("aria-busy", "true");
    return done;
}

ui::Node analysis_column(const AppState& state, const PlanView* view, const AnalysisViewport& viewport) {
    return analysis_column(state, view, viewport, false);
}

ui::Node analysis_column(const AppState& state, const PlanView* view) {
    return analysis_column(state, view, AnalysisViewport{}, false);
}

ui::Node analysis_column(const AppState& state, const AnalysisViewport& viewport) {
    const Job* job = state.selected_job();
    if (!job || !job->analysis) return analysis_column(state, nullptr, viewport, false);
    // The last preview stays on screen while the next is computed; until the one for what the
    // job and the settings are now has come (and while Process checks the disk again), Process
    // waits for it.
    const bool checking = job->preview.process_asked || !preview_current(*job, state.settings);
    return analysis_column(state, job->preview.view.get(), viewport, checking);
}

}  // namespace vesk::components
