// The rollback dialog: rename points from the folders' journals, the queue of jobs waiting for
// it, Continue and Roll Back, and the Processed column's Rollback button.
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/project_database/memory_store.h"
#include "core/rollback/execute_plan.h"
#include "core/rollback/history_file.h"
#include "gui/app/jobs.h"
#include "gui/app/reducer.h"
#include "gui/app/rollback_run.h"
#include "gui/components/rollback_dialog.h"
#include "gui/state/local_time.h"
#include "gui/ui/render.h"
#include "tests/gui/database_steps.h"
#include "tests/gui/held_window_work.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Renames "name.mxf" -> "name" + suffix + ".mxf" for every file, journalled like a processing run.
void rename_run(const fs::path& folder, const std::vector<std::string>& names, const std::string& suffix) {
    std::vector<PlanItem> plan;
    for (const auto& name : names) {
        MxfFile file;
        file.path = folder / name;
        plan.push_back(PlanItem{std::move(file), folder / (fs::path(name).stem().string() + suffix + ".mxf")});
    }
    auto report = execute_plan(plan, Operation::Move, folder, {});
    ASSERT_TRUE(report) << report.error().display();
    ASSERT_TRUE(report->failed.empty());
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".vesk") out.push_back(e.path().filename().string());
    }
    std::ranges::sort(out);
    return out;
}

class RollbackDialogs : public ::testing::Test, protected test::HeldWindowWork {
protected:
    void SetUp() override { ::setenv("VESK_MEMORY_DB", (dir / "vesk.db").c_str(), 1); }

    // A folder with two files renamed by `runs` runs (".1", then ".2", …).
    fs::path renamed_folder(const std::string& name, int runs) {
        fs::path folder = dir / name;
        fs::create_directories(folder);
        std::vector<std::string> names = {"a.mxf", "b.mxf"};
        for (const auto& n : names) test::write_file(folder / n, n);
        for (int i = 1; i <= runs; ++i) {
            rename_run(folder, names, "." + std::to_string(i));
            for (auto& n : names) n = fs::path(n).stem().string() + "." + std::to_string(i) + ".mxf";
        }
        return folder;
    }


    TempDir dir;
};

// The journals are read on the threads the window starts; here a thread is held back (queued)
// until the test lets it run, as a read from a stalled network volume would be.
class HeldJournalReads : public RollbackDialogs {
protected:
    // Adds the job without running anything: returns the index of its queued read.
    std::size_t add_held(const fs::path& folder) {
        add_job(cell, {folder});
        start_asked_runs();
        return queued.size() - 1;
    }

    // Lets one held read run and applies what it sent, then queues the runs asked for.
    void run_read(std::size_t index) {
        auto read = std::move(queued.at(index));
        queued.at(index) = [] {};
        read();
        auto events = rx.take_all();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<AppEvent::RollbackViewsRead>(events[0].value));
        cell.write([&](AppState& s) { apply_event(s, std::move(events[0])); });
        start_job_runs(cell, rx.sender(), queue_work);
    }
};

TEST_F(HeldJournalReads, TheJobIsAddedAtOnceAndItsDialogArrivesAsAMessageInTheOrderJobsWereAdded) {
    fs::path first_folder = renamed_folder("one", 2);
    std::size_t first_read = add_held(first_folder);
    JobId first = cell.read().jobs.back().id;
    EXPECT_EQ(job(first).state, JobState(JobState::Analyzing{0, 0}));
    EXPECT_EQ(cell.read().selected, first);
    EXPECT_FALSE(cell.read().rollback_dialog);
    EXPECT_TRUE(rx.take_all().empty()) << "nothing is read before the thread runs";
    // A run recorded after the job was added is seen: the journal is read by the thread.
    rename_run(first_folder, {"a.1.2.mxf", "b.1.2.mxf"}, ".3");

    // A second job with history answers first, and waits for the first job's answer.
    std::size_t second_read = add_held(renamed_folder("two", 1));
    JobId second = cell.read().jobs.back().id;
    run_read(second_read);
    EXPECT_FALSE(cell.read().rollback_dialog);
    EXPECT_EQ(job(second).state, JobState(JobState::Analyzing{0, 0}));

    run_read(first_read);
    ASSERT_TRUE(cell.read().rollback_dialog);
    EXPECT_EQ(cell.read().rollback_dialog->job, first);
    EXPECT_EQ(cell.read().rollback_dialog->pending_jobs, std::vector<JobId>{second});
    EXPECT_EQ(cell.read().rollback_dialog->folders, rollback_folder_views({first_folder}));
    EXPECT_EQ(cell.read().rollback_dialog->folders.at(0).points.size(), 3u);
    EXPECT_EQ(job(first).state, JobState(JobState::RollbackFound{}));
    EXPECT_EQ(job(second).state, JobState(JobState::RollbackFound{}));
    EXPECT_EQ(queued.size(), 2u) << "no analysis for jobs with history";
}

TEST_F(HeldJournalReads, ARemovedJobHoldsNobodyUpAndItsLateAnswerChangesNothing) {
    std::size_t removed_read = add_held(renamed_folder("one", 1));
    JobId removed = cell.read().jobs.back().id;
    std::size_t kept_read = add_held(renamed_folder("two", 1));
    JobId kept = cell.read().jobs.back().id;
    run_read(kept_read);
    EXPECT_FALSE(cell.read().rollback_dialog);
    remove_job(cell, removed);
    ASSERT_TRUE(cell.read().rollback_dialog);
    EXPECT_EQ(cell.read().rollback_dialog->job, kept);

    std::optional<RollbackDialog> dialog = cell.read().rollback_dialog;
    run_read(removed_read);
    EXPECT_EQ(cell.read().rollback_dialog, dialog);
    EXPECT_EQ(cell.read().jobs.size(), 1u);
    EXPECT_EQ(job(kept).state, JobState(JobState::RollbackFound{}));
    EXPECT_TRUE(cell.read().history_checks.empty());
    EXPECT_TRUE(cell.read().job_runs.empty());
    EXPECT_EQ(queued.size(), 2u) << "nothing started for the removed job";
}

TEST_F(HeldJournalReads, ANewJobWithoutHistoryIsAnalysedOnceItsAnswerComes) {
    fs::path folder = dir / "plain";
    fs::create_directories(folder);
    std::size_t read = add_held(folder);
    EXPECT_FALSE(cell.read().prompt_project);
    EXPECT_EQ(queued.size(), 1u);
    run_read(read);
    EXPECT_TRUE(cell.read().prompt_project) << "the default project prompts after its analysis";
    EXPECT_EQ(queued.size(), 2u) << "its analysis";
    EXPECT_FALSE(cell.read().rollback_dialog);
    run_work_and_apply();
    EXPECT_EQ(job(0).state, JobState(JobState::Ready{}));
}

TEST_F(RollbackDialogs, ThreeRunsGiveThreePointsNewestFirstOldestPreselected) {
    fs::path folder = renamed_folder("card", 3);
    add(folder);
    const AppState& s = cell.read();
    EXPECT_TRUE(queued.empty()) << "no analysis before the dialog is answered";
    EXPECT_EQ(job(0).state, JobState(JobState::RollbackFound{}));
    EXPECT_EQ(job(0).state.chip().label, "Rollback file found");
    EXPECT_FALSE(s.prompt_project) << "folders with history do not arm the project prompt";
    ASSERT_TRUE(s.rollback_dialog);
    ASSERT_EQ(s.rollback_dialog->folders.size(), 1u);
    const RollbackFolderView& view = s.rollback_dialog->folders[0];
    EXPECT_EQ(view.selected_point, 0u);
    ASSERT_EQ(view.points.size(), 3u);
    EXPECT_EQ(view.points[0].sample_original, "a.mxf");
    // "Currently" is the name on disk: the file renamed by the two later runs too.
    EXPECT_EQ(view.points[0].sample_current, "a.1.2.3.mxf");
    EXPECT_EQ(view.points[2].sample_original, "a.1.2.mxf");
    EXPECT_EQ(view.points[1].file_count, 2u);
    EXPECT_EQ(view.points[1].undoable_count, 2u);

    // Recorded for the project in use, so that its History finds them.
    test::settle(cell);
    auto folders = MemoryStore::open()->list_folders("_default");
    ASSERT_TRUE(folders);
    EXPECT_EQ(*folders, std::vector<fs::path>{folder});

    std::string html = ui::render_html(components::rollback_dialog_view(s));
    // Times in the local zone, as the window shows them everywhere.
    std::string p0 = "Before " + local_time_text(view.points[0].created_utc) + " — original names";
    auto newest = html.find("Before " + local_time_text(view.points[2].created_utc));
    auto oldest = html.find(p0);
    ASSERT_NE(oldest, std::string::npos);
    EXPECT_LT(newest, oldest);
    EXPECT_NE(html.find("<div class=\"slash-option selected\" data-on-click=\"rollback_dialog_select\" data-args=\"[0,0]\" "
                        "role=\"radio\" tabindex=\"0\" aria-checked=\"true\" data-autofocus=\"\">"),
              std::string::npos);
    // A point is chosen: Roll Back is the highlighted button, the one Enter presses.
    EXPECT_NE(html.find("<button class=\"btn primary\" data-on-click=\"rollback_dialog_rollback\" data-args=\"[]\" "
                        "data-dialog-key=\"Enter\">Roll Back</button>"),
              std::string::npos);
    AppState keeping = s;
    keeping.rollback_dialog->folders[0].selected_point.reset();
    html = ui::render_html(components::rollback_dialog_view(keeping));
    // "Don't roll back": Continue is, and Roll Back is a plain button.
    EXPECT_NE(html.find("<button class=\"btn primary\" data-on-click=\"rollback_dialog_continue\" data-args=\"[]\" "
                        "data-dialog-key=\"Enter Escape\">Continue</button><button class=\"btn option\" "
                        "data-on-click=\"rollback_dialog_rollback\" data-args=\"[]\">Roll Back</button>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("2 files (move, 2 undoable) · restores e.g. a.mxf (currently a.1.2.3.mxf)"), std::string::npos);
    EXPECT_NE(html.find(ui::escape_html("Don't roll back")), std::string::npos);
    EXPECT_EQ(html.find("more job(s)"), std::string::npos);
}

TEST_F(RollbackDialogs, SecondFolderWaitsAndGetsTheDialogAfterTheFirst) {
    add(renamed_folder("one", 1));
    add(renamed_folder("two", 1));
    const AppState& s = cell.read();
    ASSERT_TRUE(s.rollback_dialog);
    EXPECT_EQ(s.rollback_dialog->job, 0u);
    EXPECT_EQ(s.rollback_dialog->pending_jobs, std::vector<JobId>{1});
    EXPECT_NE(ui::render_html(components::rollback_dialog_view(s))
                  .find("1 more job(s) with rename history after this one — each gets the same choice."),
              std::string::npos);

    rollback_dialog_continue(cell);
    start_job_runs(cell, rx.sender(), queue_work);  // as the event handler does after it
    EXPECT_EQ(job(0).state, JobState(JobState::Analyzing{0, 0}));
    // Job 0's analysis, and the second reading of job 1's rollback file now that its turn came:
    // the dialog is there at once and says it is reading, with nothing to pick yet.
    ASSERT_EQ(queued.size(), 2u);
    ASSERT_TRUE(cell.read().rollback_dialog);
    EXPECT_EQ(cell.read().rollback_dialog->job, 1u);
    EXPECT_TRUE(cell.read().rollback_dialog->loading);
    EXPECT_TRUE(cell.read().rollback_dialog->pending_jobs.empty());
    EXPECT_EQ(job(1).state, JobState(JobState::RollbackFound{}));
    std::string html = ui::render_html(components::rollback_dialog_view(cell.read()));
    EXPECT_NE(html.find("Reading the rename history…"), std::string::npos) << html;
    EXPECT_NE(html.find("<button class=\"btn primary\" disabled=\"\" data-on-click=\"rollback_dialog_rollback\""),
              std::string::npos)
        << html;
    rollback_dialog_rollback(cell, rx.sender(), queue_work);
    start_job_runs(cell, rx.sender(), queue_work);  // nothing to pick: nothing happens
    EXPECT_EQ(queued.size(), 2u);
    EXPECT_TRUE(cell.read().rollback_dialog);

    auto read = std::move(queued.back());
    queued.pop_back();
    read();
    apply_events();
    ASSERT_TRUE(cell.read().rollback_dialog);
    EXPECT_FALSE(cell.read().rollback_dialog->loading);
    ASSERT_EQ(cell.read().rollback_dialog->folders.size(), 1u);
    EXPECT_EQ(cell.read().rollback_dialog->folders[0].points.size(), 1u);
    EXPECT_EQ(queued.size(), 1u) << "no analysis for the job whose dialog is open";
}

TEST_F(RollbackDialogs, QueuedJobThatLostItsHistoryOrWasRemovedIsNotLeftWaiting) {
    add(renamed_folder("one", 1));
    fs::path two = renamed_folder("two", 1);
    add(two);
    add(renamed_folder("three", 1));
    add(renamed_folder("four", 1));
    fs::remove(two / "rollback.vesk");     // job 1: history gone meanwhile
    remove_job(cell, 2);                  // job 2: removed meanwhile
    rollback_dialog_continue(cell);
    start_job_runs(cell, rx.sender(), queue_work);  // as the event handler does after it
    run_work_and_apply();
    // Job 0 (continued) and job 1 (nothing left to choose) were analysed; job 3 gets the dialog.
    EXPECT_EQ(job(0).state, JobState(JobState::Ready{}));
    EXPECT_EQ(job(1).state, JobState(JobState::Ready{}));
    EXPECT_EQ(job(3).state, JobState(JobState::RollbackFound{}));
    ASSERT_TRUE(cell.read().rollback_dialog);
    EXPECT_EQ(cell.read().rollback_dialog->job, 3u);
    EXPECT_FALSE(cell.read().rollback_dialog->loading);
    EXPECT_EQ(cell.read().rollback_dialog->folders.size(), 1u);
}

TEST_F(RollbackDialogs, RollingBackToAPointRestoresTheNamesThenAnalyses) {
    fs::path folder = renamed_folder("card", 2);
    add(folder);
    rollback_dialog_select(cell, 0, 1);  // before the second run
    EXPECT_EQ(cell.read().rollback_dialog->folders[0].selected_point, 1u);
    rollback_dialog_select(cell, 0, 7);  // no such point: ignored
    EXPECT_EQ(cell.read().rollback_dialog->folders[0].selected_point, 1u);
    rollback_dialog_rollback(cell, rx.sender(), queue_work);
    start_job_runs(cell, rx.sender(), queue_work);
    EXPECT_FALSE(cell.read().rollback_dialog);
    // The job's card shows the rollback from the moment it is asked for until it has ended.
    EXPECT_EQ(job(0).undo_progress, UndoProgressView{});
    run_work_and_apply();
    EXPECT_FALSE(job(0).undo_progress);
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"a.1.mxf", "b.1.mxf"}));
    EXPECT_EQ(job(0).message, "Rollback complete: 2 restored, 0 failed");
    // RolledBack, then the analysis of the restored names ends it Ready.
    EXPECT_EQ(job(0).state, JobState(JobState::Ready{}));
    EXPECT_TRUE(job(0).analysis);
}

TEST_F(RollbackDialogs, DontRollBackEverywhereKeepsTheNames) {
    fs::path folder = renamed_folder("card", 1);
    add(folder);
    rollback_dialog_select(cell, 0, std::nullopt);
    rollback_dialog_rollback(cell, rx.sender(), queue_work);
    start_job_runs(cell, rx.sender(), queue_work);
    // Between the rollback and its analysis, the job shows the outcome as rolled back.
    ASSERT_EQ(queued.size(), 1u);
    queued[0]();
    queued.clear();
    auto events = rx.take_all();
    ASSERT_FALSE(events.empty());
    cell.write([&](AppState& s) { apply_event(s, std::move(events.front())); });
    EXPECT_EQ(job(0).state, JobState(JobState::RolledBack{}));
    EXPECT_EQ(job(0).message, "No rollback — keeping current names");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"a.1.mxf", "b.1.mxf"}));
}

TEST_F(RollbackDialogs, UnreadableJournalIsNotOfferedAndAFailedUndoIsCounted) {
    fs::path bad = dir / "bad";
    fs::create_directories(bad);
    test::write_file(bad / "rollback.vesk", "[");
    add(bad);
    EXPECT_FALSE(cell.read().rollback_dialog);
    EXPECT_EQ(job(0).state, JobState(JobState::Analyzing{0, 0}));

    // A journal that breaks after the dialog opened: the error names the folder.
    fs::path folder = renamed_folder("card", 1);
    add(folder);
    test::write_file(folder / "rollback.vesk", "{");
    rollback_dialog_rollback(cell, rx.sender(), queue_work);
    start_job_runs(cell, rx.sender(), queue_work);
    run_work_and_apply();
    const std::string& message = *job(1).message;
    EXPECT_TRUE(message.starts_with("Rollback failed: " + folder.string() + ": ")) << message;
}

TEST_F(RollbackDialogs, RollbackButtonUndoesEveryRunOfTheFileAndDropsTheHistory) {
    fs::path folder = renamed_folder("card", 2);
    cell.write([&](AppState& s) {
        Job job;
        job.id = 5;
        job.folders = {folder};
        job.state = JobState::Done{};
        s.jobs.push_back(job);
        s.current_project = "Show";
        s.project_history = ProjectHistory{"Show", {}};
    });
    start_rollback(rx.sender(), 5, folder / "rollback.vesk", queue_work);
    run_work_and_apply();
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"a.mxf", "b.mxf"}));
    EXPECT_EQ(job(5).state, JobState(JobState::RolledBack{}));
    EXPECT_EQ(job(5).message, "Rollback complete: 2 restored, 0 failed");  // two files, each renamed by both runs
    EXPECT_FALSE(cell.read().project_history);

    // A second press finds nothing left to undo; a missing journal fails and keeps the state.
    cell.write([](AppState& s) { s.find_job(5)->state = JobState::Done{}; });
    start_rollback(rx.sender(), 5, dir / "nowhere" / "rollback.vesk", queue_work);
    run_work_and_apply();
    EXPECT_EQ(job(5).state, JobState(JobState::Done{}));
    EXPECT_TRUE(job(5).message->starts_with("Rollback failed: ")) << *job(5).message;
}

TEST_F(RollbackDialogs, RollbackDoneKeepsAnotherProjectsHistory) {
    AppState s = initial_state();
    s.current_project = "Show";
    s.project_history = ProjectHistory{"Other", {}};
    apply_event(s, AppEvent::RollbackDone{99, false, "x"});  // no such job: only the history rule
    EXPECT_TRUE(s.project_history);
    s.current_project.reset();
    s.project_history = ProjectHistory{"_default", {}};
    apply_event(s, AppEvent::RollbackDone{99, false, "x"});
    EXPECT_FALSE(s.project_history);
}

}  // namespace
}  // namespace vesk
