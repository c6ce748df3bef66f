// The learn dialog: pages per camera from the selected job's audio, the key and label edits,
// paging, Apply replacing the learned maps (and the names the engine then builds), the view
// and the actions.
#include <cstdlib>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/project_database/memory_store.h"
#include "gui/app/actions.h"
#include "gui/app/learn_dialog.h"
#include "gui/app/plan_view.h"
#include "gui/components/learn_dialog.h"
#include "gui/components/modal_layer.h"
#include "gui/ui/render.h"
#include "tests/support/action_dispatch.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::TempDir;

// Runs the learn dialog from opening to its effect on file names, on media records built in
// memory. A test puts a selected, analysed job into the fixture's state, open_learn_dialog turns
// its audio files into camera pages held in that state, and the edit calls change the page the
// index points at. learn_apply then writes the pages into the settings, which the naming engine
// and plan view read, and saves them to the project database, which the fixture redirects to a
// scratch folder. Opening has to come first, since the edits do nothing without a dialog.
MxfFile media_file(std::string package, TrackType type, std::uint8_t number) {
    MxfFile f;
    // The track is written as a letter and at least two digits, so audio track 2 becomes "A02" and
    // the path ends in "_A02.mxf".
    std::string track = (type == TrackType::Video ? "V" : "A") + fmt::format("{:02}", number);
    f.path = "/media/CARD/" + package + "_" + track + ".mxf";
    f.file_name = f.path.filename().string();
    // Moved out only now, because the path above still needs the text.
    f.metadata.package_name = std::move(package);
    f.track.track_type = type;
    f.track.track_number = number;
    return f;
}

MxfFile audio(std::string package, std::uint8_t number) { return media_file(std::move(package), TrackType::Audio, number); }
MxfFile video(std::string package) { return media_file(std::move(package), TrackType::Video, 1); }

// Package names in the PREFIX_CAMERA_MMDD_TIMECODE layout name their camera.
const std::string kCamC = "A001_C003_0314_102233";
// Differs from kCamC in the second field alone, and its camera B001 sorts before C003, so tests
// that load both find this one on page 0.
const std::string kCamB = "A001_B001_0314_102233";

// The members are public because the setup functions in one test's case table reach state through
// a Learn reference, which protected members would not allow. GoogleTest builds a new fixture for
// each test, so neither the folder nor the state carries over.
class Learn : public ::testing::Test {
public:
    // Must run before anything opens the database. The last argument replaces a value already set,
    // and setenv copies the text, so the temporary path may go away afterwards.
    void SetUp() override { ::setenv("VESK_MEMORY_DB", (dir / "vesk.db").c_str(), 1); }

    // A selected, analysed job holding the files.
    void select_job_with(std::vector<MxfFile> files) {
        Job job;
        job.folders = {"/media/CARD"};
        // Taking the id from the state's counter keeps ids distinct if a test adds several jobs.
        job.id = state.next_job_id++;
        job.state = JobState::Ready{};
        job.analysis = Analysis{std::move(files), {}};
        state.jobs.push_back(std::move(job));
        // The selection is an id, not a position. It is read back from the stored job, as the
        // local one has been moved from.
        state.selected = state.jobs.back().id;
    }

    // Reads the database through a store of its own, so a test sees what was really written and
    // not what the state remembers.
    std::optional<ProjectSettings> stored(std::string_view project) const {
        auto store = MemoryStore::open_at(dir / "vesk.db");
        if (!store) return std::nullopt;
        // Flattens two layers: a read that failed and a project without a row both come out as
        // nullopt, like a store that could not be opened.
        return store->get(project).value_or(std::nullopt);
    }

    // Dereferences without a check, so a dialog must be open. The reference points into state and
    // ends with the dialog.
    const LearnDialog& dialog() const { return *state.learn_dialog; }

    TempDir dir;
    AppState state;
};

TEST_F(Learn, OnePagePerCameraInIdentifierOrderWithItsChannelsAscending) {
    // Video files, files whose package names no camera, and repeats add nothing.
    select_job_with({video(kCamC), audio(kCamC, 2), audio(kCamC, 1), audio(kCamB, 3), audio(kCamC, 2),
                     audio("Clip1", 1), video(kCamB)});
    // The job holds audio tracks 2, 1 and 2 again for C003, and 3 for B001. The pages must come
    // out sorted and without the repeat.
    open_learn_dialog(state);
    ASSERT_TRUE(state.learn_dialog);
    // Stops the test here on a wrong count, as the lines below index both pages.
    ASSERT_EQ(dialog().cameras.size(), 2u);
    // The fields are the detected identifier, the key and the channels with their labels. With
    // nothing learned, the key starts as the identifier and the labels are blank.
    EXPECT_EQ(dialog().cameras[0], (LearnCamera{"B001", "B001", {{"A03", ""}}}));
    EXPECT_EQ(dialog().cameras[1], (LearnCamera{"C003", "C003", {{"A01", ""}, {"A02", ""}}}));
    EXPECT_EQ(dialog().index, 0u);
    EXPECT_FALSE(dialog().use_labels);
}

TEST_F(Learn, PagesStartFromWhatWasLearnedAndApplyingThemUnchangedKeepsIt) {
    // Labels are filed under the key, not the identifier: C003 leads to CamA, and CamA's entry
    // gives BOOM for A02. B001 has no key, so its labels are looked up under B001 itself.
    state.settings.audio_camera_keys = {{"C003", "CamA"}};
    state.settings.audio_labels = {{"CamA", {{"A02", "BOOM"}}}, {"B001", {{"A01", "Mix"}}}};
    state.settings.use_audio_labels = true;
    select_job_with({audio(kCamC, 1), audio(kCamC, 2), audio(kCamB, 1)});
    // Copies, because learn_apply writes to these same two settings.
    const AudioLabels labels = state.settings.audio_labels;
    const AudioCameraKeys keys = state.settings.audio_camera_keys;

    open_learn_dialog(state);
    ASSERT_TRUE(state.learn_dialog);
    // The page names the camera as the media do and shows the key it was given.
    EXPECT_EQ(dialog().cameras[1], (LearnCamera{"C003", "CamA", {{"A01", ""}, {"A02", "BOOM"}}}));
    EXPECT_EQ(dialog().cameras[0], (LearnCamera{"B001", "B001", {{"A01", "Mix"}}}));
    EXPECT_TRUE(dialog().use_labels);

    // The round trip must lose nothing and add nothing: B001's key equals its identifier and gets
    // no key entry, and the blank A01 of C003 gets no label entry.
    learn_apply(state);
    EXPECT_EQ(state.settings.audio_camera_keys, keys);
    EXPECT_EQ(state.settings.audio_labels, labels);
}

TEST_F(Learn, ApplyReplacesTheLearnedMapsByThePages) {
    // One row per way of typing the key and label, with the two maps expected after Apply.
    struct Case {
        const char* name;
        std::string key;    // typed for camera C003
        std::string label;  // typed for its channel A02
        AudioCameraKeys keys;
        AudioLabels labels;
    };
    const Case cases[] = {
        {"a key of its own", "CamA", "BOOM", {{"C003", "CamA"}}, {{"CamA", {{"A02", "BOOM"}}}}},
        {"key trimmed", "  CamA ", "BOOM", {{"C003", "CamA"}}, {{"CamA", {{"A02", "BOOM"}}}}},
        {"blank key", "   ", "BOOM", {}, {{"C003", {{"A02", "BOOM"}}}}},
        {"key equal to the identifier", "C003", "BOOM", {}, {{"C003", {{"A02", "BOOM"}}}}},
        {"label trimmed", "C003", " BOOM  ", {}, {{"C003", {{"A02", "BOOM"}}}}},
        {"blank label: no labels entry", "CamA", "  ", {{"C003", "CamA"}}, {}},
    };
    for (const Case& c : cases) {
        // Starts each case from fresh settings, so that a key or label from the previous row
        // cannot satisfy this one.
        state = AppState{};
        // Learned earlier for a camera this job does not hold: forgotten by Apply.
        state.settings.audio_camera_keys = {{"Y009", "CamY"}};
        state.settings.audio_labels = {{"CamY", {{"A01", "Old"}}}};
        select_job_with({audio(kCamC, 1), audio(kCamC, 2)});
        open_learn_dialog(state);
        // The job has one camera, so page 0 is current and receives the key.
        learn_camera_key(state, c.key);
        // The index is zero-based within the page, so 1 means A02. A01 stays blank and is
        // therefore missing from the expected labels.
        learn_channel_label(state, 1, c.label);
        learn_set_use_labels(state, true);
        learn_apply(state);
        EXPECT_FALSE(state.learn_dialog) << c.name;
        // A key that trims to nothing, or that equals the identifier, leaves no entry: "   " gives
        // an empty key map and the label goes under C003.
        EXPECT_EQ(state.settings.audio_camera_keys, c.keys) << c.name;
        EXPECT_EQ(state.settings.audio_labels, c.labels) << c.name;
        EXPECT_TRUE(state.settings.use_audio_labels) << c.name;
    }
}

// Both pages are written in page order under "Cam". B001 comes first with "First" for A01, then
// C003 puts "Second" in the same place, while the key map still holds both cameras.
TEST_F(Learn, TwoCamerasGivenTheSameKeyKeepTheLaterPagesLabels) {
    select_job_with({audio(kCamB, 1), audio(kCamC, 1)});
    open_learn_dialog(state);
    learn_camera_key(state, "Cam");
    learn_channel_label(state, 0, "First");
    learn_next_camera(state);
    learn_camera_key(state, "Cam");
    learn_channel_label(state, 0, "Second");
    learn_apply(state);
    EXPECT_EQ(state.settings.audio_camera_keys, (AudioCameraKeys{{"B001", "Cam"}, {"C003", "Cam"}}));
    EXPECT_EQ(state.settings.audio_labels, (AudioLabels{{"Cam", {{"A01", "Second"}}}}));
}

TEST_F(Learn, AppliedLabelsNameTheAudioFilesOfBothCameras) {
    // The video adds no page, so there are two pages with a single channel each. That channel is
    // A02, at index 0 of its page.
    select_job_with({video(kCamC), audio(kCamC, 2), audio(kCamB, 2)});
    open_learn_dialog(state);
    learn_channel_label(state, 0, "LAV");  // B001 A02
    learn_next_camera(state);
    learn_camera_key(state, "CamA");
    learn_channel_label(state, 0, "BOOM");  // C003 A02, stored under CamA
    learn_set_use_labels(state, true);
    learn_apply(state);

    auto engine = make_naming_engine(state.settings);
    ASSERT_TRUE(engine);
    // The engine goes from the file's camera C003 to its key CamA and from there to the label for
    // A02, which it puts before the track.
    EXPECT_EQ(engine->audio_track_identifier(audio(kCamC, 2)), "BOOM_A02");
    EXPECT_EQ(engine->audio_track_identifier(audio(kCamB, 2)), "LAV_A02");
    // A video track of a camera with learned labels keeps its plain identifier.
    EXPECT_EQ(engine->audio_track_identifier(video(kCamC)), "V01");
    // The plan the Analysis column shows uses them.
    PlanView view = compute_plan_view(*state.jobs[0].analysis, state.settings, {}, false);
    std::vector<std::string> names;
    // Collects the names from all groups, so the checks below do not depend on how the files were
    // grouped.
    for (const GroupView& g : view.groups) {
        for (const PlanItemView& item : g.items) names.push_back(item.new_name);
    }
    EXPECT_NE(std::ranges::find(names, "A001_C003_0314_102233_BOOM_A02.mxf"), names.end()) << testing::PrintToString(names);
    EXPECT_NE(std::ranges::find(names, "A001_B001_0314_102233_LAV_A02.mxf"), names.end()) << testing::PrintToString(names);
}

TEST_F(Learn, ApplySavesToTheCurrentProjectOrTheDefault) {
    // Without a current project the row is named "_default". The second round uses "Show" in the
    // same database, so reading back by that name shows that the save followed the project.
    for (std::optional<std::string> project : {std::optional<std::string>{}, std::optional<std::string>{"Show"}}) {
        state = AppState{};
        state.current_project = project;
        select_job_with({audio(kCamC, 1)});
        open_learn_dialog(state);
        learn_channel_label(state, 0, "Mix");
        learn_set_use_labels(state, true);
        learn_apply(state);
        auto row = stored(project.value_or("_default"));
        ASSERT_TRUE(row) << project.value_or("_default");
        EXPECT_EQ(row->audio_labels, (AudioLabels{{"C003", {{"A01", "Mix"}}}}));
        EXPECT_TRUE(row->use_audio_labels);
    }
}

TEST_F(Learn, CancelStoresNothingAndReopeningDropsUnappliedEdits) {
    select_job_with({audio(kCamC, 1)});
    open_learn_dialog(state);
    learn_channel_label(state, 0, "Mix");
    // Opening again rebuilds the pages from the settings, where "Mix" never arrived, so the label
    // is blank again.
    open_learn_dialog(state);
    EXPECT_EQ(dialog().cameras[0].channels[0].label, "");
    learn_channel_label(state, 0, "Mix");
    close_learn_dialog(state);
    EXPECT_FALSE(state.learn_dialog);
    EXPECT_TRUE(state.settings.audio_labels.empty());
    // Typing, reopening and closing must not write a row; saving belongs to Apply.
    EXPECT_FALSE(stored("_default"));
}

// Tries to reopen with a dialog already on screen. Without a selected, analysed job the call
// returns early and leaves that dialog alone, but an analysis that yields no camera closes it.
TEST_F(Learn, OpeningWithoutAnythingToLearnLeavesNoDialog) {
    struct Case {
        const char* name;
        std::function<void(Learn&)> setup;
        bool keeps_open_dialog;  // step 1 does nothing at all; the later checks close
    };
    const Case cases[] = {
        {"no selection", [](Learn& t) { t.state.selected.reset(); }, true},
        {"selection not analysed", [](Learn& t) { t.state.jobs[0].analysis.reset(); }, true},
        {"no camera in the audio", [](Learn& t) { t.state.jobs[0].analysis->files = {audio("Clip1", 1), video(kCamC)}; }, false},
    };
    for (const Case& c : cases) {
        state = AppState{};
        select_job_with({audio(kCamC, 1)});
        open_learn_dialog(state);
        ASSERT_TRUE(state.learn_dialog);
        // Marks the open dialog: a rebuilt one would have a blank label here, so "Kept" shows it
        // was not touched.
        learn_channel_label(state, 0, "Kept");
        // Has to run after the first opening, which needs the job intact.
        c.setup(*this);
        open_learn_dialog(state);
        EXPECT_EQ(state.learn_dialog.has_value(), c.keeps_open_dialog) << c.name;
        if (c.keeps_open_dialog) {
            EXPECT_EQ(dialog().cameras[0].channels[0].label, "Kept") << c.name;
        }
    }
}

TEST_F(Learn, PagingStaysWithinThePagesAndEditsGoToTheCurrentOne) {
    select_job_with({audio(kCamB, 1), audio(kCamC, 1), audio(kCamC, 2)});
    open_learn_dialog(state);
    // Page 0 is the lower end, and going back from it does not wrap round.
    learn_prev_camera(state);
    EXPECT_EQ(dialog().index, 0u);
    learn_next_camera(state);
    // The second step has no page left to go to, so the index stays at 1.
    learn_next_camera(state);
    EXPECT_EQ(dialog().index, 1u);
    learn_channel_label(state, 1, "BOOM");
    learn_channel_label(state, 2, "ignored");  // beyond the page's channels
    // The key keeps its blanks while it is being typed. They are trimmed when the pages are
    // applied.
    learn_camera_key(state, " typed as is ");
    EXPECT_EQ(dialog().cameras[1], (LearnCamera{"C003", " typed as is ", {{"A01", ""}, {"A02", "BOOM"}}}));
    EXPECT_EQ(dialog().cameras[0], (LearnCamera{"B001", "B001", {{"A01", ""}}}));
    learn_prev_camera(state);
    EXPECT_EQ(dialog().index, 0u);
}

TEST_F(Learn, OperationsDoNothingWhileClosed) {
    select_job_with({audio(kCamC, 1)});
    // Something must be stored beforehand, or an Apply that wrongly wrote empty maps would go
    // unnoticed.
    state.settings.audio_labels = {{"X", {{"A01", "Y"}}}};
    const AppState before = state;
    learn_camera_key(state, "K");
    learn_channel_label(state, 0, "L");
    learn_next_camera(state);
    learn_prev_camera(state);
    learn_set_use_labels(state, true);
    learn_apply(state);
    close_learn_dialog(state);
    EXPECT_EQ(state.settings, before.settings);
    EXPECT_FALSE(state.learn_dialog);
    EXPECT_FALSE(stored("_default"));
}

TEST_F(Learn, ViewShowsProgressPageAndTheButtonsForItsPosition) {
    select_job_with({audio(kCamB, 1), audio(kCamC, 1), audio(kCamC, 2)});
    // A label containing markup, to be checked on the second page, where it fills an input's
    // value.
    state.settings.audio_labels = {{"C003", {{"A02", "<b>BOOM</b>"}}}};
    open_learn_dialog(state);
    std::string html = ui::render_html(components::learn_dialog_view(state));
    // The first of two pages shows half the progress, 1 / 2 = 50%, a disabled back button, and a
    // next button where the last page has Apply.
    for (const char* text :
         {"<div class=\"modal modal-learn\">", "Learn audio channels",
          "Assign a label to each audio channel per camera/angle. Vesk remembers these for this project.",
          "data-vesk-style=\"width: 50%\"", "<span class=\"modal-learn-progress-label\">Camera 1 of 2</span>",
          "Camera identifier", "<span class=\"learn-hint\">Auto-detected: B001</span>",
          "<span class=\"learn-channel-id\">A01</span>", "placeholder=\"e.g. MixL\"",
          "data-on-input=\"learn_channel_label\" data-args=\"[0]\"", "Use learned labels in filenames",
          "disabled=\"\" data-on-click=\"learn_prev_camera\"", ">Next camera</button>", ">Cancel</button>"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
    }
    EXPECT_EQ(html.find(">Apply</button>"), std::string::npos);

    learn_next_camera(state);
    html = ui::render_html(components::learn_dialog_view(state));
    EXPECT_NE(html.find("data-vesk-style=\"width: 100%\""), std::string::npos);
    EXPECT_NE(html.find("Camera 2 of 2"), std::string::npos);
    EXPECT_NE(html.find("<button class=\"btn\" data-on-click=\"learn_prev_camera\""), std::string::npos) << html;
    // Matches the whole opening tag, so a disabled Apply button or one without its Enter key would
    // fail.
    EXPECT_NE(html.find("<button id=\"learn-apply\" class=\"btn primary\" data-on-click=\"learn_apply\" data-args=\"[]\" "
                        "data-dialog-key=\"Enter\">Apply</button>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("Next camera"), std::string::npos);
    // A stored label is text in an attribute, never markup.
    EXPECT_NE(html.find("value=\"&lt;b&gt;BOOM&lt;/b&gt;\""), std::string::npos) << html;
}

TEST_F(Learn, ProgressOfOnePageIsFull) {
    LearnDialog one{.cameras = {LearnCamera{"C003", "C003", {}}}, .index = 0, .use_labels = false};
    EXPECT_EQ(components::learn_progress_style(one), "width: 100%");
    LearnDialog three{.cameras = {{}, {}, {}}, .index = 0, .use_labels = false};
    // The first of three pages is a third of the way. The expected width is formatted from the
    // same double arithmetic, since "{}" prints enough digits to show a rounding difference.
    EXPECT_EQ(components::learn_progress_style(three), fmt::format("width: {}%", 1.0 / 3.0 * 100.0));
}

TEST_F(Learn, TheModalLayerDrawsItAboveTheProjectDialogWhichWaits) {
    select_job_with({audio(kCamC, 1)});
    open_learn_dialog(state);
    // Opened second on purpose: the learn dialog is drawn although the project dialog was set
    // later.
    state.project_dialog = ProjectDialog{};
    std::string html = ui::render_html(components::modal_layer(state));
    EXPECT_NE(html.find("Learn audio channels"), std::string::npos);
    EXPECT_EQ(html.find("Each project remembers"), std::string::npos);
}

TEST_F(Learn, ActionsReachTheOperations) {
    select_job_with({audio(kCamC, 1), audio(kCamC, 2)});
    // The state is moved into the dispatcher, so from here on it must be read through the cell and
    // not through the fixture.
    test::ActionDispatch actions(std::move(state));
    StateCell& cell = actions.cell;
    actions.send(R"({"event":"click","action":"open_learn","args":[]})");
    ASSERT_TRUE(cell.read().learn_dialog);
    actions.send(R"({"event":"input","action":"learn_camera_key","args":[],"value":"CamA"})");
    // The argument is the channel index and the value is the typed text.
    actions.send(R"({"event":"input","action":"learn_channel_label","args":[1],"value":" BOOM "})");
    actions.send(R"({"event":"change","action":"learn_set_use_labels","args":[],"value":"on","checked":true})");
    // The label's blanks are gone before Apply, unlike those of a key.
    EXPECT_EQ(cell.read().learn_dialog->cameras[0], (LearnCamera{"C003", "CamA", {{"A01", ""}, {"A02", "BOOM"}}}));
    actions.send(R"({"event":"click","action":"learn_apply","args":[]})");
    EXPECT_FALSE(cell.read().learn_dialog);
    EXPECT_EQ(cell.read().settings.audio_labels, (AudioLabels{{"CamA", {{"A02", "BOOM"}}}}));
    EXPECT_TRUE(cell.read().settings.use_audio_labels);
    // These three are checked for being registered, not sent.
    for (const char* name : {"learn_next_camera", "learn_prev_camera", "close_learn_dialog"}) {
        EXPECT_TRUE(actions.contains(name)) << name;
    }
}

}  // namespace
}  // namespace vesk
