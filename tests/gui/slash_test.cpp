// The '/' dialog: the names it asks about, its previews, stepping with the previous choice,
// Apply to All, Remember (saved as the show's default, so no later analysis asks again), the
// plan following the per-package choices, the view and the actions.
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/project_database/memory_store.h"
#include "gui/app/actions.h"
#include "gui/app/plan_view.h"
#include "gui/app/reducer.h"
#include "gui/app/slash_dialog.h"
#include "gui/components/modal_layer.h"
#include "gui/components/slash_dialog.h"
#include "gui/ui/render.h"
#include "tests/support/action_dispatch.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::TempDir;

// The package name and file name are given separately, since a name such as "A / B" would read as
// directories inside a path. The path is built before `file_name` is moved into the struct.
MxfFile media_file(std::string package, std::string file_name, TrackType type, std::uint8_t number) {
    MxfFile f;
    f.path = "/media/CARD/" + file_name;
    f.file_name = std::move(file_name);
    f.metadata.package_name = std::move(package);
    f.track.track_type = type;
    f.track.track_number = number;
    return f;
}

// A clip of one video and one audio file; `base` keeps the file names of clips apart.
std::vector<MxfFile> clip(const std::string& package, const std::string& base) {
    // The video file comes first, which is why the previews and the first plan items in these
    // tests end in V01.
    return {media_file(package, base + "V01.mxf", TrackType::Video, 1),
            media_file(package, base + "A01.mxf", TrackType::Audio, 1)};
}

// Keeps the clips in the order given; the tests rely on it for which name is asked about first.
// The parts are copied, as the elements of an initializer list are const.
std::vector<MxfFile> join(std::initializer_list<std::vector<MxfFile>> parts) {
    std::vector<MxfFile> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Settings plain_settings() {
    Settings s;
    s.res_marker = false;  // "<package>_<track>.mxf"
    return s;
}

// Tests queue a job with add_job(), deliver its files with finish(), then call the dialog
// operations on `state` and look at the dialog, the job's recorded choices or the database file.
class Slash : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VESK_MEMORY_DB", (dir / "vesk.db").c_str(), 1); }

    // A job that is being analysed; finish() delivers its analysis to the reducer.
    JobId add_job() {
        // The new job also becomes the selected one, and its id is returned for finish() and
        // choices().
        Job job;
        job.id = state.next_job_id++;
        job.folders = {"/media/CARD"};
        job.state = JobState::Analyzing{0, 0};
        state.jobs.push_back(std::move(job));
        state.selected = state.jobs.back().id;
        return state.jobs.back().id;
    }
    // Sends the files through the reducer as a completed analysis, so the dialog opens by the same
    // event handling the tests are about. It may be called again for the same job to deliver
    // different files.
    void finish(JobId id, std::vector<MxfFile> files) {
        Analysis a;
        a.files = std::move(files);
        apply_event(state, AppEvent{AppEvent::AnalysisDone{id, std::move(a)}});
    }

    // Dereferences without a check, so a test must first establish that a dialog is open. In the
    // same way, choices() needs a job that is still in the state.
    const SlashDialog& dialog() const { return *state.slash_dialog; }
    const SlashChoices& choices(JobId id) const { return state.find_job(id)->slash_choices; }
    // Opens the database afresh, so it sees what was written and not what the state holds. A
    // failed open, a failed read and a project without a row all come back as an empty optional.
    std::optional<ProjectSettings> stored(std::string_view project) const {
        auto store = MemoryStore::open_at(dir / "vesk.db");
        return store ? store->get(project).value_or(std::nullopt) : std::nullopt;
    }

    TempDir dir;
    // Starts from initial_state() and replaces only the settings, so expected names need no
    // resolution marker.
    AppState state = [] {
        AppState s = initial_state();
        s.settings = plain_settings();
        return s;
    }();
};

// "C / D" stays ahead of "A / B" because it comes first in the files, so the result is not sorted.
// Its second clip adds no duplicate, and "PLAIN" is left out.
TEST(SlashPackageNames, DistinctNamesWithASlashInFileOrder) {
    auto files = join({clip("C / D", "c"), clip("PLAIN", "p"), clip("A / B", "a"), clip("C / D", "c2")});
    EXPECT_EQ(slash_package_names(files), (std::vector<std::string>{"C / D", "A / B"}));
    EXPECT_TRUE(slash_package_names(clip("A_B", "x")).empty());
}

// The mode is passed in separately and decides the result whatever the settings' own mode is. For
// "A / B", Left keeps "A", Right keeps "B", and Combine joins both with the separator " - ".
TEST(SlashPreview, EachModeNamesThePackagesFirstFile) {
    auto files = clip("A / B", "a");
    Settings s = plain_settings();
    EXPECT_EQ(slash_preview(files, s, "A / B", SlashMode::Left), "A_V01.mxf");
    EXPECT_EQ(slash_preview(files, s, "A / B", SlashMode::Right), "B_V01.mxf");
    EXPECT_EQ(slash_preview(files, s, "A / B", SlashMode::Combine), "A - B_V01.mxf");
    // Matched by the raw name only; a name no file carries has no preview.
    EXPECT_EQ(slash_preview(files, s, "A - B", SlashMode::Left), "");
}

TEST_F(Slash, StepsThroughTheNamesWithThePreviousChoice) {
    // With no earlier choice to carry over, the first dialog starts from this setting.
    state.settings.slash_mode = SlashMode::Left;
    JobId id = add_job();
    finish(id, join({clip("A / B", "a"), clip("C / D", "c")}));
    ASSERT_TRUE(state.slash_dialog);
    EXPECT_EQ(dialog().name, "A / B");
    // The name being asked about is held in `name`, and `names` lists just those still to come,
    // hence the "1 more" in the text below.
    EXPECT_EQ(dialog().names, std::vector<std::string>{"C / D"});
    EXPECT_EQ(dialog().choice, (SlashChoice{SlashMode::Left, " - "}));
    EXPECT_EQ(dialog().job, id);
    EXPECT_EQ(dialog().left_preview, "A_V01.mxf");
    EXPECT_EQ(dialog().right_preview, "B_V01.mxf");
    EXPECT_EQ(dialog().combine_preview, "A - B_V01.mxf");
    std::string html = ui::render_html(components::slash_dialog_view(state));
    EXPECT_NE(html.find("1 more package name(s) with &#39;/&#39; after this one — OK steps through them, Apply to All "
                        "uses this choice for everything, Remember also saves it as this show&#39;s default."),
              std::string::npos)
        << html;

    // Changes the choice held by the open dialog; OK then records it under "A / B" and moves on to
    // "C / D" with Right still chosen.
    slash_dialog_choose(state, SlashMode::Right);
    EXPECT_EQ(dialog().choice.mode, SlashMode::Right);
    slash_dialog_ok(state);
    EXPECT_EQ(choices(id), (SlashChoices{{"A / B", {SlashMode::Right, " - "}}}));
    ASSERT_TRUE(state.slash_dialog);
    EXPECT_EQ(dialog().name, "C / D");
    EXPECT_EQ(dialog().choice.mode, SlashMode::Right);
    EXPECT_TRUE(dialog().names.empty());
    // With no names left the whole sentence is dropped, rather than shown with a count of 0.
    EXPECT_EQ(ui::render_html(components::slash_dialog_view(state)).find("more package name"), std::string::npos);

    slash_dialog_choose(state, SlashMode::Combine);
    slash_dialog_ok(state);
    EXPECT_FALSE(state.slash_dialog);
    EXPECT_EQ(choices(id), (SlashChoices{{"A / B", {SlashMode::Right, " - "}}, {"C / D", {SlashMode::Combine, " - "}}}));
    // The settings' rule is untouched; the plan follows each package's choice.
    EXPECT_EQ(state.settings.slash_mode, SlashMode::Left);
    const Job& job = *state.find_job(id);
    // The settings still say Left, which would give "A_V01.mxf" and "C_V01.mxf". The recorded
    // choices win, giving "B_V01.mxf" for Right and "C - D_V01.mxf" for Combine.
    PlanView view = compute_plan_view(*job.analysis, state.settings, job.slash_choices, false);
    ASSERT_EQ(view.groups.size(), 2u);
    EXPECT_EQ(view.groups[0].items[0].new_name, "B_V01.mxf");
    EXPECT_EQ(view.groups[1].items[0].new_name, "C - D_V01.mxf");
}

TEST_F(Slash, ApplyToAllRecordsEveryNameAndSavesNothing) {
    JobId id = add_job();
    finish(id, join({clip("A / B", "a"), clip("C / D", "c"), clip("E / F", "e")}));
    slash_dialog_choose(state, SlashMode::Left);
    slash_dialog_apply_all(state);
    EXPECT_FALSE(state.slash_dialog);
    SlashChoice left{SlashMode::Left, " - "};
    // The choice made once for "A / B" is recorded for the two queued names as well.
    EXPECT_EQ(choices(id), (SlashChoices{{"A / B", left}, {"C / D", left}, {"E / F", left}}));
    // Combine is the starting value, so this shows that the Left choice stayed with the job and
    // did not reach the settings.
    EXPECT_EQ(state.settings.slash_mode, SlashMode::Combine);
    EXPECT_FALSE(state.settings.slash_remembered);
    EXPECT_FALSE(stored("_default"));
}

TEST_F(Slash, RememberMakesItTheShowsDefaultAndLaterAnalysesDoNotAsk) {
    state.current_project = "Show";
    // Differs from the usual " - ", so the checks below show that the recorded choices take their
    // separator from the settings.
    state.settings.slash_separator = " + ";
    JobId id = add_job();
    finish(id, join({clip("A / B", "a"), clip("C / D", "c")}));
    slash_dialog_choose(state, SlashMode::Right);
    slash_dialog_remember(state);
    EXPECT_FALSE(state.slash_dialog);
    EXPECT_EQ(choices(id), (SlashChoices{{"A / B", {SlashMode::Right, " + "}}, {"C / D", {SlashMode::Right, " + "}}}));
    EXPECT_EQ(state.settings.slash_mode, SlashMode::Right);
    EXPECT_EQ(state.settings.slash_separator, " + ");
    EXPECT_TRUE(state.settings.slash_remembered);
    // Read back from the file under the current project's name, which proves that Remember reached
    // the database as well as the settings in memory.
    auto row = stored("Show");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->slash_mode, SlashMode::Right);
    EXPECT_TRUE(row->slash_remembered);

    // "G / H" contains a slash and would normally open the dialog; the remembered flag is what
    // prevents it.
    JobId again = add_job();
    finish(again, clip("G / H", "g"));
    EXPECT_FALSE(state.slash_dialog);
}

TEST_F(Slash, OnlyInPackageNameModeAndOnlyForNamesWithASlash) {
    JobId id = add_job();
    // The mode must change before finish(), since the decision to ask is made when the analysis
    // arrives.
    state.settings.mode = NamingMode::Variables;
    finish(id, clip("A / B", "a"));
    EXPECT_FALSE(state.slash_dialog);

    // No '/' names leave an open dialog alone; new ones replace it.
    state.settings.mode = NamingMode::PackageName;
    // A recognisable name set by hand, so the two deliveries below can be told apart: one keeps
    // this dialog and the other replaces it.
    state.slash_dialog = SlashDialog{.name = "OLD / ONE"};
    finish(id, clip("PLAIN", "p"));
    EXPECT_EQ(dialog().name, "OLD / ONE");
    finish(id, clip("A / B", "a"));
    EXPECT_EQ(dialog().name, "A / B");
}

TEST_F(Slash, AJobThatWentAwayRecordsNothingAndCloses) {
    JobId id = add_job();
    finish(id, join({clip("A / B", "a"), clip("C / D", "c")}));
    // Removes the job while its dialog is open and "C / D" is still queued. OK must then close the
    // dialog instead of stepping to that name.
    state.jobs.clear();
    slash_dialog_ok(state);
    EXPECT_FALSE(state.slash_dialog);
    // A dialog whose name no file carries shows empty previews.
    SlashDialog d = make_slash_dialog(3, clip("A / B", "a"), state.settings, {"GONE / NAME"}, SlashChoice{SlashMode::Left, "-"});
    EXPECT_EQ(d.choice, (SlashChoice{SlashMode::Left, "-"}));
    EXPECT_EQ(d.left_preview, "");
    EXPECT_EQ(d.right_preview, "");
    EXPECT_EQ(d.combine_preview, "");
}

TEST_F(Slash, TheSlashDialogHoldsBackTheWizardAndTheProjectPrompt) {
    state.prompt_project = true;
    JobId id = add_job();
    finish(id, clip("A / B", "a"));
    EXPECT_TRUE(state.slash_dialog);
    EXPECT_FALSE(state.project_dialog);
    // The request for the project prompt stays pending while the slash dialog is open, so it is
    // not lost.
    EXPECT_TRUE(state.prompt_project);

    state.wizard_dialog = WizardDialog{.sample = "SHOW_0314"};
    using components::DialogKind;
    // Both dialogs are present in the state, but only the slash dialog is visible. Once Apply to
    // All closes it, the wizard shows without being opened again.
    EXPECT_EQ(components::visible_dialogs(components::dialog_presence(state)), std::vector<DialogKind>{DialogKind::Slash});
    slash_dialog_apply_all(state);
    EXPECT_EQ(components::visible_dialogs(components::dialog_presence(state)), std::vector<DialogKind>{DialogKind::Wizard});
}

// Needs no job or files, because the view draws the previews stored in the dialog. The short
// made-up previews make it clear which row each one landed in.
TEST(SlashView, OptionsPreviewsAndButtons) {
    AppState s;
    s.slash_dialog = SlashDialog{.name = "<i>A</i> / B",
                                 .choice = {SlashMode::Right, " - "},
                                 .left_preview = "L.mxf",
                                 .right_preview = "R.mxf",
                                 .combine_preview = "C.mxf"};
    std::string html = ui::render_html(components::slash_dialog_view(s));
    EXPECT_NE(html.find("<h3 class=\"modal-title\">&#39;/&#39; found in package name</h3>"), std::string::npos) << html;
    // Checks both sides of escaping: the raw tag must be absent, and the escaped name must be
    // present.
    EXPECT_EQ(html.find("<i>"), std::string::npos);
    EXPECT_NE(html.find("&lt;i&gt;A&lt;/i&gt; / B"), std::string::npos);
    // The rows in order, the chosen one selected.
    std::size_t left = html.find("<div class=\"slash-option\" data-on-click=\"slash_dialog_choose\" "
                                 "data-args=\"[&quot;left&quot;]\">");
    // Right is the dialog's choice, so this row alone is expected to carry the "selected" class.
    std::size_t right = html.find("<div class=\"slash-option selected\" data-on-click=\"slash_dialog_choose\" "
                                  "data-args=\"[&quot;right&quot;]\">");
    std::size_t combine = html.find("data-args=\"[&quot;combine&quot;]\">");
    ASSERT_NE(left, std::string::npos) << html;
    ASSERT_NE(right, std::string::npos);
    EXPECT_LT(left, right);
    EXPECT_LT(right, combine);
    // Each fragment runs from the button label straight into its preview, so a preview shown in
    // the wrong row would fail.
    for (const char* text : {">Take Left</button><span class=\"slash-preview\">L.mxf</span>",
                             ">Take Right</button><span class=\"slash-preview\">R.mxf</span>",
                             ">Combine</button><span class=\"slash-preview\">C.mxf</span>",
                             "<button class=\"btn primary\" data-on-click=\"slash_dialog_ok\" data-args=\"[]\" "
                             "data-dialog-key=\"Enter\">OK",
                             "<button class=\"btn primary\" data-on-click=\"slash_dialog_apply_all\" "
                             "data-args=\"[]\">Apply to All",
                             "<button class=\"btn primary\" title=\"Use for all &#39;/&#39; names in this job and "
                             "remember as this show&#39;s default (VSK-0014)\" data-on-click=\"slash_dialog_remember\""}) {
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
}

TEST_F(Slash, ActionsReachTheOperations) {
    JobId id = add_job();
    // Two names are needed here: OK uses up the first, and Remember must still find an open dialog
    // for the second.
    finish(id, join({clip("A / B", "a"), clip("C / D", "c")}));
    test::ActionDispatch actions(std::move(state));
    StateCell& cell = actions.cell;
    unsigned long version = cell.version();
    actions.send(R"({"event":"click","action":"slash_dialog_choose","args":["left"]})");
    // An accepted message raises the version by exactly one, while the unknown option below must
    // leave both the version and the Left choice as they were.
    EXPECT_EQ(cell.version(), version + 1);
    actions.send(R"({"event":"click","action":"slash_dialog_choose","args":["middle"]})");  // not an option
    EXPECT_EQ(cell.version(), version + 1);
    EXPECT_EQ(cell.read().slash_dialog->choice.mode, SlashMode::Left);
    actions.send(R"({"event":"click","action":"slash_dialog_ok","args":[]})");
    // The dialog is now the one for "C / D", and it has taken over Left from the answer just
    // given.
    EXPECT_EQ(cell.read().slash_dialog->choice.mode, SlashMode::Left);
    actions.send(R"({"event":"click","action":"slash_dialog_remember","args":[]})");
    EXPECT_FALSE(cell.read().slash_dialog);
    EXPECT_TRUE(cell.read().settings.slash_remembered);
    EXPECT_TRUE(actions.contains("slash_dialog_apply_all"));
}

}  // namespace
}  // namespace vesk
