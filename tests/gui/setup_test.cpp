// The new-project setup dialog: when creating a project offers it and for which job, what
// Continue opens for each choice (the wizard chaining into the learn dialog), Skip, the view
// and the actions.
#include <cstdlib>

#include <gtest/gtest.h>

#include "gui/app/actions.h"
#include "gui/app/project_dialog.h"
#include "gui/app/projects.h"
#include "gui/app/setup_dialog.h"
#include "gui/app/wizard_dialog.h"
#include "gui/components/modal_layer.h"
#include "gui/components/setup_dialog.h"
#include "gui/ui/render.h"
#include "tests/support/action_dispatch.h"
#include "tests/support/test_support.h"
#include "tests/support/mxf_file_maker.h"

namespace vesk {
namespace {

using test::TempDir;

// Joins the path before `package` is moved into the call, since the name is needed in both places.
// Package "P", Video and 1 give "/media/CARD/P_V01.mxf"; the zero belongs to the fixed text, so
// `number` is meant to be a single digit.
MxfFile media_file(std::string package, TrackType type, std::uint8_t number) {
    std::string path = "/media/CARD/" + package + (type == TrackType::Video ? "_V0" : "_A0") + std::to_string(number) + ".mxf";
    return test::mxf_file(path, std::move(package), type, number);
}

// One clip of camera C003: a video and two audio files.
Analysis clip_analysis() {
    // All three files carry this one package name, which makes them one clip, and its second part,
    // C003, is the id the learn dialog is expected to show.
    const std::string package = "A001_C003_0314_102233";
    return Analysis{{media_file(package, TrackType::Video, 1), media_file(package, TrackType::Audio, 1),
                     media_file(package, TrackType::Audio, 2)},
                    {}};
}

// Googletest builds a new fixture for each test, so `state` starts out default and job ids start
// at 0. Tests that need a StateCell move `state` into it and must read through the cell from then
// on.
class Setup : public ::testing::Test {
public:
    // The last argument overwrites a value left by an earlier test, so each test points the
    // variable at a file in its own temporary directory.
    void SetUp() override { ::setenv("VESK_MEMORY_DB", (dir / "vesk.db").c_str(), 1); }

    // Adds a job that is either Ready with the one-clip analysis or still Analyzing with no
    // analysis at all. Returns its id; the selection is left to the caller.
    JobId add_job(bool analysed) {
        Job job;
        // Uses the id before the next line increments it, so job 0 gets the folder "/media/CARD0".
        job.folders = {"/media/CARD" + std::to_string(state.next_job_id)};
        job.id = state.next_job_id++;
        job.state = analysed ? JobState(JobState::Ready{}) : JobState(JobState::Analyzing{0, 0});
        if (analysed) job.analysis = clip_analysis();
        state.jobs.push_back(std::move(job));
        // `job` has been moved from by now, so the id is read from the stored copy.
        return state.jobs.back().id;
    }

    // Puts the dialog into the state directly, without going through create_project. The job id is
    // not checked, which lets a test name a job that does not exist.
    void open_setup(JobId job, bool wizard, bool learn) {
        state.setup_dialog = SetupDialog{.project = "Show", .job = job, .wizard = wizard, .learn = learn};
    }

    TempDir dir;
    AppState state;
};

// The ids in the table double as positions in `analysed`, because every case starts again from an
// empty state.
TEST_F(Setup, CreatingAProjectOffersItForTheSelectedOrTheFirstAnalysedJob) {
    struct Case {
        const char* name;
        std::vector<bool> analysed;
        std::optional<JobId> selected;
        std::optional<JobId> offered_for;
    };
    // In the first row both jobs are ready and the selected job 1 wins over the earlier job 0. In
    // the second, the selected job 0 is still analysing, so the offer goes to job 1, the first
    // ready one, and not to job 2.
    const Case cases[] = {
        {"selected job analysed", {true, true}, 1, 1},
        {"selected job not analysed", {false, true, true}, 0, 1},
        {"nothing selected", {false, true}, std::nullopt, 1},
        {"no analysed job", {false, false}, 0, std::nullopt},
        {"no job", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Needed on every pass: the cell below takes the state by move, and job ids must restart
        // at 0 to match the table.
        state = AppState{};
        for (bool a : c.analysed) add_job(a);
        state.selected = c.selected;
        state.project_dialog = ProjectDialog{};
        // The surrounding spaces must be gone from both the current project and the dialog's
        // project, which are compared with "Show".
        state.project_dialog->new_name = "  Show ";
        StateCell cell(std::move(state));
        create_project(cell);
        const AppState& s = cell.read();
        EXPECT_EQ(s.current_project, std::optional<std::string>("Show")) << c.name;
        // Stops here on a mismatch, because the comparison below dereferences the dialog.
        ASSERT_EQ(s.setup_dialog.has_value(), c.offered_for.has_value()) << c.name;
        if (c.offered_for) {
            // Comparing the whole struct also pins the initial ticks: the wizard on, the audio
            // labels off.
            EXPECT_EQ(*s.setup_dialog, (SetupDialog{.project = "Show", .job = *c.offered_for, .wizard = true,
                                                    .learn = false}))
                << c.name;
        }
    }
}

TEST_F(Setup, ContinueOpensWhatWasTicked) {
    struct Case {
        const char* name;
        bool wizard;
        bool learn;
        bool wizard_opens;
        bool then_learn;
        bool learn_opens;
    };
    const Case cases[] = {
        {"neither", false, false, false, false, false},
        {"wizard only", true, false, true, false, false},
        {"learn only", false, true, false, false, true},
        {"both: the wizard first, marked to continue", true, true, true, true, false},
    };
    for (const Case& c : cases) {
        state = AppState{};
        state.settings.mode = NamingMode::Variables;
        // Takes id 0, so the analysed job gets id 1 and the selection set below differs from the
        // dialog's job.
        add_job(false);
        JobId job = add_job(true);
        state.selected = 0;  // a job the follow-up dialogs could not work on
        open_setup(job, c.wizard, c.learn);
        setup_continue(state);
        EXPECT_FALSE(state.setup_dialog) << c.name;
        EXPECT_EQ(state.wizard_dialog.has_value(), c.wizard_opens) << c.name;
        if (state.wizard_dialog) {
            EXPECT_EQ(state.wizard_dialog->then_learn, c.then_learn) << c.name;
            EXPECT_EQ(state.wizard_dialog->job, job) << c.name;
        }
        // With both ticked this stays closed for now; `then_learn` on the wizard carries the
        // request forward.
        EXPECT_EQ(state.learn_dialog.has_value(), c.learn_opens) << c.name;
        // Ticking either option moves the selection from job 0 to the dialog's job; with neither
        // ticked, Continue closes the dialog and leaves the selection alone.
        if (c.wizard || c.learn) {
            EXPECT_EQ(state.selected, std::optional<JobId>(job)) << c.name;
        } else {
            EXPECT_EQ(state.selected, std::optional<JobId>(0)) << c.name;
        }
        // The three files of the clip share one camera, so they add up to one entry and not three.
        if (state.learn_dialog) {
            EXPECT_EQ(state.learn_dialog->cameras.size(), 1u) << c.name;
        }
    }
}

TEST_F(Setup, WithBothTickedTheLearnDialogFollowsTheFinishedWizard) {
    JobId job = add_job(true);
    open_setup(job, true, true);
    setup_continue(state);
    ASSERT_TRUE(state.wizard_dialog);
    EXPECT_FALSE(state.learn_dialog);
    // Skip through every queued name: the wizard closes and the labels are next.
    for (int guard = 0; state.wizard_dialog && guard < 10; ++guard) wizard_dialog_skip(state);
    // Also catches a wizard that does not finish: the loop above gives up after ten skips, and
    // this check then fails instead of the test hanging.
    EXPECT_FALSE(state.wizard_dialog);
    ASSERT_TRUE(state.learn_dialog);
    EXPECT_EQ(state.learn_dialog->cameras[0].id, "C003");
}

TEST_F(Setup, ContinueForARemovedJobOpensNoLearnDialog) {
    JobId kept = add_job(true);
    state.selected = kept;
    // Only job 0 exists, so 99 stands for a job removed while the dialog was open.
    open_setup(99, false, true);
    setup_continue(state);
    EXPECT_FALSE(state.setup_dialog);
    EXPECT_EQ(state.selected, std::optional<JobId>(kept));
    // The selection was not moved, so the learn dialog opens for the job still selected.
    EXPECT_TRUE(state.learn_dialog);
}

TEST_F(Setup, OptionsSkipAndClosedDialog) {
    JobId job = add_job(true);
    open_setup(job, true, false);
    setup_set_learn(state, true);
    setup_set_wizard(state, false);
    EXPECT_EQ(*state.setup_dialog, (SetupDialog{.project = "Show", .job = job, .wizard = false, .learn = true}));
    // The learn option is ticked at this point, yet Skip must not open its dialog.
    setup_skip(state);
    EXPECT_FALSE(state.setup_dialog);
    EXPECT_FALSE(state.learn_dialog);
    // Closed: every operation leaves the state alone.
    setup_set_learn(state, true);
    setup_set_wizard(state, true);
    setup_continue(state);
    setup_skip(state);
    EXPECT_FALSE(state.setup_dialog);
    EXPECT_FALSE(state.wizard_dialog);
    EXPECT_FALSE(state.learn_dialog);
}

TEST_F(Setup, ViewRowsSwitchTheirOptionAndTheCheckboxKeepsItsClick) {
    JobId job = add_job(true);
    // The angle brackets in the project name check that the title is escaped.
    state.setup_dialog = SetupDialog{.project = "<Show>", .job = job, .wizard = true, .learn = false};
    std::string html = ui::render_html(components::setup_dialog_view(state));
    // Neighbouring literals without a comma join into one fragment, so they must appear back to
    // back in the markup. Separate entries are searched for independently, and their order is not
    // checked.
    for (const char* text : {
             "<h3 class=\"modal-title\">Set up &lt;Show&gt;</h3>",
             "<p class=\"modal-sub\">New project created. Set it up now, or skip and do it later from the header.</p>",
             // Ticked: the row asks for false; the checkbox sends its own state on change.
             "<div class=\"slash-option selected\" data-on-click=\"setup_set_wizard\" data-args=\"[false]\">"
             "<label class=\"wizard-angle-row\"><input type=\"checkbox\" checked=\"\" "
             "data-on-change=\"setup_set_wizard\" data-args=\"[]\" data-on-click=\"setup_checkbox_click\"",
             "<div class=\"setup-option-text\"><div class=\"project-option-name\">Set up Metadata Wizard</div>"
             "<div class=\"setup-option-sub\">Work out the naming convention from your files — one camera angle "
             "is enough.</div>",
             "<div class=\"slash-option\" data-on-click=\"setup_set_learn\" data-args=\"[true]\">",
             "Set up Audio Labels", "Label each camera&#39;s audio channels (Mix, Iso, …) for naming.",
             "<button class=\"btn primary\" data-on-click=\"setup_continue\" data-args=\"[]\" "
             "data-dialog-key=\"Enter\">Continue</button>"
             "<button class=\"btn\" data-on-click=\"setup_skip\" data-args=\"[]\" data-dialog-key=\"Escape\">Skip</button>",
         }) {
        EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
    }
}

TEST_F(Setup, WaitsBehindTheSlashDialogAndShowsOnceItCloses) {
    JobId job = add_job(true);
    open_setup(job, true, false);
    state.slash_dialog = SlashDialog{};
    std::string html = ui::render_html(components::modal_layer(state));
    EXPECT_EQ(html.find("Set up Show"), std::string::npos);
    // Only the slash dialog is cleared; the setup dialog stayed in the state all along and was
    // merely not drawn.
    state.slash_dialog.reset();
    html = ui::render_html(components::modal_layer(state));
    EXPECT_NE(html.find("Set up Show"), std::string::npos);
}

TEST_F(Setup, ActionsReachTheOperations) {
    JobId job = add_job(true);
    open_setup(job, true, false);
    // Takes the state by move, so everything below reads it through the cell.
    test::ActionDispatch actions(std::move(state));
    StateCell& cell = actions.cell;
    // A row click carries the value to set; a checkbox change its own state.
    actions.send(R"({"event":"click","action":"setup_set_learn","args":[true]})");
    // Here `args` is empty and the new value comes from `checked`, so the wizard option turns off.
    actions.send(R"({"event":"change","action":"setup_set_wizard","args":[],"value":"on","checked":false})");
    EXPECT_EQ(*cell.read().setup_dialog, (SetupDialog{.project = "Show", .job = job, .wizard = false, .learn = true}));
    // The checkbox's own click changes nothing.
    unsigned long version = cell.version();
    // The version is compared rather than the options, so an update that happened to leave them
    // equal would also be noticed.
    actions.send(R"({"event":"click","action":"setup_checkbox_click","args":[],"value":"on","checked":true})");
    EXPECT_EQ(cell.version(), version);
    // A row message without a value is ignored.
    actions.send(R"({"event":"click","action":"setup_set_learn","args":["yes"]})");
    EXPECT_TRUE(cell.read().setup_dialog->learn);
    // The messages above left only the learn option ticked, so its dialog opens without the wizard
    // in between.
    actions.send(R"({"event":"click","action":"setup_continue","args":[]})");
    EXPECT_FALSE(cell.read().setup_dialog);
    EXPECT_TRUE(cell.read().learn_dialog);
    EXPECT_TRUE(actions.contains("setup_skip"));
}

}  // namespace
}  // namespace vesk
