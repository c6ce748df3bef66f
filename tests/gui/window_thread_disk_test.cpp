// The window's thread never looks at the disk for the preview or for Process: a keystroke in the
// pattern and a press of Process are answered by the preview worker (and the run's thread),
// while the window only renders. The file-system calls of this test binary are counted per
// thread: the definitions below take the place of the C library's for every caller in the
// binary and pass each call on.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>

#include "core/naming/naming_modes.h"
#include "gui/app/plan_view.h"
#include "gui/app/preview.h"
#include "gui/page/app_page.h"
#include "gui/page/create_page.h"
#include "tests/gui/fake_host.h"
#include "tests/support/test_support.h"

namespace {

// Each thread has its own flag, and it starts off, so calls made by the preview worker or the
// run's thread pass through uncounted even while the test's thread is counting.
thread_local bool counting = false;
thread_local unsigned long disk_calls = 0;

void count() {
    if (counting) ++disk_calls;
}

// RTLD_NEXT finds the definition that follows this binary's own in the search order. Calling the
// function by its plain name would enter the replacement again without end.
template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int stat(const char* path, struct stat* info) {
    count();
    // The lookup runs once, on the first call; if several threads arrive together, one does it and
    // the others wait. The other replacements work the same way.
    static auto real = next<int (*)(const char*, struct stat*)>("stat");
    return real(path, info);
}
int lstat(const char* path, struct stat* info) {
    count();
    static auto real = next<int (*)(const char*, struct stat*)>("lstat");
    return real(path, info);
}
int fstatat(int dir, const char* path, struct stat* info, int flags) {
    count();
    static auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    return real(dir, path, info, flags);
}
DIR* opendir(const char* path) {
    count();
    static auto real = next<DIR* (*)(const char*)>("opendir");
    return real(path);
}
int open(const char* path, int flags, ...) {
    count();
    // Stays 0 when neither flag bit below is set; it is passed on all the same, and the real open
    // ignores it then.
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    static auto real = next<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
    count();
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    static auto real = next<int (*)(int, const char*, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

}  // extern "C"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// Gives each test real media files on disk together with a hand-built analysis of them, so a page
// can start from a job that is already analysed.
class WindowThreadDisk : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VESK_MEMORY_DB", (tmp / "vesk.db").c_str(), 1);
        fs::create_directories(tmp / "card");
        // A clip as a camera card holds it: one video and two audio files.
        for (const char* name : {"A001C003_240314_R1AB.V01.4F2A11C0.mxf", "A001C003_240314_R1AB.A01.4F2A11C1.mxf",
                                 "A001C003_240314_R1AB.A02.4F2A11C2.mxf"}) {
            test::write_file(tmp / "card" / name, "media");
            MxfFile f;
            f.path = tmp / "card" / name;
            f.file_name = name;
            f.metadata.package_name = "A001C003_240314_R1AB";
            const bool video = std::string_view(name).find(".V01.") != std::string_view::npos;
            f.track.track_type = video ? TrackType::Video : TrackType::Audio;
            // Index 23 is the last digit of the track part: "A001C003_240314_R1AB." fills 0 to 20,
            // so in ".A02." the 'A' is at 21 and the '2' at 23, which gives track 2.
            f.track.track_number = video ? 1 : (name[23] - '0');
            analysis.files.push_back(f);
        }
        page::start_background_work();
    }
    void TearDown() override {
        // Must come first: the background threads may still use the database path and the files,
        // and tmp is deleted with the fixture after TearDown.
        page::finish_background_work();
        unsetenv("VESK_MEMORY_DB");
    }

    // The start_up callback captures the fixture, so a page made from these options must not
    // outlive it.
    page::PageOptions options() {
        return {.frame_interval = std::chrono::microseconds(0), .start_up = [this](AppState& s) {
                    Job job;
                    job.id = s.next_job_id++;
                    job.folders = {tmp / "card"};
                    job.state = JobState::Ready{};
                    job.analysis = analysis;
                    s.jobs.push_back(std::move(job));
                    s.selected = job.id;
                    s.settings.mode = NamingMode::Variables;
                }};
    }

    // The page's turns on this thread, counted.
    bool run_counted(test::FakeHost& host, const std::function<bool()>& until) {
        // Adds to disk_calls without resetting it. The condition is evaluated while counting is
        // on, so it must not touch the disk itself.
        counting = true;
        bool reached = host.run_until(until);
        counting = false;
        return reached;
    }

    test::TempDir tmp;
    Analysis analysis;
};

// The control for the test below: the same plan computed on this thread has to raise the counter,
// otherwise a count of zero there would prove nothing.
TEST_F(WindowThreadDisk, TheCountingHookSeesTheConflictCheck) {
    counting = true;
    PlanView view = compute_plan_view(analysis, Settings{}, {}, true);
    counting = false;
    EXPECT_GT(disk_calls, 0u);
    EXPECT_TRUE(view.conflicts.empty()) << (view.conflicts.empty() ? "" : view.conflicts[0]);
}

TEST_F(WindowThreadDisk, AKeystrokeAndProcessLeaveTheDiskToOtherThreads) {
    test::FakeHost host;
    page::AppPage page(host, options());
    (void)page.document_html({});
    // The counter outlives a test when both run on one thread, so it starts again from zero. It is
    // not reset between the steps below; each check covers everything counted so far.
    disk_calls = 0;
    // True once the preview matches the job and the settings and no press of Process is still
    // waiting for an answer.
    const auto current = [&] {
        const Job& job = page.state().jobs[0];
        return preview_current(job, page.state().settings) && !job.preview.process_asked;
    };
    // The handler runs before the page's turns and could reach the disk by itself, so it is
    // counted separately from run_counted.
    counting = true;
    page.on_message(R"({"event":"ready"})");
    counting = false;
    ASSERT_TRUE(run_counted(host, current));
    EXPECT_EQ(disk_calls, 0u) << "opening the page";

    counting = true;
    page.on_message(R"({"event":"input","action":"set_pattern","args":[],"value":"{track}_{prefix}"})");
    counting = false;
    ASSERT_TRUE(run_counted(host, current));
    EXPECT_EQ(disk_calls, 0u) << "a keystroke in the pattern";
    // The name must come from the new pattern: it holds the track "V01" and no longer the clip's
    // "A001C003". The same name is looked up on disk at the end.
    const std::string new_name = page.state().jobs[0].preview.view->groups.at(0).items.at(0).new_name;
    EXPECT_NE(new_name.find("V01"), std::string::npos) << new_name;
    EXPECT_EQ(new_name.find("A001C003"), std::string::npos) << new_name;

    counting = true;
    page.on_message(R"({"event":"click","action":"process","args":[]})");
    counting = false;
    ASSERT_TRUE(run_counted(host, [&] { return page.state().jobs[0].state.is<JobState::Done>(); }))
        << page.state().jobs[0].state.chip().label << " " << page.state().jobs[0].preview.view->conflicts.size();
    EXPECT_EQ(disk_calls, 0u) << "Process";
    // Counting is off by now, so this look at the disk from the test's thread does not disturb the
    // result.
    EXPECT_TRUE(fs::exists(tmp / "card" / new_name));
}

}  // namespace
}  // namespace vesk
