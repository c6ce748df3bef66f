// The incomplete-packages dialog: opened and queued by finished analyses, stepped job by job by
// OK (passing over removed jobs and jobs whose gaps are gone), its view, its place in the modal
// layer and its action.
#include <gtest/gtest.h>

#include "gui/app/actions.h"
#include "gui/app/essence_dialog.h"
#include "gui/app/reducer.h"
#include "gui/components/essence_dialog.h"
#include "gui/components/modal_layer.h"
#include "gui/ui/render.h"

namespace vesk {
namespace {

// Builds one file as an analysis would report it, without touching a disk. own_id is the essence
// the file itself carries and references are the ones it points to; the tests create a gap by
// referencing an id that no file of the analysis carries.
MxfFile media_file(std::string package, TrackType type, std::string own_id, std::vector<std::string> references) {
    MxfFile f;
    // Built before package is moved from two lines down; after that move its text can no longer be
    // relied on.
    f.path = "/m/CARD/" + package + (type == TrackType::Video ? "_V01.mxf" : "_A01.mxf");
    f.file_name = f.path.filename().string();
    f.metadata.package_name = std::move(package);
    f.metadata.file_package_id = std::move(own_id);
    f.metadata.referenced_package_ids.assign(references.begin(), references.end());
    f.track = TrackInfo{type, 1, std::nullopt};
    return f;
}

// A clip whose video references `expected` essence files of which only `present` were dropped.
Analysis incomplete(const std::string& package, int expected = 3, int present = 1) {
    std::vector<std::string> refs;
    for (int i = 0; i < expected; ++i) refs.push_back(package + "-" + std::to_string(i));
    Analysis a;
    // The video carries refs[0] itself, so present counts it along with the audio files, which
    // start at refs[1]. With expected 3 and present 2 there is a video carrying P1-0 and one audio
    // file carrying P1-1, which leaves P1-2 missing.
    a.files.push_back(media_file(package, TrackType::Video, refs[0], refs));
    for (int i = 1; i < present; ++i) a.files.push_back(media_file(package, TrackType::Audio, refs[i], {refs[i]}));
    return a;
}

// The video's only reference is its own id, so the package has no gap and its analysis must not
// open or join the queue.
Analysis complete(const std::string& package) { return Analysis{{media_file(package, TrackType::Video, "own", {"own"})}, {}}; }

// Ids are taken from the state's own counter, which also moves it past them. The tests count on
// them running from 0 to count - 1, in the same order as the jobs.
AppState state_with_jobs(int count) {
    AppState s = initial_state();
    for (int i = 0; i < count; ++i) {
        Job job;
        job.folders = {"/m/CARD" + std::to_string(i)};
        job.id = s.next_job_id++;
        s.jobs.push_back(std::move(job));
    }
    return s;
}

// Goes through the reducer, so opening and queueing the dialog is the work of apply_event and
// never of the test.
void finish(AppState& s, JobId job, Analysis analysis) { apply_event(s, AppEvent::AnalysisDone{job, std::move(analysis)}); }

// Renders the dialog's own view only. Whether the dialog is drawn at all is decided in the modal
// layer, which has a test of its own below.
std::string view_of(const AppState& s) { return ui::render_html(components::essence_dialog_view(s)); }

// The text that follows the count. The tests put the number in front of it, or search for it alone
// to show that no count of any size is present.
const std::string kNote = "more job(s) with incomplete packages after this one.";

// The first analysis with gaps to finish takes the dialog and later ones queue in the order they
// finish, not in job order: 1, 3, 0 gives job 1 shown and {3, 0} waiting.
TEST(EssenceDialog, AnalysesWithGapsOpenItForTheFirstAndQueueTheRestOnce) {
    AppState s = state_with_jobs(4);
    finish(s, 2, complete("P2"));
    EXPECT_FALSE(s.essence_dialog);
    finish(s, 1, incomplete("P1"));
    finish(s, 3, incomplete("P3"));
    finish(s, 0, incomplete("P0"));
    ASSERT_TRUE(s.essence_dialog);
    EXPECT_EQ(*s.essence_dialog, (EssenceDialog{.job = 1, .pending_jobs = {3, 0}}));
    // A new analysis of the job shown, or of one queued (after a rollback), is not queued again.
    finish(s, 1, incomplete("P1"));
    finish(s, 3, incomplete("P3"));
    // A failed analysis keeps its earlier gaps but adds nothing.
    apply_event(s, AppEvent::AnalysisDone{3, std::unexpected(std::string("gone"))});
    // Job 2 is neither shown nor queued, so its complete analysis must leave both the dialog and
    // the queue as they are.
    finish(s, 2, complete("P2"));
    EXPECT_EQ(*s.essence_dialog, (EssenceDialog{.job = 1, .pending_jobs = {3, 0}}));
}

TEST(EssenceDialog, OkStepsThroughTheQueueWithTheNoteCounting) {
    AppState s = state_with_jobs(3);
    finish(s, 0, incomplete("P0", 3, 1));
    finish(s, 1, incomplete("P1", 3, 2));
    finish(s, 2, incomplete("P2", 2, 1));
    struct Step {
        JobId job;
        const char* detail;
        std::optional<std::string> note;
    };
    // The missing number is expected less present: 3 - 1, 3 - 2 and 2 - 1. The note counts the
    // jobs still waiting, 2 and then 1, and is left out for the last job instead of reading 0.
    const Step steps[] = {
        {0, "P0-UnknownRes</div><div class=\"essence-gap-detail\">UnknownRes — 2 of 3 essences missing", "2 " + kNote},
        {1, "P1-UnknownRes</div><div class=\"essence-gap-detail\">UnknownRes — 1 of 3 essences missing", "1 " + kNote},
        {2, "P2-UnknownRes</div><div class=\"essence-gap-detail\">UnknownRes — 1 of 2 essences missing", std::nullopt},
    };
    for (const Step& step : steps) {
        // Fatal on purpose, since the next line dereferences the dialog.
        ASSERT_TRUE(s.essence_dialog) << step.job;
        EXPECT_EQ(s.essence_dialog->job, step.job);
        std::string html = view_of(s);
        EXPECT_NE(html.find(step.detail), std::string::npos) << html;
        if (step.note) {
            EXPECT_NE(html.find("<div class=\"modal-note\">" + *step.note + "</div>"), std::string::npos) << html;
        } else {
            EXPECT_EQ(html.find(kNote), std::string::npos) << html;
        }
        essence_dialog_ok(s);
    }
    EXPECT_FALSE(s.essence_dialog);
    essence_dialog_ok(s);  // closed: nothing happens
    EXPECT_FALSE(s.essence_dialog);
}

// OK shows the first queued job that still exists and still has gaps, and takes only that id out
// of the queue. With 1 removed and 2 complete, {1, 2, 3, 4} shows 3 and leaves {1, 2, 4}; the next
// OK shows 4 and leaves {1, 2}.
TEST(EssenceDialog, OkPassesOverRemovedJobsAndJobsWithoutGapsButKeepsThemQueued) {
    AppState s = state_with_jobs(5);
    for (JobId id = 0; id < 5; ++id) finish(s, id, incomplete("P" + std::to_string(id)));
    ASSERT_EQ(*s.essence_dialog, (EssenceDialog{.job = 0, .pending_jobs = {1, 2, 3, 4}}));
    // Erased straight from the list, so the dialog's queue still holds id 1 when its turn comes.
    std::erase_if(s.jobs, [](const Job& j) { return j.id == 1; });  // removed before its turn
    finish(s, 2, complete("P2"));                                    // its gaps are gone
    essence_dialog_ok(s);
    EXPECT_EQ(*s.essence_dialog, (EssenceDialog{.job = 3, .pending_jobs = {1, 2, 4}}));
    essence_dialog_ok(s);
    EXPECT_EQ(*s.essence_dialog, (EssenceDialog{.job = 4, .pending_jobs = {1, 2}}));
    // The note counts what is queued, passed-over ids included.
    EXPECT_NE(view_of(s).find("2 " + kNote), std::string::npos);
    // Neither 1 nor 2 can be shown, so the dialog closes although ids were still queued.
    essence_dialog_ok(s);
    EXPECT_FALSE(s.essence_dialog);
}

TEST(EssenceDialog, AJobRemovedWhileShownShowsNoRowsAndOkMovesOn) {
    AppState s = state_with_jobs(2);
    finish(s, 0, incomplete("P0"));
    finish(s, 1, incomplete("P1"));
    // Job 0 disappears while the dialog still names it, so the view has to cope with an id that
    // finds no job.
    s.jobs.erase(s.jobs.begin());
    std::string html = view_of(s);
    // The closing quote ties the search to the row's own class; without it the classes of the name
    // and detail lines would match too.
    EXPECT_EQ(html.find("essence-gap\""), std::string::npos) << html;
    EXPECT_NE(html.find("<button class=\"btn primary\" data-on-click=\"essence_dialog_ok\" data-args=\"[]\" "
                        "data-dialog-key=\"Enter Escape\">OK</button>"),
              std::string::npos);
    // Moving on depends on the queue alone, not on the shown job still being there.
    essence_dialog_ok(s);
    EXPECT_EQ(*s.essence_dialog, (EssenceDialog{.job = 1, .pending_jobs = {}}));
}

TEST(EssenceDialog, ViewTextsAndEscapedPackageNames) {
    AppState s = state_with_jobs(1);
    // The package name holds markup, which must come out as text. The renderer escapes apostrophes
    // as well, hence the &#39; in the expected sentence.
    finish(s, 0, incomplete("<img src=x>"));
    std::string html = view_of(s);
    for (const char* text :
         {"<h3 class=\"modal-title\">Incomplete packages</h3>",
          "These packages reference essence files that aren&#39;t in the dropped folders. Renaming an incomplete "
          "package leaves it offline in Avid — check for missing files before processing.",
          "<div class=\"essence-gap\"><div class=\"essence-gap-name\">&lt;img src=x&gt;-UnknownRes</div>"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
    }
    // The raw tag may not appear anywhere in the output, which the escaped match above would not
    // prove by itself.
    EXPECT_EQ(html.find("<img src=x>"), std::string::npos);
}

// The essence dialog stays set in the state all the while; the modal layer only leaves it undrawn
// while another dialog goes first, and draws it again once those are closed.
TEST(EssenceDialog, WaitsForTheProjectAndLearnDialogs) {
    AppState s = state_with_jobs(1);
    finish(s, 0, incomplete("P0"));
    // Captures s by reference, so each call renders the state as it is at that moment.
    auto drawn = [&] { return ui::render_html(components::modal_layer(s)).find("Incomplete packages") != std::string::npos; };
    EXPECT_TRUE(drawn());
    s.project_dialog = ProjectDialog{};
    EXPECT_FALSE(drawn());
    s.project_dialog.reset();
    s.learn_dialog = LearnDialog{.cameras = {LearnCamera{}}, .index = 0, .use_labels = false};
    EXPECT_FALSE(drawn());
    s.learn_dialog.reset();
    // The setup and variables-help dialogs do not hold it back.
    s.variables_help = "";
    EXPECT_TRUE(drawn());
}

// The project prompt is put off, not lost: prompt_project stays set while the essence dialog is
// up, and an analysis that finishes after OK turns it into the project dialog and clears the flag.
TEST(EssenceDialog, ItHoldsTheProjectPromptBack) {
    AppState s = state_with_jobs(2);
    s.prompt_project = true;
    finish(s, 0, incomplete("P0"));
    EXPECT_FALSE(s.project_dialog);
    EXPECT_TRUE(s.prompt_project);
    essence_dialog_ok(s);
    finish(s, 1, complete("P1"));
    EXPECT_TRUE(s.project_dialog);
    EXPECT_FALSE(s.prompt_project);
}

// Covers the whole way from the page: the message text is parsed, the action is looked up by name,
// and its handler changes the state inside the cell. The name must match the data-on-click value
// that the button renders.
TEST(EssenceDialog, OkAction) {
    AppState s = state_with_jobs(2);
    finish(s, 0, incomplete("P0"));
    finish(s, 1, incomplete("P1"));
    StateCell cell(std::move(s));
    EventReceiver rx([] {});
    // The folder chooser is left empty because this action does not call it.
    AppContext ctx{.cell = cell, .sender = rx.sender(), .choose_folders = {}};
    AppActions actions = app_actions();
    auto m = ui::parse_message(R"({"event":"click","action":"essence_dialog_ok","args":[]})");
    ASSERT_TRUE(m);
    EXPECT_TRUE(actions.dispatch(ctx, *m));
    EXPECT_EQ(cell.read().essence_dialog->job, 1u);
}

}  // namespace
}  // namespace vesk
