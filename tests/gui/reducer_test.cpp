// The reducer's analysis rules and the analysis run feeding it.
#include <gtest/gtest.h>

#include "gui/app/analysis_run.h"
#include "gui/app/reducer.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::TempDir;

// The job sits at index 0 whatever its id is, so a test with id 4 still looks at jobs[0].
// next_job_id is kept above the id so that a job added later could not get the same one.
AppState state_with_job(JobId id) {
    AppState s = initial_state();
    Job job;
    job.folders = {"/media/CARD"};
    job.id = id;
    s.jobs.push_back(job);
    s.next_job_id = id + 1;
    return s;
}

// Sends a run's events through a real channel and applies them in arrival order, recording the
// chip after each one.
std::vector<std::string> run_and_apply(AppState& state, JobId id, std::vector<std::filesystem::path> folders) {
    // No wake-up is needed because the loop below polls the channel.
    EventReceiver rx([] {});
    std::vector<std::string> chips;
    start_analysis(rx.sender(), id, std::move(folders));
    bool done = false;
    // A run that never finishes ends the loop after 30 seconds, and the test then fails on the
    // chips it is missing instead of hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        for (AppEvent& e : rx.take_all()) {
            // Must come before apply_event, which is handed the event by move.
            done = done || std::holds_alternative<AppEvent::AnalysisDone>(e.value);
            apply_event(state, std::move(e));
            // One label for each event, so a run reporting ten files gives eleven labels, the last
            // one from the final event. The job must still exist, as the pointer is not checked.
            chips.push_back(state.find_job(id)->state.chip().label);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return chips;
}

TEST(AnalysisRun, TenFilesCountUpToTenThenReady) {
    TempDir dir;
    // None of the files can be read as media. They must be counted all the same, and end up as
    // failures of the analysis, not as a failure of the job.
    for (int i = 0; i < 10; ++i) test::write_file(dir / ("f" + std::to_string(i) + ".mxf"), "no header here");
    AppState s = state_with_job(4);
    std::vector<std::string> chips = run_and_apply(s, 4, {dir.path()});
    std::vector<std::string> expected;
    for (int i = 1; i <= 10; ++i) expected.push_back("Analyzing " + std::to_string(i) + "/10");
    expected.push_back("Ready");
    EXPECT_EQ(chips, expected);
    ASSERT_TRUE(s.jobs[0].analysis);
    EXPECT_EQ(s.jobs[0].analysis->failures.size(), 10u);
}

TEST(AnalysisRun, FolderWithoutMediaEndsReadyWithEmptyAnalysis) {
    TempDir dir;
    AppState s = state_with_job(0);
    // Nothing to count means no progress event: the single label comes from the final one.
    EXPECT_EQ(run_and_apply(s, 0, {dir.path()}), std::vector<std::string>{"Ready"});
    ASSERT_TRUE(s.jobs[0].analysis);
    EXPECT_TRUE(s.jobs[0].analysis->files.empty());
}

TEST(AnalysisRun, AMissingPathFailsWithTheSystemsWordsAndThePath) {
    TempDir dir;
    AppState s = state_with_job(0);
    // Unlike an empty folder, a path that does not exist fails the whole job.
    EXPECT_EQ(run_and_apply(s, 0, {dir.path() / "missing"}), std::vector<std::string>{"Failed"});
    const auto* failed = s.jobs[0].state.get_if<JobState::Failed>();
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->text.starts_with((dir.path() / "missing").string() + ": No such file or directory"))
        << failed->text;
}

TEST(AnalysisRun, ThreadThatCannotStartFailsTheJobWithTheSystemText) {
    EventReceiver rx([] {});
    // The launcher throws as std::thread does when the system refuses a new thread. The exception
    // must not leave start_analysis but arrive as an event.
    start_analysis(rx.sender(), 3, {"/media/x"}, [](std::function<void()>) {
        throw std::system_error(EAGAIN, std::generic_category());
    });
    auto events = rx.take_all();
    // Exactly one event: no progress comes before the failure.
    ASSERT_EQ(events.size(), 1u);
    AppState s = state_with_job(3);
    apply_event(s, std::move(events[0]));
    const auto* failed = s.jobs[0].state.get_if<JobState::Failed>();
    ASSERT_TRUE(failed);
    // Just the system's text, without a path, because no file was involved.
    EXPECT_EQ(failed->text, os_error_text(EAGAIN));
    EXPECT_EQ(s.jobs[0].state.chip().label, "Failed");
}

TEST(Reducer, ProgressOverwritesWhateverStateTheJobIsIn) {
    AppState s = state_with_job(1);
    // Even a finished job goes back to analysing: progress is not checked against the present
    // state.
    s.jobs[0].state = JobState::Done{};
    apply_event(s, AppEvent::AnalysisProgress{1, 2, 5});
    EXPECT_EQ(s.jobs[0].state, JobState(JobState::Analyzing{2, 5}));
}

TEST(Reducer, ErrorKeepsTheEarlierAnalysisAndGaps) {
    AppState s = state_with_job(1);
    Analysis earlier;
    earlier.failures.push_back({"/media/CARD/a.mxf", "broken"});
    s.jobs[0].analysis = earlier;
    // A gap from the earlier analysis. It has to stay together with that analysis when the new run
    // fails.
    s.jobs[0].essence_gaps = {EssenceGapView{"P", "HiRes", 1, 3}};
    apply_event(s, AppEvent::AnalysisDone{1, std::unexpected(std::string("IO error: gone"))});
    EXPECT_EQ(s.jobs[0].state, JobState(JobState::Failed{"IO error: gone"}));
    EXPECT_EQ(s.jobs[0].analysis, earlier);
    EXPECT_EQ(s.jobs[0].essence_gaps.size(), 1u);
}

TEST(Reducer, EventsForARemovedJobChangeNothing) {
    AppState s = state_with_job(1);
    AppState before = s;
    // The only job has id 1. Progress, success and failure for id 2 must all be dropped, neither
    // applied to another job nor creating a new one.
    apply_event(s, AppEvent::AnalysisProgress{2, 1, 1});
    apply_event(s, AppEvent::AnalysisDone{2, Analysis{}});
    apply_event(s, AppEvent::AnalysisDone{2, std::unexpected(std::string("x"))});
    EXPECT_EQ(s.jobs[0].state, before.jobs[0].state);
    EXPECT_FALSE(s.jobs[0].analysis);
}

MxfFile media_file(std::string path, std::string package, TrackType type, std::uint8_t number, std::string own_id,
                   std::vector<std::string> references) {
    MxfFile f;
    f.path = path;
    f.file_name = std::filesystem::path(path).filename().string();
    f.metadata.package_name = std::move(package);
    f.metadata.file_package_id = std::move(own_id);
    // The package's own id together with the ids it references is what the test below uses to
    // describe a complete or an incomplete clip.
    f.metadata.referenced_package_ids.assign(references.begin(), references.end());
    f.track = TrackInfo{type, number, std::nullopt};
    return f;
}

TEST(Reducer, SuccessReplacesAnalysisAndRecordsIncompletePackages) {
    // A clip whose video references three essence files of which only the video was copied,
    // and a complete clip beside it.
    Analysis incomplete;
    incomplete.files = {
        media_file("/m/CARD/P1_V01.mxf", "P1", TrackType::Video, 1, "x", {"x", "y", "z"}),
        media_file("/m/CARD/P2_V01.mxf", "P2", TrackType::Video, 1, "p", {"p", "q"}),
        media_file("/m/CARD/P2_A01.mxf", "P2", TrackType::Audio, 1, "q", {"q"}),
    };
    AppState s = state_with_job(0);
    // A leftover gap that must be gone afterwards, since a success replaces the list instead of
    // adding to it.
    s.jobs[0].essence_gaps = {EssenceGapView{"old", "LoRes", 9, 9}};
    apply_event(s, AppEvent::AnalysisDone{0, incomplete});
    const Job& job = s.jobs[0];
    EXPECT_TRUE(job.state.is<JobState::Ready>());
    EXPECT_EQ(job.analysis, incomplete);
    ASSERT_EQ(job.essence_gaps.size(), 1u);
    EXPECT_EQ(job.essence_gaps[0].package_name, "P1");
    // P1 references x, y and z, but only x is the id of a file that is there: 3 expected, 2
    // missing. P2 references p and q and both are present, so it adds no gap.
    EXPECT_EQ(job.essence_gaps[0].missing_count, 2u);
    EXPECT_EQ(job.essence_gaps[0].expected, 3u);
    EXPECT_EQ(job.essence_gaps[0].resolution, "UnknownRes");  // no codec or bit rate in these headers

    // A later complete analysis replaces both the analysis and the gaps.
    Analysis complete;
    // The two files of P2, the complete clip.
    complete.files = {incomplete.files[1], incomplete.files[2]};
    apply_event(s, AppEvent::AnalysisDone{0, complete});
    EXPECT_EQ(s.jobs[0].analysis, complete);
    EXPECT_TRUE(s.jobs[0].essence_gaps.empty());
}

TEST(Reducer, RealMediaAnalysesToReadyWithItsFiles) {
    AppState s = state_with_job(0);
    std::vector<std::string> chips = run_and_apply(s, 0, {test::fixtures_dir() / "card"});
    // front() and back() below need at least one label.
    ASSERT_FALSE(chips.empty());
    EXPECT_EQ(chips.back(), "Ready");
    // The count starts at 1 with the total already known, so the chip does not pass through 0/3.
    EXPECT_EQ(chips.front(), "Analyzing 1/3");
    ASSERT_TRUE(s.jobs[0].analysis);
    EXPECT_EQ(s.jobs[0].analysis->files.size(), 3u);
    EXPECT_TRUE(s.jobs[0].analysis->failures.empty());
}

}  // namespace
}  // namespace vesk
