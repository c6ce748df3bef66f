// The naming-convention wizard: opening (with and without the angle step), the role guesses and
// their cycling with a live preview, OK carrying a confirmed convention to the next name, Skip,
// remembering with the project, the learn chain flag, the automatic opening after an analysis,
// the view and the actions.
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/project_database/memory_store.h"
#include "gui/app/actions.h"
#include "gui/app/reducer.h"
#include "gui/app/wizard_dialog.h"
#include "gui/components/modal_layer.h"
#include "gui/components/wizard_dialog.h"
#include "gui/ui/render.h"
#include "tests/support/action_dispatch.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::TempDir;
using R = SegmentRole;

// Only describes a file; nothing is written to disk. The package goes straight before the track,
// so "SHOW_0314_A" with video track 1 becomes "SHOW_0314_AV01.mxf". The fixed "0" suits track
// numbers of one digit.
MxfFile media_file(std::string package, TrackType type = TrackType::Video, std::uint8_t number = 1) {
    MxfFile f;
    f.path = "/media/CARD/" + package + (type == TrackType::Video ? "V0" : "A0") + std::to_string(number) + ".mxf";
    f.file_name = f.path.filename().string();
    // The package is moved from here, so the path above has to be built first.
    f.metadata.package_name = std::move(package);
    f.track.track_type = type;
    f.track.track_number = number;
    return f;
}

// A clip: one video file (track `camera`) and one audio file.
std::vector<MxfFile> clip(const std::string& package, std::uint8_t camera = 1) {
    // The audio file has track 1 whatever the camera, so only the video track number tells two
    // cameras apart.
    return {media_file(package, TrackType::Video, camera), media_file(package, TrackType::Audio, 1)};
}

// Keeps the order of the parts. Tests rely on it, because the wizard takes up names in the order
// of the files.
std::vector<MxfFile> join(std::initializer_list<std::vector<MxfFile>> parts) {
    std::vector<MxfFile> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<SegmentRole> roles(const WizardDialog& d) {
    std::vector<SegmentRole> out;
    for (const WizardSegment& s : d.segments) out.push_back(s.role);
    return out;
}

// Valid only in the angle step: angles is dereferenced without a check.
std::vector<std::string> labels(const WizardDialog& d) {
    std::vector<std::string> out;
    for (const WizardAngle& a : *d.angles) out.push_back(a.label);
    return out;
}

// Variables mode with a pattern that shows the roles: the camera and the project.
Settings variables_settings() {
    Settings s;
    s.mode = NamingMode::Variables;
    s.pattern = "{project}_{camera}_{track}";
    return s;
}

// Keeps an AppState in variables mode and a project memory in a temporary directory. Tests call
// the wizard operations on the state directly and read back the dialog, the settings and the
// stored rows.
class Wizard : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VESK_MEMORY_DB", (dir / "vesk.db").c_str(), 1); }

    // A Ready job with these files, selected.
    JobId add_job(std::vector<MxfFile> files) {
        Job job;
        job.id = state.next_job_id++;
        job.folders = {"/media/CARD"};
        job.state = JobState::Ready{};
        job.analysis = Analysis{};
        job.analysis->files = std::move(files);
        state.jobs.push_back(std::move(job));
        // The job added last becomes the selected one, which decides what open_wizard picks when
        // there are several jobs.
        state.selected = state.jobs.back().id;
        return state.jobs.back().id;
    }

    // Needs an open wizard. It refers into the state, so a test that compares before and after an
    // operation takes a copy first.
    const WizardDialog& wizard() const { return *state.wizard_dialog; }

    // Opens the database file anew, so it sees what was really written and not what the state
    // holds. A store that does not open, a failed read and a missing row all give nullopt.
    std::optional<ProjectSettings> stored(std::string_view project) const {
        auto store = MemoryStore::open_at(dir / "vesk.db");
        return store ? store->get(project).value_or(std::nullopt) : std::nullopt;
    }

    // One step moves a role along Project, Series, Date, Camera, Rx, Timecode, Take, Ignore and
    // then back to Project.
    void cycle(std::size_t index, int times) {
        for (int i = 0; i < times; ++i) wizard_cycle_role(state, index);
    }

    TempDir dir;
    AppState state = [] {
        AppState s = initial_state();
        s.settings = variables_settings();
        return s;
    }();
};

TEST(ResolvedName, FollowsTheSlashRuleOfTheSettings) {
    Settings s;
    // The default keeps both sides and joins them with " - ".
    EXPECT_EQ(resolved_name(s, "A / B"), "A - B");
    s.slash_mode = SlashMode::Left;
    EXPECT_EQ(resolved_name(s, "A / B"), "A");
    // The variables mode always takes the right side.
    EXPECT_EQ(resolved_name(variables_settings(), "A / B"), "B");
    s.slash_mode = SlashMode::Right;
    EXPECT_EQ(resolved_name(s, "A / B"), "B");
}

// The sample has eight parts, one for each kind of guess, with two that read as a camera. The list
// of names passed in begins with the sample itself; what follows it is left in names for later.
TEST(MakeWizardDialog, GuessesEachSegmentUnlessTheConventionFits) {
    const std::string sample = "SHOW_S02_RX14_0314_C2_10h23m12s_A_XYZ";
    auto files = clip(sample);
    Settings s = variables_settings();
    WizardDialog d = make_wizard_dialog(4, files, s, {sample, "NEXT_ONE"});
    EXPECT_EQ(d.sample, sample);
    EXPECT_EQ(d.names, std::vector<std::string>{"NEXT_ONE"});
    EXPECT_EQ(d.job, 4u);
    EXPECT_TRUE(d.remember);
    EXPECT_FALSE(d.then_learn);
    EXPECT_FALSE(d.angles);
    EXPECT_EQ(roles(d), (std::vector<SegmentRole>{R::Project, R::Series, R::Rx, R::Date, R::Camera, R::Timecode,
                                                  R::Camera, R::Ignore}));
    EXPECT_EQ(d.segments[5].text, "10h23m12s");
    // Both "C2" and "A" are guessed as Camera, and the later one fills {camera}. The date, series
    // and other parts do not show because the pattern does not ask for them.
    EXPECT_EQ(d.preview, "SHOW_A_V01.mxf");

    // A learned convention with the same delimiter and count gives its roles...
    std::vector<SegmentRole> taught(8, R::Ignore);
    // The guess for the first part is Project, so Take in that place shows whether the roles came
    // from the convention or from guessing.
    taught[0] = R::Take;
    s.convention = NameConvention{U'_', taught};
    EXPECT_EQ(roles(make_wizard_dialog(4, files, s, {sample})), taught);
    // ...one that does not fit the sample is not used.
    s.convention = NameConvention{U'-', taught};
    EXPECT_EQ(roles(make_wizard_dialog(4, files, s, {sample}))[0], R::Project);
    // The delimiter is right here but two roles cannot cover eight parts, so the guesses return.
    s.convention = NameConvention{U'_', {R::Take, R::Take}};
    EXPECT_EQ(roles(make_wizard_dialog(4, files, s, {sample}))[0], R::Project);
}

TEST(WizardPreview, EmptyWhenNoPackageResolvesToTheSample) {
    auto files = clip("A / SHOW_0314_CAMA");
    Settings s = variables_settings();
    // Grouping keys are resolved names: the variables mode takes the right side.
    WizardDialog d = make_wizard_dialog(0, files, s, {"SHOW_0314_CAMA"});
    // No segment has the Camera role, so {camera} is empty and its underscore goes with it:
    // "SHOW_V01" and not "SHOW__V01".
    EXPECT_EQ(d.preview, "SHOW_V01.mxf");  // "CAMA" is guessed Ignore
    // The unresolved name finds no file, since the files are matched by their resolved name
    // "SHOW_0314_CAMA". An empty file list ends the same way.
    EXPECT_EQ(wizard_preview(files, s, "A / SHOW_0314_CAMA", d.segments), "");
    EXPECT_EQ(wizard_preview(std::vector<MxfFile>{}, s, "SHOW_0314_CAMA", d.segments), "");
}

// There is an analysed job here, so open_wizard replaces the old dialog with its own result, which
// is none.
TEST_F(Wizard, NamesWithoutDelimiterOpenNothingAndCloseAnOpenWizard) {
    add_job(join({clip("PLAIN"), clip("OTHER")}));
    state.wizard_dialog = WizardDialog{.sample = "OLD_ONE"};
    open_wizard(state);
    EXPECT_FALSE(state.wizard_dialog);
}

// In contrast to the test above, without any analysis open_wizard returns early and leaves an open
// dialog as it is.
TEST_F(Wizard, NoAnalysedJobOpensNothing) {
    JobId id = add_job(clip("SHOW_0314"));
    state.find_job(id)->analysis.reset();
    state.wizard_dialog = WizardDialog{.sample = "OLD_ONE"};
    open_wizard(state);
    EXPECT_EQ(wizard().sample, "OLD_ONE");
}

TEST_F(Wizard, TakesTheSelectedJobOrElseTheFirstAnalysedOne) {
    add_job(clip("FIRST_0314"));
    JobId second = add_job(clip("SECOND_0314"));
    open_wizard(state);
    EXPECT_EQ(wizard().sample, "SECOND_0314");
    EXPECT_EQ(wizard().job, second);
    // The second job stays selected but has no analysis any more, so the search falls back to the
    // first job that has one.
    state.find_job(second)->analysis.reset();
    open_wizard(state);
    EXPECT_EQ(wizard().sample, "FIRST_0314");
}

TEST_F(Wizard, OkCarriesTheConfirmedRolesToTheNextName) {
    // Two names (video and audio files each, and a name without delimiter that is left out).
    add_job(join({clip("SHOW_0314_CAMA_A"), clip("PLAIN"), clip("SHOW_0315_CAMA_A")}));
    open_wizard(state);
    EXPECT_EQ(wizard().sample, "SHOW_0314_CAMA_A");
    // Each name appears once although a clip has two files, and the sample itself is not among the
    // names still to come.
    EXPECT_EQ(wizard().names, std::vector<std::string>{"SHOW_0315_CAMA_A"});
    EXPECT_EQ(roles(wizard()), (std::vector<SegmentRole>{R::Project, R::Date, R::Ignore, R::Camera}));
    std::string html = ui::render_html(components::wizard_dialog_view(state));
    EXPECT_NE(html.find("1 more unreadable package name(s) after this one — OK steps through them, Skip leaves this "
                        "one as-is."),
              std::string::npos);

    // "CAMA" from Ignore to Camera: Project, Series, Date, Camera.
    cycle(2, 4);
    // The last part keeps its guess, so two parts are Camera now; nothing requires a role to be
    // unique.
    const std::vector<SegmentRole> taught{R::Project, R::Date, R::Camera, R::Camera};
    ASSERT_EQ(roles(wizard()), taught);
    wizard_dialog_ok(state);

    // OK writes the roles to the settings before it builds the dialog for the next name. That name
    // also has four '_' parts, so the convention fits and its roles start as taught, where
    // guessing would give Ignore for "CAMA" again.
    ASSERT_TRUE(state.settings.convention);
    EXPECT_EQ(*state.settings.convention, (NameConvention{U'_', taught}));
    ASSERT_TRUE(state.wizard_dialog);
    EXPECT_EQ(wizard().sample, "SHOW_0315_CAMA_A");
    EXPECT_EQ(roles(wizard()), taught);
    EXPECT_TRUE(wizard().names.empty());
    EXPECT_EQ(ui::render_html(components::wizard_dialog_view(state)).find("more unreadable"), std::string::npos);

    // No names are left, so this OK closes the wizard.
    wizard_dialog_ok(state);
    EXPECT_FALSE(state.wizard_dialog);
}

TEST_F(Wizard, CyclingARoleUpdatesThePreviewAndEightClicksComeBack) {
    add_job(clip("SHOW_0314_A"));
    open_wizard(state);
    ASSERT_EQ(wizard().segments[2].role, R::Camera);
    EXPECT_EQ(wizard().preview, "SHOW_A_V01.mxf");
    std::vector<std::string> previews;
    // Starting from Camera, previews[0] is Rx, [3] is Ignore, [4] is Project and [7] is Camera
    // again.
    for (int i = 0; i < 8; ++i) {
        wizard_cycle_role(state, 2);
        previews.push_back(wizard().preview);
    }
    EXPECT_EQ(wizard().segments[2].role, R::Camera);
    // Rx .. Ignore: no camera any more; Project: the later "A" replaces the project.
    EXPECT_EQ(previews.front(), "SHOW_V01.mxf");
    EXPECT_EQ(previews[3], "SHOW_V01.mxf");
    EXPECT_EQ(previews[4], "A_V01.mxf");
    EXPECT_EQ(previews.back(), "SHOW_A_V01.mxf");

    // Out of range, or no wizard: nothing.
    WizardDialog before = wizard();
    // The name has three segments, so index 3 is the first one past the end.
    wizard_cycle_role(state, 3);
    EXPECT_EQ(wizard(), before);
    state.wizard_dialog.reset();
    wizard_cycle_role(state, 0);
    EXPECT_FALSE(state.wizard_dialog);
}

// Runs the angle step from opening to confirming: four clips, video tracks 2, 1, 1 and 0, which
// make two angles.
TEST_F(Wizard, AngleStepListsTheCamerasAndTeachesTheSelectedOnes) {
    // Camera B comes first in the files; angles are sorted by letter. Track 0 makes no angle.
    add_job(join({clip("SHOW-B-0314", 2), clip("SHOW-A-0314", 1), clip("SHOW-A-0315", 1), clip("SHOW-Z-0314", 0)}));
    open_wizard(state);
    ASSERT_TRUE(state.wizard_dialog);
    ASSERT_TRUE(wizard().in_angle_step());
    // The sample and the segments stay empty until the selection is confirmed; up to then names
    // holds every candidate, including the clip on track 0 that belongs to no angle.
    EXPECT_EQ(wizard().sample, "");
    EXPECT_TRUE(wizard().segments.empty());
    EXPECT_EQ(wizard().names, (std::vector<std::string>{"SHOW-B-0314", "SHOW-A-0314", "SHOW-A-0315", "SHOW-Z-0314"}));
    EXPECT_EQ(labels(wizard()), (std::vector<std::string>{"A", "B"}));
    // Only the first angle is ticked at the start, so cameras are added by choice.
    EXPECT_TRUE((*wizard().angles)[0].selected);
    EXPECT_FALSE((*wizard().angles)[1].selected);
    // Clip B's audio file has track 1 as well, yet its name is not listed under Camera A: angles
    // come from the video tracks alone.
    EXPECT_EQ((*wizard().angles)[0].names, (std::vector<std::string>{"SHOW-A-0314", "SHOW-A-0315"}));

    std::string html = ui::render_html(components::wizard_dialog_view(state));
    EXPECT_NE(html.find("Project Wizard — files to analyse"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"project-option-name\">Camera A</span>"
                        "<span class=\"wizard-angle-count\">2 name(s)</span>"),
              std::string::npos);
    EXPECT_NE(html.find("Camera B"), std::string::npos);

    // Nothing selected: Continue is disabled and does nothing.
    wizard_toggle_angle(state, 0);
    html = ui::render_html(components::wizard_dialog_view(state));
    EXPECT_NE(html.find("disabled=\"\" data-on-click=\"wizard_confirm_selection\""), std::string::npos) << html;
    WizardDialog before = wizard();
    // Confirming with nothing ticked has to be refused by the operation too, not just by the
    // disabled button, as it can be called without the view.
    wizard_confirm_selection(state);
    EXPECT_EQ(wizard(), before);

    // Only B: the naming step teaches only B's name.
    wizard_toggle_angle(state, 1);
    wizard_toggle_angle(state, 9);  // no such angle
    wizard_confirm_selection(state);
    ASSERT_FALSE(wizard().in_angle_step());
    EXPECT_EQ(wizard().sample, "SHOW-B-0314");
    // The names of the angles left unticked are dropped, and so is the one that had no angle.
    EXPECT_TRUE(wizard().names.empty());
    // The two parts of this name have different sources: "B" is the Camera segment of the package
    // name, "V02" the track number of the file.
    EXPECT_EQ(wizard().preview, "SHOW_B_V02.mxf");
    // The naming step has no angles to toggle and nothing to confirm.
    before = wizard();
    wizard_toggle_angle(state, 0);
    wizard_confirm_selection(state);
    EXPECT_EQ(wizard(), before);
}

// In the angle step, Skip cancels the choice and not the wizard: the naming step follows with all
// names, also those of Camera B, which was not ticked.
TEST_F(Wizard, CancelOfTheAngleStepTeachesEveryName) {
    add_job(join({clip("SHOW-A-0314", 1), clip("SHOW-B-0314", 2)}));
    open_wizard(state);
    ASSERT_TRUE(wizard().in_angle_step());
    wizard_dialog_skip(state);
    ASSERT_TRUE(state.wizard_dialog);
    EXPECT_EQ(wizard().sample, "SHOW-A-0314");
    EXPECT_EQ(wizard().names, std::vector<std::string>{"SHOW-B-0314"});
    // Skip applies nothing and moves on; the last Skip closes.
    wizard_dialog_skip(state);
    EXPECT_EQ(wizard().sample, "SHOW-B-0314");
    wizard_dialog_skip(state);
    EXPECT_FALSE(state.wizard_dialog);
    // Skipping leaves no trace in the settings or in the project memory, where "_default" is the
    // row used without a current project.
    EXPECT_FALSE(state.settings.convention);
    EXPECT_FALSE(stored("_default"));
}

// Both clips have video track 2, so there is one angle and nothing to choose. The audio files on
// track 1 do not count as a second camera.
TEST_F(Wizard, OneCameraOpensTheNamingStepDirectly) {
    add_job(join({clip("SHOW-A-0314", 2), clip("SHOW-A-0315", 2)}));
    open_wizard(state);
    EXPECT_FALSE(wizard().in_angle_step());
    EXPECT_EQ(wizard().sample, "SHOW-A-0314");
}

// OK changes the settings in each case; the tick decides whether the project's row is written as
// well, and the current project decides which row.
TEST_F(Wizard, RememberSavesTheConventionWithTheCurrentProject) {
    add_job(clip("SHOW_0314_A"));
    state.current_project = "Show";

    // Unticked: the settings change, the project memory does not.
    open_wizard(state);
    wizard_set_remember(state, false);
    wizard_dialog_ok(state);
    EXPECT_TRUE(state.settings.convention);
    EXPECT_FALSE(stored("Show"));

    // The convention just learned fits this name, so without the reset the wizard would start from
    // it and not from the guesses. The untick does not last either: a newly opened wizard
    // remembers again.
    state.settings.convention.reset();
    open_wizard(state);
    cycle(0, 6);  // Project -> Take
    wizard_dialog_ok(state);
    auto row = stored("Show");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->convention, (NameConvention{U'_', {R::Take, R::Date, R::Camera}}));
    EXPECT_FALSE(stored("_default"));

    // Without a current project the default project keeps it.
    state.current_project.reset();
    // The convention from the previous OK is still in the settings and fits, so this OK stores it
    // unchanged under "_default".
    open_wizard(state);
    wizard_dialog_ok(state);
    ASSERT_TRUE(stored("_default"));
    EXPECT_TRUE(stored("_default")->convention);
}

// Each step builds a new dialog value, so a flag that is not copied over would be lost on the way.
TEST_F(Wizard, TheLearnChainFlagSurvivesEveryStep) {
    add_job(join({clip("SHOW-A-0314", 1), clip("SHOW-B-0314", 2)}));
    open_wizard(state);
    state.wizard_dialog->then_learn = true;  // the setup dialog asked for the learn step
    wizard_confirm_selection(state);
    EXPECT_TRUE(wizard().then_learn);
    // Only Camera A was confirmed, which leaves no further name. One is added by hand so that OK
    // has a next dialog to build, where the flag can be checked.
    state.wizard_dialog->names.push_back("SHOW-B-0314");
    wizard_dialog_ok(state);
    EXPECT_TRUE(wizard().then_learn);
    EXPECT_TRUE(wizard().remember);
}

TEST_F(Wizard, AJobThatWentAwayClosesTheWizard) {
    JobId id = add_job(join({clip("SHOW_0314_A"), clip("SHOW_0315_A")}));
    open_wizard(state);
    // The dialog holds the job's id and not its files, so it stays open when the job is removed;
    // the operations below have to cope with an id that finds nothing.
    std::erase_if(state.jobs, [&](const Job& j) { return j.id == id; });
    // Cycling keeps the old preview; OK applies the convention and then closes.
    std::string preview = wizard().preview;
    wizard_cycle_role(state, 2);
    EXPECT_EQ(wizard().preview, preview);
    // "SHOW_0315_A" is still waiting, but without the job there are no files to build its dialog
    // from, so the wizard closes and does not step on.
    wizard_dialog_ok(state);
    EXPECT_FALSE(state.wizard_dialog);
    EXPECT_TRUE(state.settings.convention);
}

// The roles of a name without segments make no convention, so OK has nothing to apply or to carry
// over to the names that remain.
TEST_F(Wizard, OkOnASampleTheRolesDoNotFitDropsTheRest) {
    add_job(join({clip("SHOW-A-0314", 1), clip("PLAIN", 2)}));
    open_wizard(state);
    // Camera B's only name has no delimiter: no segments, nothing to learn.
    wizard_toggle_angle(state, 0);
    wizard_toggle_angle(state, 1);
    wizard_confirm_selection(state);
    EXPECT_EQ(wizard().sample, "PLAIN");
    EXPECT_TRUE(wizard().segments.empty());
    // Puts a readable name behind the sample, so that the closing below shows it was dropped and
    // had not simply run out.
    state.wizard_dialog->names = {"SHOW-A-0314"};
    wizard_dialog_ok(state);
    EXPECT_FALSE(state.wizard_dialog);
    EXPECT_FALSE(state.settings.convention);
}

// ---- after an analysis ----

class WizardAfterAnalysis : public Wizard {
protected:
    // Sends the result through the reducer, the way a finished analysis arrives, so the wizard
    // opens by itself and not through open_wizard. It may be called again for the same job.
    void finish(JobId id, std::vector<MxfFile> files) {
        Analysis a;
        a.files = std::move(files);
        apply_event(state, AppEvent{AppEvent::AnalysisDone{id, std::move(a)}});
    }
    // A job in the middle of its analysis: add_job makes it Ready with an empty result, and both
    // are undone here.
    JobId analysing() {
        JobId id = add_job({});
        state.find_job(id)->analysis.reset();
        state.find_job(id)->state = JobState::Analyzing{0, 0};
        return id;
    }
};

TEST_F(WizardAfterAnalysis, OpensOnlyForNamesNothingUnderstands) {
    // Four '_' parts read by default; no delimiter is never a candidate; the rest are.
    JobId id = analysing();
    finish(id, join({clip("SHOW_CAMA_0314_10h00m00s"), clip("PLAIN"), clip("SHOW-S02-RX14"), clip("SHOW-S02-RX15")}));
    ASSERT_TRUE(state.wizard_dialog);
    // The first name that cannot be read becomes the sample and the next one waits; the two names
    // before them are passed over.
    EXPECT_EQ(wizard().sample, "SHOW-S02-RX14");
    EXPECT_EQ(wizard().names, std::vector<std::string>{"SHOW-S02-RX15"});
    EXPECT_EQ(wizard().job, id);
    // Drawn above an open project prompt would be; the prompt waits.
    EXPECT_EQ(components::visible_dialogs(components::dialog_presence(state)),
              std::vector<components::DialogKind>{components::DialogKind::Wizard});
}

TEST_F(WizardAfterAnalysis, ALearnedConventionThatReadsTheNamesKeepsItClosed) {
    // The same name opens the wizard in the test above, so the fitting convention alone keeps it
    // closed here.
    state.settings.convention = NameConvention{U'-', {R::Project, R::Series, R::Rx}};
    JobId id = analysing();
    finish(id, clip("SHOW-S02-RX14"));
    EXPECT_FALSE(state.wizard_dialog);
    // A convention whose roles are all Ignore reads nothing.
    state.settings.convention = NameConvention{U'-', {R::Ignore, R::Ignore, R::Ignore}};
    // Delimiter and count still match; a convention that fits but yields no value counts as
    // unread.
    finish(id, clip("SHOW-S02-RX14"));
    EXPECT_TRUE(state.wizard_dialog);
}

TEST_F(WizardAfterAnalysis, NeverInPackageNameModeNorOverAnOpenWizard) {
    JobId id = analysing();
    state.settings.mode = NamingMode::PackageName;
    finish(id, clip("SHOW-S02-RX14"));
    EXPECT_FALSE(state.wizard_dialog);

    // Back in variables mode this name would open the wizard, so only the dialog that is already
    // open holds it back. Its sample has to survive the event.
    state.settings = variables_settings();
    state.wizard_dialog = WizardDialog{.sample = "OPEN_ONE"};
    finish(id, clip("SHOW-S02-RX14"));
    EXPECT_EQ(wizard().sample, "OPEN_ONE");
}

// The request for the project prompt is neither carried out nor cleared while the wizard is open,
// so it can still be honoured afterwards.
TEST_F(WizardAfterAnalysis, TheProjectPromptWaitsForTheWizard) {
    state.prompt_project = true;
    JobId id = analysing();
    finish(id, clip("SHOW-S02-RX14"));
    EXPECT_TRUE(state.wizard_dialog);
    EXPECT_FALSE(state.project_dialog);
    EXPECT_TRUE(state.prompt_project);
}

// ---- view and actions ----

TEST(WizardView, RoleLabelsAndTheNamingStep) {
    const std::pair<SegmentRole, const char*> table[] = {
        {R::Project, "Project"}, {R::Series, "Series"},     {R::Date, "Date"}, {R::Camera, "Camera"},
        {R::Rx, "RX/EP"},        {R::Timecode, "Timecode"}, {R::Take, "Take"}, {R::Ignore, "Ignore"},
    };
    for (auto [role, label] : table) EXPECT_EQ(components::role_label(role), label);

    AppState s;
    // The angle brackets in the sample, the first segment and the preview test the escaping.
    // remember is set to false because a dialog made by the wizard starts with it ticked.
    s.wizard_dialog = WizardDialog{.sample = "A<b>_RX3",
                                   .segments = {{"A<b>", R::Project}, {"RX3", R::Rx}},
                                   .preview = "A<b>_V01.mxf",
                                   .remember = false};
    std::string html = ui::render_html(components::wizard_dialog_view(s));
    EXPECT_NE(html.find("<h3 class=\"modal-title\">New naming convention</h3>"), std::string::npos);
    EXPECT_NE(html.find("Vesk can&#39;t read this package name. Confirm what each part means — click a part&#39;s "
                        "label to change it."),
              std::string::npos);
    // Package names are text, never markup.
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // The argument is the index of the segment, so the second part sends 1, which is what
    // wizard_cycle_role expects.
    EXPECT_NE(html.find("title=\"Click to change what this part means\" data-on-click=\"wizard_cycle_role\" "
                        "data-args=\"[1]\">RX/EP</button><span class=\"slash-preview\">RX3</span>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("Preview: A&lt;b&gt;_V01.mxf"), std::string::npos);
    // The tag has no checked attribute, which is how an unticked box is drawn.
    EXPECT_NE(html.find("<input type=\"checkbox\" data-on-change=\"wizard_set_remember\" "
                        "data-args=\"[]\">Remember for this show"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find(">OK</button>"), std::string::npos);
    EXPECT_NE(html.find(">Skip</button>"), std::string::npos);
}

TEST_F(Wizard, ActionsReachTheOperations) {
    add_job(clip("SHOW_0314_A"));
    // The state is moved into the dispatcher, so from here on it is read through the cell and no
    // longer through the fixture's state or wizard().
    test::ActionDispatch actions(std::move(state));
    StateCell& cell = actions.cell;
    actions.send(R"({"event":"click","action":"open_wizard","args":[]})");
    ASSERT_TRUE(cell.read().wizard_dialog);
    actions.send(R"({"event":"click","action":"wizard_cycle_role","args":[2]})");
    EXPECT_EQ(cell.read().wizard_dialog->segments[2].role, R::Rx);
    // The state of the box arrives in its own field of the message, while args stays empty.
    actions.send(R"({"event":"change","action":"wizard_set_remember","args":[],"checked":false})");
    EXPECT_FALSE(cell.read().wizard_dialog->remember);
    actions.send(R"({"event":"click","action":"wizard_dialog_skip","args":[]})");
    EXPECT_FALSE(cell.read().wizard_dialog);
    actions.send(R"({"event":"click","action":"open_wizard","args":[]})");
    actions.send(R"({"event":"click","action":"wizard_dialog_ok","args":[]})");
    EXPECT_FALSE(cell.read().wizard_dialog);
    EXPECT_TRUE(cell.read().settings.convention);
    // A job with one camera has no angle step, so for these two actions the test checks just that
    // they are registered.
    for (const char* name : {"wizard_toggle_angle", "wizard_confirm_selection"}) EXPECT_TRUE(actions.contains(name));
}

}  // namespace
}  // namespace vesk
