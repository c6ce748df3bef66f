// A rollback of copies on the window: the undo's progress reaches the job's card as
// RollbackProgress, the card shows files and bytes compared, and offers no second rollback
// while one runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/rollback/execute_plan.h"
#include "gui/app/reducer.h"
#include "gui/app/rollback_run.h"
#include "gui/components/processed.h"
#include "gui/components/sources.h"
#include "gui/ui/render.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

ThreadStarter inline_starter() {
    return [](std::function<void()> work) { work(); };
}

TEST(UndoProgress, TextsOfFilesAndBytesCompared) {
    struct Case {
        UndoProgressView progress;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{}, {"Rolling back…"}},
        {{.done = 3, .total = 10}, {"Rolling back: 3 / 10 files"}},
        {{.done = 0, .total = 2, .comparing = true, .bytes_compared = 412'000'000, .bytes_total = 910'000'000},
         {"Rolling back: 0 / 2 files", "Comparing a copy with its original: 412 MB of 910 MB (45%)"}},
        // An empty copy compares nothing: no division by its size.
        {{.done = 1, .total = 2, .comparing = true}, {"Rolling back: 1 / 2 files", "Comparing a copy with its original: 0 B of 0 B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(components::undo_progress_text(c.progress), c.lines);
}

// Two camera files copied to a destination, then rolled back from the Processed card's path:
// the messages the rollback thread sends, applied as the window applies them.
class UndoProgressRun : public ::testing::Test {
protected:
    void SetUp() override { setenv("VESK_MEMORY_DB", (tmp / "vesk.db").c_str(), 1); }
    void TearDown() override { unsetenv("VESK_MEMORY_DB"); }

    fs::path copy_card() {
        fs::create_directories(card);
        fs::create_directories(dest);
        std::vector<PlanItem> plan;
        const std::pair<const char*, std::size_t> files[] = {
            {"A001C003_240314_R1AB.V01.5A3C1B2D.mxf", kLargeSize},
            {"A001C003_240314_R1AB.A01.5A3C1B2E.mxf", 4096},
        };
        for (const auto& [name, size] : files) {
            MxfFile f;
            f.path = card / name;
            f.file_name = name;
            test::write_file(f.path.path(), std::string(size, 'x'));
            plan.push_back(PlanItem{f, dest / (std::string("A001C003_") + name)});
        }
        auto report = execute_plan(plan, Operation::Copy, dest, {});
        EXPECT_TRUE(report && report->failed.empty());
        return dest / "rollback.vesk";
    }

    AppState state_with_done_job(const fs::path& journal) {
        AppState s = initial_state();
        Job job;
        job.id = 5;
        job.folders = {card};
        job.state = JobState::Done{};
        job.report = ExecutionReport{.rollback_path = journal, .operation = Operation::Copy};
        s.jobs.push_back(std::move(job));
        return s;
    }

    static constexpr std::size_t kLargeSize = 24u << 20;  // several chunks of the compare
    TempDir tmp;
    fs::path card = tmp / "A001_CARD", dest = tmp / "SHUTTLE";
    EventReceiver rx{[] {}};
};

TEST_F(UndoProgressRun, TheCardFollowsTheFilesAndTheBytesComparedAndEndsWithTheOutcome) {
    const fs::path journal = copy_card();
    AppState s = state_with_done_job(journal);
    s.jobs[0].undo_progress = UndoProgressView{};  // as the confirmation leaves it
    start_rollback(rx.sender(), 5, journal, inline_starter());

    std::vector<UndoProgressView> seen;
    bool large_compared_whole = false;
    for (AppEvent& e : rx.take_all()) {
        const bool done = std::holds_alternative<AppEvent::RollbackDone>(e.value);
        apply_event(s, std::move(e));
        if (done) break;
        ASSERT_TRUE(s.jobs[0].undo_progress);
        const UndoProgressView& now = *s.jobs[0].undo_progress;
        if (!seen.empty()) {
            EXPECT_GE(now.done, seen.back().done);
        }
        if (now.comparing) {
            EXPECT_LE(now.bytes_compared, now.bytes_total);
            large_compared_whole |= now.bytes_total == kLargeSize && now.bytes_compared == kLargeSize;
        }
        seen.push_back(now);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(large_compared_whole);
    EXPECT_EQ(seen.back().done, 2u);
    EXPECT_EQ(seen.back().total, 2u);
    // Both copies were deleted; the card shows the outcome instead of the progress.
    EXPECT_FALSE(fs::exists(dest / "A001C003_A001C003_240314_R1AB.V01.5A3C1B2D.mxf"));
    EXPECT_FALSE(s.jobs[0].undo_progress);
    EXPECT_EQ(s.jobs[0].state, JobState(JobState::RolledBack{}));
    EXPECT_EQ(s.jobs[0].message, "Rollback complete: 2 restored, 0 failed");
}

TEST_F(UndoProgressRun, WhileARollbackRunsTheCardShowsItAndOffersNoSecondOne) {
    AppState s = state_with_done_job(dest / "rollback.vesk");
    auto card_html = [&] { return ui::render_html(components::processed_card(components::processed_item(s.jobs[0]), false)); };
    EXPECT_NE(card_html().find("start_rollback"), std::string::npos);

    apply_event(s, AppEvent::RollbackProgress{
                       5, {.done = 1, .total = 4, .comparing = true, .bytes_compared = 500'000'000, .bytes_total = 2'000'000'000}});
    const std::string html = card_html();
    EXPECT_NE(html.find(">Rolling back: 1 / 4 files<"), std::string::npos) << html;
    EXPECT_NE(html.find(">Comparing a copy with its original: 500 MB of 2.0 GB (25%)<"), std::string::npos) << html;
    EXPECT_NE(html.find("style=\"width: 25%;\""), std::string::npos) << html;
    EXPECT_EQ(html.find("start_rollback"), std::string::npos) << html;

    // A failed rollback ends the progress too, and the button is back for another try.
    apply_event(s, AppEvent::RollbackDone{5, true, "the journal is locked"});
    EXPECT_FALSE(s.jobs[0].undo_progress);
    EXPECT_NE(card_html().find("start_rollback"), std::string::npos);
}

// The rollback dialog's undo runs while the job waits in the Jobs column, before its analysis.
TEST_F(UndoProgressRun, TheJobCardShowsTheRollbackDialogsUndo) {
    AppState s = initial_state();
    Job job;
    job.id = 7;
    job.folders = {card};
    job.state = JobState::RollbackFound{};
    s.jobs.push_back(std::move(job));
    apply_event(s, AppEvent::RollbackProgress{7, {.done = 2, .total = 9}});
    const std::string html = ui::render_html(components::job_card(s.jobs[0], true));
    EXPECT_NE(html.find(">Rolling back: 2 / 9 files<"), std::string::npos) << html;
}

}  // namespace
}  // namespace vesk
