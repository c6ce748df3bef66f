// A write-protected card is seen by the analysis: the job says which folder cannot be written,
// and Process names it as the reason instead of failing later on the journal's lock file.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gui/app/analysis_run.h"
#include "gui/app/event_channel.h"
#include "gui/app/plan_view.h"
#include "gui/app/reducer.h"
#include "gui/components/analysis.h"
#include "gui/state/app_state.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// What the analysis of `folder` says about writing there.
std::optional<std::string> analysed_unwritable(const fs::path& folder) {
    EventReceiver receiver([] {});
    run_analysis(receiver.sender(), 7, {folder});
    for (AppEvent& event : receiver.take_all())
        if (auto* done = std::get_if<AppEvent::AnalysisDone>(&event.value)) return done->unwritable;
    ADD_FAILURE() << "no AnalysisDone";
    return std::nullopt;
}

TEST(UnwritableFolder, AReadOnlyCardIsSaidOnTheJobAndStopsProcessInPlace) {
    test::TempDir dir;
    const fs::path card = dir / "CARD_A";
    fs::create_directory(card);
    if (::mount("tmpfs", card.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0)
        GTEST_SKIP() << "needs root to mount a write-protected card (tmpfs): skipped";
    for (const auto& entry : fs::directory_iterator(test::fixtures_dir() / "road"))
        fs::copy_file(entry.path(), card / entry.path().filename());
    const bool remounted = ::mount("tmpfs", card.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    std::optional<std::string> said = remounted ? analysed_unwritable(card) : std::nullopt;
    ::umount2(card.c_str(), MNT_DETACH);
    ASSERT_TRUE(remounted);
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, card.string() + " cannot be written: Read-only file system");

    // The same card writable: nothing said.
    EXPECT_EQ(analysed_unwritable(dir.path()), std::nullopt);

    AppState s;
    Job job;
    job.id = 7;
    job.folders = {card};
    job.state = JobState::Ready{};
    job.analysis = Analysis{};
    job.analysis->files.emplace_back().file_name = "A001C003_240314_R1AB.V01.DF338FB9.mxf";
    job.unwritable = said;
    s.jobs.push_back(std::move(job));
    s.selected = 7;
    PlanView view;
    view.groups.emplace_back();
    EXPECT_EQ(components::process_disabled_reason(s, &view), *said);
    // Copied elsewhere, the card is only read: the destination decides.
    s.settings.in_place = false;
    s.settings.destination = dir.path();
    EXPECT_EQ(components::process_disabled_reason(s, &view), std::nullopt);
}

// A write-protected destination (a read-only share, a locked drive) is seen by the preview's
// check and named as Process's reason before any copy starts; writable again, nothing is said.
TEST(UnwritableFolder, AReadOnlyDestinationIsProcesssReasonForCopyAndMove) {
    test::TempDir dir;
    const fs::path card = dir / "CARD_A", raid = dir / "RAID";
    fs::create_directories(card);
    fs::create_directory(raid);
    for (const auto& entry : fs::directory_iterator(test::fixtures_dir() / "road"))
        fs::copy_file(entry.path(), card / entry.path().filename());
    if (::mount("tmpfs", raid.c_str(), "tmpfs", MS_RDONLY, "size=1m,mode=0777") != 0)
        GTEST_SKIP() << "needs root to mount a write-protected destination (tmpfs): skipped";
    Analysis analysis = analyze({card}, [](std::uint64_t, std::uint64_t) {});
    Settings settings;
    settings.in_place = false;
    settings.destination = raid;
    const PlanView read_only = compute_plan_view(analysis, settings, {}, true);
    ::umount2(raid.c_str(), MNT_DETACH);
    ASSERT_TRUE(read_only.unwritable_destination);
    EXPECT_EQ(*read_only.unwritable_destination, raid.string() + " cannot be written: Read-only file system");
    EXPECT_EQ(compute_plan_view(analysis, settings, {}, true).unwritable_destination, std::nullopt);

    AppState s;
    Job job;
    job.id = 7;
    job.folders = {card};
    job.state = JobState::Ready{};
    job.analysis = analysis;
    s.jobs.push_back(std::move(job));
    s.selected = 7;
    s.settings = settings;
    EXPECT_EQ(components::process_disabled_reason(s, &read_only), *read_only.unwritable_destination);
}

}  // namespace
}  // namespace vesk
