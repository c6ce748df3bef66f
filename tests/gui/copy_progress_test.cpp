// Progress within a large copy: bytes, percentage, rate and time left on the Processed card.
#include <gtest/gtest.h>

#include "gui/app/reducer.h"
#include "gui/components/processed.h"
#include "gui/ui/render.h"

namespace vesk {
namespace {

using job_states::FileCopy;

TEST(CopyProgress, BytesPercentRateAndTimeLeft) {
    struct Case {
        FileCopy copy;
        const char* text;
    };
    const Case cases[] = {
        {{"a.mxf", 0, 910'000'000, 0}, "0 B of 910 MB (0%)"},
        {{"a.mxf", 412'000'000, 910'000'000, 110'000'000}, "412 MB of 910 MB (45%) · 110 MB/s · 5 s left"},
        {{"a.mxf", 1'500'000'000, 48'000'000'000, 95'000'000}, "1.5 GB of 48 GB (3%) · 95 MB/s · 8 min 10 s left"},
        {{"a.mxf", 999, 1500, 10}, "999 B of 1.5 KB (66%) · 10 B/s · 51 s left"},
    };
    for (const Case& c : cases) EXPECT_EQ(components::copy_progress_text(c.copy), c.text);
}

TEST(CopyProgress, TheCardShowsTheFileUnderWayAndTheCountFromTheStart) {
    AppState s = initial_state();
    Job job;
    job.id = 1;
    job.folders = {"/media/A001"};
    job.state = JobState::Processing{0, 0};
    s.jobs.push_back(job);
    // The run's first message carries the count before any file is done.
    apply_event(s, AppEvent::ProcessingProgress{1, 0, 3});
    EXPECT_EQ(s.jobs[0].state.chip().label, "Processing 0/3");
    apply_event(s, AppEvent::ProcessingProgress{1, 1, 3, FileCopy{"A001_C003_V01.mxf", 455'000'000, 910'000'000, 0}});
    std::string html = ui::render_html(components::processed_card(components::processed_item(s.jobs[0]), false));
    EXPECT_NE(html.find(">1 / 3 files<"), std::string::npos) << html;
    EXPECT_NE(html.find(">Copying A001_C003_V01.mxf<"), std::string::npos) << html;
    EXPECT_NE(html.find("style=\"width: 50%;\""), std::string::npos) << html;
    EXPECT_NE(html.find(">455 MB of 910 MB (50%)<"), std::string::npos) << html;
    // The next file's message without a copy leaves no stale bytes.
    apply_event(s, AppEvent::ProcessingProgress{1, 2, 3});
    html = ui::render_html(components::processed_card(components::processed_item(s.jobs[0]), false));
    EXPECT_EQ(html.find("Copying"), std::string::npos);
}

}  // namespace
}  // namespace vesk
