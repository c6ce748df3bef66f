// Before a rollback the window asks, listing what will be undone; after it, every card tells the
// truth: a job whose run a rollback undid (its own or another job's) shows so and offers no
// Rollback, and a rollback that restored nothing says so.
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/rollback/execute_plan.h"
#include "core/rollback/history_file.h"
#include "core/rollback/undo.h"
#include "gui/app/jobs.h"
#include "gui/state/local_time.h"
#include "gui/app/reducer.h"
#include "gui/app/rollback_confirmation.h"
#include "gui/app/rollback_preview.h"
#include "gui/app/rollback_run.h"
#include "gui/components/modal_layer.h"
#include "gui/components/processed.h"
#include "gui/components/rollback_confirm_dialog.h"
#include "gui/components/rollback_dialog.h"
#include "gui/ui/render.h"
#include "tests/gui/held_window_work.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

class RollbackTruth : public ::testing::Test, protected test::HeldWindowWork {
protected:
    void SetUp() override { ::setenv("VESK_MEMORY_DB", (dir / "vesk.db").c_str(), 1); }

    // A card folder with camera files of the given names.
    fs::path card(const std::string& name, const std::vector<std::string>& files) {
        fs::path folder = dir / name;
        fs::create_directories(folder);
        for (const auto& f : files) test::write_file(folder / f, name + "/" + f);
        return folder;
    }

    // A processed job: its files copied or moved under "NEW_" names into `into`, Done with the report.
    JobId processed_job(const fs::path& folder, const fs::path& into, Operation operation) {
        std::vector<PlanItem> plan;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() != ".mxf") continue;
            MxfFile file;
            file.path = e.path();
            plan.push_back(PlanItem{std::move(file), into / ("NEW_" + e.path().filename().string())});
        }
        std::ranges::sort(plan, {}, [](const PlanItem& i) { return i.file->path; });
        auto report = execute_plan(plan, operation, into, {});
        EXPECT_TRUE(report) << report.error().display();
        return cell.write([&](AppState& s) {
            Job job;
            job.id = s.next_job_id++;
            job.folders = {folder};
            job.state = JobState::Done{};
            job.report = *report;
            s.jobs.push_back(job);
            return job.id;
        });
    }

    std::string card_html(JobId id) const {
        return ui::render_html(components::processed_card(components::processed_item(job(id)), false));
    }

    TempDir dir;
};

TEST_F(RollbackTruth, CardRollbackAsksListingOtherJobsRunsThenBothCardsShowTheUndo) {
    // Two copy jobs into one destination: undoing the first undoes the second's later run too.
    fs::path dest = dir / "dest";
    fs::create_directories(dest);
    JobId first = processed_job(card("A001", {"A001C003_240314_R1AB.V01.5A3C1B2D.mxf", "A001C003_240314_R1AB.A01.5A3C1B2E.mxf",
                                              "A001C003_240314_R1AB.A02.5A3C1B2F.mxf"}),
                                dest, Operation::Copy);
    JobId second = processed_job(card("B002", {"B002C001_240315_R2CD.V01.6B0A5105.mxf"}), dest, Operation::Copy);

    // The click returns at once with the question open, while the journal is read on a thread.
    request_job_rollback(cell, first, rx.sender(), queue_work);
    const auto& confirmation = cell.read().rollback_confirmation;
    ASSERT_TRUE(confirmation);
    EXPECT_TRUE(confirmation->loading);
    EXPECT_TRUE(confirmation->preview.runs.empty());
    ASSERT_EQ(queued.size(), 1u) << "the journal read waits on its thread";
    std::string loading = ui::render_html(components::modal_layer(cell.read()));
    EXPECT_NE(loading.find("Reading the rename history…"), std::string::npos) << loading;
    EXPECT_NE(loading.find("disabled"), std::string::npos) << loading;
    confirm_rollback(cell, rx.sender(), queue_work);
    EXPECT_TRUE(cell.read().rollback_confirmation) << "nothing is confirmed unseen";
    EXPECT_EQ(queued.size(), 1u) << "nothing is undone before the answer";
    run_work_and_apply();
    ASSERT_TRUE(confirmation);
    EXPECT_FALSE(confirmation->loading);
    EXPECT_EQ(confirmation->preview, *preview_job_rollback(cell.read(), job(first))) << "as a fresh read";
    EXPECT_EQ(confirmation->source, RollbackConfirmation::Source::Card);
    ASSERT_EQ(confirmation->preview.runs.size(), 2u);
    EXPECT_EQ(confirmation->preview.runs[0].files, 1u);  // newest first: the other job's run
    EXPECT_EQ(confirmation->preview.runs[0].job_title, "B002");
    EXPECT_FALSE(confirmation->preview.runs[0].this_job);
    EXPECT_EQ(confirmation->preview.runs[1].files, 3u);
    EXPECT_TRUE(confirmation->preview.runs[1].this_job);
    EXPECT_EQ(confirmation->preview.copies_deleted, 4u);
    EXPECT_EQ(confirmation->preview.renamed_back, 0u);

    std::string html = ui::render_html(components::modal_layer(cell.read()));
    for (const char* text : {"Roll back 2 runs?", "another job: B002", "this job", "1 of them is not this job",
                             "0 files go back to their old names", "4 copies are deleted"})
        EXPECT_NE(html.find(ui::escape_html(text)), std::string::npos) << text << "\n" << html;
    EXPECT_NE(html.find("data-dialog-key=\"Enter\" data-autofocus=\"\">Roll Back</button>"), std::string::npos) << html;
    EXPECT_NE(html.find("data-dialog-key=\"Escape\">Cancel</button>"), std::string::npos) << html;

    // Cancel: nothing happens; asking again and confirming runs the rollback.
    cancel_rollback_confirmation(cell);
    EXPECT_FALSE(cell.read().rollback_confirmation);
    EXPECT_EQ(std::distance(fs::directory_iterator(dest), fs::directory_iterator()), 5);
    request_job_rollback(cell, first, rx.sender(), queue_work);
    run_work_and_apply();
    confirm_rollback(cell, rx.sender(), queue_work);
    EXPECT_FALSE(cell.read().rollback_confirmation);
    run_work_and_apply();

    EXPECT_EQ(job(first).state, JobState(JobState::RolledBack{}));
    EXPECT_EQ(job(first).message, "Rollback complete: 4 restored, 0 failed");
    EXPECT_EQ(job(second).state, JobState(JobState::RolledBack{}));
    EXPECT_EQ(job(second).message, "This run was undone by the rollback of A001");
    EXPECT_EQ(card_html(second).find(">Rollback</button>"), std::string::npos);
}

TEST_F(RollbackTruth, ARunUndoneElsewhereAsksNothingAndSaysSo) {
    fs::path folder = card("A001", {"A001C003_240314_R1AB.V01.5A3C1B2D.mxf"});
    JobId id = processed_job(folder, folder, Operation::Move);
    ASSERT_TRUE(rollback::execute(folder / "rollback.vesk"));  // vesk-cli undo, or another window

    EXPECT_NE(card_html(id).find(">Rollback</button>"), std::string::npos);
    request_job_rollback(cell, id, rx.sender(), queue_work);
    run_work_and_apply();
    EXPECT_FALSE(cell.read().rollback_confirmation);
    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(job(id).state, JobState(JobState::RolledBack{}));
    EXPECT_EQ(job(id).message, "Nothing to roll back: this run and every later one were undone already");
    EXPECT_EQ(card_html(id).find(">Rollback</button>"), std::string::npos);
}

TEST_F(RollbackTruth, TheDialogShowsTheNamesOnDiskAndDoesNotPickAPointThatChangesNothing) {
    fs::path folder = card("A001", {"A001C003_240314_R1AB.V01.5A3C1B2D.mxf"});
    JobId processed = processed_job(folder, folder, Operation::Move);
    const std::string original = "A001C003_240314_R1AB.V01.5A3C1B2D.mxf";

    // Dropped again while the run stands: the original names are offered, currently the new one.
    add(folder);
    ASSERT_TRUE(cell.read().rollback_dialog);
    RollbackFolderView view = cell.read().rollback_dialog->folders[0];
    EXPECT_EQ(view.selected_point, 0u);
    EXPECT_EQ(view.points[0].sample_current, "NEW_" + original);

    // Roll Back asks first, at once, while the journal is read; then the confirmation lists the
    // processed job's run (as a fresh read does) and sits above.
    request_dialog_rollback(cell, rx.sender(), queue_work);
    ASSERT_TRUE(cell.read().rollback_confirmation);
    EXPECT_TRUE(cell.read().rollback_confirmation->loading);
    ASSERT_EQ(queued.size(), 1u) << "the journal read waits on its thread";
    confirm_rollback(cell, rx.sender(), queue_work);
    EXPECT_TRUE(cell.read().rollback_dialog) << "nothing is confirmed unseen";
    run_work_and_apply();
    ASSERT_TRUE(cell.read().rollback_confirmation);
    EXPECT_FALSE(cell.read().rollback_confirmation->loading);
    EXPECT_EQ(cell.read().rollback_confirmation->preview,
              preview_dialog_rollback(cell.read(), *cell.read().rollback_dialog));
    EXPECT_EQ(cell.read().rollback_confirmation->source, RollbackConfirmation::Source::Dialog);
    EXPECT_EQ(cell.read().rollback_confirmation->preview.runs.at(0).job_title, "A001");
    EXPECT_EQ(cell.read().rollback_confirmation->preview.renamed_back, 1u);
    auto kinds = components::visible_dialogs(components::dialog_presence(cell.read()));
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), components::DialogKind::RollbackConfirm);
    confirm_rollback(cell, rx.sender(), queue_work);
    EXPECT_FALSE(cell.read().rollback_dialog);
    run_work_and_apply();
    EXPECT_TRUE(fs::exists(folder / original));
    EXPECT_EQ(job(processed).state, JobState(JobState::RolledBack{})) << "the other card tells the truth too";

    // Dropped once more: the run is undone, so nothing is picked and the point says so.
    add(folder);
    ASSERT_TRUE(cell.read().rollback_dialog);
    view = cell.read().rollback_dialog->folders[0];
    EXPECT_FALSE(view.selected_point);
    EXPECT_EQ(view.points[0].sample_current, original);
    std::string html = ui::render_html(components::rollback_dialog_view(cell.read()));
    EXPECT_NE(html.find("1 files (move) · undone already"), std::string::npos) << html;

    // Picking it anyway asks nothing and says plainly that nothing was rolled back.
    rollback_dialog_select(cell, 0, 0);
    JobId dropped = cell.read().rollback_dialog->job;
    request_dialog_rollback(cell, rx.sender(), queue_work);
    ASSERT_EQ(queued.size(), 1u);
    queued.front()();  // the journal read: nothing to undo, so the dialog's own rollback starts
    queued.erase(queued.begin());
    apply_events();
    EXPECT_FALSE(cell.read().rollback_confirmation);
    ASSERT_FALSE(queued.empty());
    queued.front()();
    queued.erase(queued.begin());
    auto events = rx.take_all();
    ASSERT_FALSE(events.empty());
    cell.write([&](AppState& s) { apply_event(s, std::move(events.front())); });
    EXPECT_EQ(job(dropped).message, "Nothing to roll back: the chosen runs were undone already");
}

TEST_F(RollbackTruth, AButtonRollbackThatRestoresNothingSaysSo) {
    fs::path folder = card("A001", {"A001C003_240314_R1AB.V01.5A3C1B2D.mxf"});
    JobId id = processed_job(folder, folder, Operation::Move);
    ASSERT_TRUE(rollback::execute(folder / "rollback.vesk"));
    cell.write([&](AppState& s) { s.find_job(id)->state = JobState::Done{}; });
    start_rollback(rx.sender(), id, folder / "rollback.vesk", queue_work);
    run_work_and_apply();
    ASSERT_TRUE(job(id).message);
    EXPECT_EQ(job(id).message->find("complete"), std::string::npos) << *job(id).message;
    EXPECT_EQ(job(id).state, JobState(JobState::RolledBack{}));
}

// The card's question waits for its journal on a thread: an answer that comes after the user
// cancelled changes nothing, and a journal that cannot be read goes to the rollback, which says why.
TEST_F(RollbackTruth, ALateCardAnswerAfterCancelChangesNothingAndAnUnreadableJournalSaysWhy) {
    fs::path folder = card("A001", {"A001C003_240314_R1AB.V01.5A3C1B2D.mxf"});
    JobId id = processed_job(folder, folder, Operation::Move);

    request_job_rollback(cell, id, rx.sender(), queue_work);
    ASSERT_EQ(queued.size(), 1u);
    cancel_rollback_confirmation(cell);
    run_work_and_apply();
    EXPECT_FALSE(cell.read().rollback_confirmation) << "the late answer opens nothing";
    EXPECT_EQ(job(id).state, JobState(JobState::Done{}));
    EXPECT_FALSE(job(id).message);
    EXPECT_TRUE(fs::exists(folder / "NEW_A001C003_240314_R1AB.V01.5A3C1B2D.mxf"));

    test::write_file(folder / "rollback.vesk", "{ not a journal");
    request_job_rollback(cell, id, rx.sender(), queue_work);
    EXPECT_TRUE(cell.read().rollback_confirmation);
    run_work_and_apply();
    EXPECT_FALSE(cell.read().rollback_confirmation);
    EXPECT_EQ(job(id).state, JobState(JobState::Done{}));
    ASSERT_TRUE(job(id).message);
    EXPECT_EQ(job(id).message->rfind("Rollback failed: ", 0), 0u) << *job(id).message;
    EXPECT_TRUE(fs::exists(folder / "NEW_A001C003_240314_R1AB.V01.5A3C1B2D.mxf"));
}

// The dialog's question waits for its journals too; cancelled before the answer, the dialog
// stays as it was and the late answer neither opens the question nor rolls anything back.
TEST_F(RollbackTruth, ALateDialogAnswerAfterCancelChangesNothing) {
    fs::path folder = card("A001", {"A001C003_240314_R1AB.V01.5A3C1B2D.mxf"});
    processed_job(folder, folder, Operation::Move);
    add(folder);
    ASSERT_TRUE(cell.read().rollback_dialog);
    RollbackDialog dialog = *cell.read().rollback_dialog;

    request_dialog_rollback(cell, rx.sender(), queue_work);
    ASSERT_EQ(queued.size(), 1u);
    cancel_rollback_confirmation(cell);
    run_work_and_apply();
    EXPECT_FALSE(cell.read().rollback_confirmation);
    ASSERT_TRUE(cell.read().rollback_dialog);
    EXPECT_EQ(*cell.read().rollback_dialog, dialog);
    EXPECT_TRUE(fs::exists(folder / "NEW_A001C003_240314_R1AB.V01.5A3C1B2D.mxf"));
}

// After a rollback the cards are told from their rollback files, read on a thread held back here
// as a stalled network volume would hold it: the rollback's answer is applied without a read, and
// a job removed before the late answer is left alone.
TEST_F(RollbackTruth, TheUndoneCardsAreReadOnAThreadAndALateAnswerSparesARemovedJob) {
    fs::path dest = dir / "dest";
    fs::create_directories(dest);
    JobId first = processed_job(card("A001", {"A001C003_240314_R1AB.V01.5A3C1B2D.mxf"}), dest, Operation::Copy);
    JobId second = processed_job(card("B002", {"B002C001_240315_R2CD.V01.6B0A5105.mxf"}), dest, Operation::Copy);
    JobId third = processed_job(card("C003", {"C003C007_240316_R3EF.V01.7C1B6216.mxf"}), dest, Operation::Copy);
    JobId elsewhere = processed_job(card("D004", {"D004C002_240317_R4GH.V01.8D2C7327.mxf"}),
                                    dir / "D004", Operation::Move);

    start_rollback(rx.sender(), first, dest / "rollback.vesk", queue_work);
    ASSERT_EQ(queued.size(), 1u);
    queued.front()();
    queued.clear();
    apply_events();
    EXPECT_EQ(job(first).state, JobState(JobState::RolledBack{}));
    EXPECT_EQ(job(second).state, JobState(JobState::Done{})) << "no answer before the read runs";
    ASSERT_EQ(queued.size(), 1u) << "the read waits on its thread";

    remove_job(cell, third);
    queued.front()();
    queued.clear();
    auto events = rx.take_all();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<AppEvent::UndoneJobsRead>(events[0].value));
    EXPECT_EQ(std::get<AppEvent::UndoneJobsRead>(events[0].value).undone, (std::vector<JobId>{second, third}));
    cell.write([&](AppState& s) { apply_event(s, std::move(events[0])); });

    EXPECT_EQ(job(first).message, "Rollback complete: 3 restored, 0 failed");
    EXPECT_EQ(job(second).state, JobState(JobState::RolledBack{}));
    EXPECT_EQ(job(second).message, "This run was undone by the rollback of A001");
    EXPECT_FALSE(cell.read().find_job(third));
    EXPECT_EQ(job(elsewhere).state, JobState(JobState::Done{})) << "another folder's run stands";
    EXPECT_FALSE(job(elsewhere).message);
}

// A rollback whose undo failed keeps its own card's failure text even when its run turns out
// undone, and a card rolled back by itself meanwhile is not told again.
TEST_F(RollbackTruth, TheUndoneAnswerKeepsTheRollbacksOwnMessageAndSparesCardsThatMovedOn) {
    AppEvent::UndoneJobsRead read{"the rollback of A001", 1, {1, 2, 3}};
    cell.write([](AppState& s) {
        for (JobId id : {1, 2, 3}) {
            Job job;
            job.id = id;
            job.state = id == 3 ? JobState(JobState::RolledBack{}) : JobState(JobState::Done{});
            if (id == 1) job.message = "Rollback failed: disk full";
            if (id == 3) job.message = "Rollback complete: 1 restored, 0 failed";
            s.jobs.push_back(job);
        }
    });
    cell.write([&](AppState& s) { apply_event(s, AppEvent{read}); });
    EXPECT_EQ(job(1).state, JobState(JobState::RolledBack{}));
    EXPECT_EQ(job(1).message, "Rollback failed: disk full");
    EXPECT_EQ(job(2).message, "This run was undone by the rollback of A001");
    EXPECT_EQ(job(3).message, "Rollback complete: 1 restored, 0 failed");
}

TEST(LocalTime, JournalStampsShowInTheLocalZone) {
    const char* saved = std::getenv("TZ");
    std::string keep = saved ? saved : "";
    struct Case {
        const char* zone;
        const char* utc;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{
             {"UTC", "2024-03-14T10:22:33Z", "14 Mar 2024, 10:22"},
             {"Europe/Berlin", "2024-03-14T10:22:33Z", "14 Mar 2024, 11:22"},
             {"America/New_York", "2024-01-01T03:00:00Z", "31 Dec 2023, 22:00"},
             {"UTC", "not a stamp", "not a stamp"},
             {"UTC", "2024-13-14T10:22:33Z", "2024-13-14T10:22:33Z"},
         }) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        EXPECT_EQ(local_time_text(c.utc), c.shown) << c.zone << " " << c.utc;
    }
    if (saved) ::setenv("TZ", keep.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace vesk
