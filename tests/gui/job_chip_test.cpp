// The chip on a job's card: the state's own, except that an analysis that found no MXF file at
// all reads "No media" rather than "Ready".
#include "gui/state/job_chip.h"

#include <gtest/gtest.h>

#include <functional>

namespace vesk {
namespace {

TEST(JobChip, AFolderWithoutMediaReadsNoMediaOnlyOnceAnalysed) {
    struct Case {
        const char* name;
        std::function<void(Job&)> set;
        Chip chip;
    };
    const auto add_file = [](Job& job) { job.analysis->files.emplace_back().file_name = "A001C003_240314_R1AB.V01.DF338FB9.mxf"; };
    const Case cases[] = {
        {"ready, nothing found", [](Job&) {}, {"empty", "No media"}},
        {"ready with a file", add_file, {"ready", "Ready"}},
        {"ready, every file unreadable",
         [](Job& job) { job.analysis->failures.emplace_back("/media/CARD_A/x.mxf", "not an MXF file"); },
         {"ready", "Ready"}},
        {"analysing again after finding nothing", [](Job& job) { job.state = JobState::Analyzing{1, 4}; },
         {"analyzing", "Analyzing 1/4"}},
        {"failed", [](Job& job) { job.state = JobState::Failed{"/media/CARD_A: Permission denied"}; },
         {"failed", "Failed"}},
        {"not analysed yet", [](Job& job) { job.analysis.reset(); }, {"ready", "Ready"}},
    };
    for (const Case& c : cases) {
        Job job;
        job.folders = {"/media/CARD_A"};
        job.state = JobState::Ready{};
        job.analysis = Analysis{};
        c.set(job);
        EXPECT_EQ(job_chip(job), c.chip) << c.name;
    }
}

}  // namespace
}  // namespace vesk
