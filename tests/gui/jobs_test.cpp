// Creating, selecting and removing jobs.
#include <gtest/gtest.h>

#include "gui/app/jobs.h"
#include "gui/app/reducer.h"

namespace vesk {
namespace {

// Drives add_job, select_job and remove_job on a real StateCell while the background work is only
// collected, never run. A new job therefore stays in the Analyzing state until a test writes
// another one. The fixture joins the cell, the event sender and this starter, and the tests then
// compare job ids, the selection and the cell's version. Messages from a run are imitated by
// calling apply_event inside a write.
struct Started {
    std::vector<std::function<void()>> work;
    ThreadStarter starter() {
        // Captures this, so the Started object must outlive the starters it hands out.
        return [this](std::function<void()> w) { work.push_back(std::move(w)); };
    }
};

class Jobs : public ::testing::Test {
protected:
    StateCell cell{initial_state()};
    EventReceiver rx{[] {}};
    Started started;

    void add(std::filesystem::path folder) { add_job(cell, rx.sender(), {std::move(folder)}, started.starter()); }
    // Keeps the order of the job list, so comparing ids checks the order as well.
    std::vector<JobId> ids() const {
        std::vector<JobId> out;
        for (const Job& j : cell.read().jobs) out.push_back(j.id);
        return out;
    }
};

TEST_F(Jobs, NewJobIsAnalyzingSelectedAndStartsOneRun) {
    add("/media/A");
    add("/media/B");
    add("/media/C");
    const AppState& s = cell.read();
    EXPECT_EQ(ids(), (std::vector<JobId>{0, 1, 2}));
    EXPECT_EQ(s.selected, JobId{2});
    EXPECT_EQ(s.jobs[1].folders, std::vector<std::filesystem::path>{"/media/B"});
    EXPECT_EQ(s.jobs[1].state, JobState(JobState::Analyzing{0, 0}));
    EXPECT_FALSE(s.jobs[1].analysis);
    EXPECT_EQ(started.work.size(), 3u);
}

TEST_F(Jobs, AddingWritesTheStateOnce) {
    unsigned long before = cell.version();
    add("/media/A");
    // One step means that the job, its selection and the next id arrive in a single write, with no
    // half-made state in between.
    EXPECT_EQ(cell.version(), before + 1);
}

TEST_F(Jobs, NoFoldersNoJob) {
    add_job(cell, rx.sender(), {}, started.starter());
    EXPECT_TRUE(cell.read().jobs.empty());
    EXPECT_EQ(cell.read().next_job_id, 0u);
    EXPECT_TRUE(started.work.empty());
}

TEST_F(Jobs, IdsAreNeverReusedAfterRemoval) {
    add("/a");
    add("/b");
    // Both jobs go, yet the counter stays at 2: the third job gets id 2 and leaves the counter at
    // 3. A reused id would let a late message for a removed job reach a new one.
    remove_job(cell, 1);
    remove_job(cell, 0);
    add("/c");
    EXPECT_EQ(ids(), std::vector<JobId>{2});
    EXPECT_EQ(cell.read().next_job_id, 3u);
}

TEST_F(Jobs, RemovingKeepsOrderAndClearsOnlyItsOwnSelection) {
    add("/a");
    add("/b");
    add("/c");
    // Adding had selected job 2. With job 0 chosen, removing job 1 leaves the selection alone,
    // while removing job 0 clears it and does not move it to job 2.
    select_job(cell, 0);
    remove_job(cell, 1);
    EXPECT_EQ(ids(), (std::vector<JobId>{0, 2}));
    EXPECT_EQ(cell.read().selected, JobId{0});
    remove_job(cell, 0);
    EXPECT_FALSE(cell.read().selected);
}

TEST_F(Jobs, ProcessingJobCannotBeRemoved) {
    add("/a");
    cell.write([](AppState& s) { s.jobs[0].state = JobState::Processing{1, 4}; });
    remove_job(cell, 0);
    EXPECT_EQ(ids(), std::vector<JobId>{0});
}

TEST_F(Jobs, UnknownIdsChangeNothing) {
    add("/a");
    select_job(cell, 0);
    // An equal version shows that unknown ids do not even cause a write.
    unsigned long before = cell.version();
    select_job(cell, 5);
    remove_job(cell, 5);
    EXPECT_EQ(cell.version(), before);
    EXPECT_EQ(cell.read().selected, JobId{0});
}

TEST_F(Jobs, LateMessagesOfARemovedJobAreIgnored) {
    add("/a");
    add("/b");
    remove_job(cell, 0);
    cell.write([](AppState& s) {
        // Both messages name job 0, while job 1 now sits at index 0. Finding the job by position
        // instead of by id would change the wrong one.
        apply_event(s, AppEvent::AnalysisProgress{0, 1, 1});
        apply_event(s, AppEvent::AnalysisDone{0, Analysis{}});
    });
    EXPECT_EQ(ids(), std::vector<JobId>{1});
    EXPECT_TRUE(cell.read().jobs[0].state.is<JobState::Analyzing>());
}

}  // namespace
}  // namespace vesk
