// The desktop notice at the end of a run or a rollback: counts and the job's own words.
#include <gtest/gtest.h>

#include "gui/app/finished_notice.h"
#include "gui/app/reducer.h"

namespace vesk {
namespace {

// The notice names the job by its folder's last part, A001. Counts come from the event's report,
// while the closing words of a rollback come from the job in the state.
TEST(FinishedNotice, RunsAndRollbacksEndWithCountsOtherEventsWithNothing) {
    AppState state = initial_state();
    Job job;
    job.id = 3;
    job.folders = {"/media/A001"};
    job.message = "Rollback complete: 3 restored, 0 failed";
    state.jobs.push_back(job);

    ExecutionReport report;
    report.succeeded = {{"/media/A001/a.mxf", "/media/A001/b.mxf"}, {"/media/A001/c.mxf", "/media/A001/d.mxf"}};
    report.failed = {{"/media/A001/e.mxf", "Permission denied"}};
    struct Case {
        AppEvent event;
        std::optional<FinishedNotice> notice;
    };
    std::vector<Case> cases;
    // The report is copied into the event, so clearing its failures below does not change this
    // case. A single failure is enough to change the title.
    cases.push_back({AppEvent::ProcessingDone{3, report}, FinishedNotice{"Processing finished with failures", "A001: 2 succeeded, 1 failed"}});
    report.failed.clear();
    cases.push_back({AppEvent::ProcessingDone{3, report}, FinishedNotice{"Processing finished", "A001: 2 succeeded, 0 failed"}});
    // A run that ended in an error has no report to count, so the error text takes the place of
    // the counts.
    cases.push_back({AppEvent::ProcessingDone{3, std::unexpected(std::string("No space left on device"))},
                     FinishedNotice{"Processing failed", "A001: No space left on device"}});
    cases.push_back({AppEvent::RollbackDone{3, false, "ignored: the job's message is what it shows"},
                     FinishedNotice{"Rollback finished", "A001: Rollback complete: 3 restored, 0 failed"}});
    cases.push_back({AppEvent::ProcessingDone{9, report}, std::nullopt});  // the job is gone
    // Progress does not end a run, so it gives no notice even though the job exists.
    cases.push_back({AppEvent::ProcessingProgress{3, 1, 2}, std::nullopt});
    for (const Case& c : cases) EXPECT_EQ(finished_notice(state, c.event), c.notice);
}

}  // namespace
}  // namespace vesk
