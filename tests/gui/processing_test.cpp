// The processing run: its thread's messages, and the reducer rules of ProcessingProgress and
// ProcessingDone with what the project memory keeps of a finished run.
#include "gui/app/processing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/project_database/memory_store.h"
#include "core/rollback/journal_lock.h"
#include "gui/app/plan_view.h"
#include "gui/app/reducer.h"
#include "gui/components/sources.h"
#include "gui/ui/render.h"
#include "tests/gui/database_steps.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Runs the work on the calling thread, so start_processing() returns with the run over and its
// messages waiting in rx. The tests can drain them with one take_all(), with no thread to wait
// for.
ThreadStarter inline_starter() {
    return [](std::function<void()> work) { work(); };
}

class Processing : public ::testing::Test {
protected:
    // The variable belongs to the whole process, so TearDown unsets it; otherwise the next test
    // would start with a path into this test's folder.
    void SetUp() override { setenv("VESK_MEMORY_DB", (tmp / "vesk.db").c_str(), 1); }
    void TearDown() override { unsetenv("VESK_MEMORY_DB"); }

    // n plain files in the card folder, each planned to a new name beside it.
    std::vector<PlanItem> plan_of(int n) {
        fs::create_directories(card);
        std::vector<PlanItem> plan;
        // Adding i to 10000000 keeps the number eight digits wide and each name distinct: i = 7
        // writes CLIPV01.10000007.mxf and plans CLIP7_V01.mxf. The files have to exist on disk
        // because the tests run real moves.
        for (int i = 0; i < n; ++i) {
            MxfFile f;
            f.path = card / ("CLIPV01." + std::to_string(10000000 + i) + ".mxf");
            f.file_name = f.path.filename().string();
            f.metadata.package_name = "CLIP" + std::to_string(i);
            test::write_file(f.path.path(), "essence");
            plan.push_back(PlanItem{f, card / ("CLIP" + std::to_string(i) + "_V01.mxf")});
        }
        return plan;
    }

    // The id is 3 because the tests start their runs for job 3 and events find their job by id.
    // The analysis holds the plan's files, so a test can compute the expected media signature from
    // it.
    AppState state_with_job(const std::vector<PlanItem>& plan) {
        AppState s = initial_state();
        Job job;
        job.id = 3;
        job.folders = {card};
        job.state = JobState::Processing{0, 0};
        job.analysis = Analysis{};
        for (const PlanItem& item : plan) job.analysis->files.push_back(item.file);
        s.jobs.push_back(std::move(job));
        s.selected = 3;
        return s;
    }

    // Applies every message the run sent, recording the chip after each.
    std::vector<std::string> apply_all(AppState& s) {
        std::vector<std::string> chips;
        for (AppEvent& e : rx.take_all()) {
            apply_event(s, std::move(e));
            if (const Job* job = s.find_job(3)) chips.push_back(job->state.chip().label);
        }
        test::settle(s);  // what the reducer asked of the database
        return chips;
    }

    std::vector<fs::path> folders_of(std::string_view project) {
        auto store = MemoryStore::open();
        // A store that does not open and a read that fails both come back as an empty list.
        return store ? store->list_folders(project).value_or(std::vector<fs::path>{}) : std::vector<fs::path>{};
    }
    std::optional<std::string> signature_of(std::string_view project) {
        auto store = MemoryStore::open();
        // The store's answer is an optional inside a result; value_or(nullopt) folds a failed read
        // into "no signature".
        return store ? store->media_signature(project).value_or(std::nullopt) : std::nullopt;
    }

    TempDir tmp;
    fs::path card = tmp / "CARD_01";
    EventReceiver rx{[] {}};
};

TEST_F(Processing, TenItemsCountUpToTenThenDoneAndTheDefaultProjectRemembersTheRun) {
    auto plan = plan_of(10);
    AppState s = state_with_job(plan);
    start_processing(rx.sender(), 3, plan, Operation::Move, card, inline_starter());
    std::vector<std::string> chips = apply_all(s);
    std::vector<std::string> expected;
    // Both ends count: 0/10 comes before the first item and 10/10 after the last, so ten items
    // give eleven progress chips and "Done" makes twelve.
    for (int i = 0; i <= 10; ++i) expected.push_back("Processing " + std::to_string(i) + "/10");
    expected.push_back("Done");
    EXPECT_EQ(chips, expected);

    const Job& job = s.jobs[0];
    ASSERT_TRUE(job.report);
    EXPECT_EQ(job.report->succeeded.size(), 10u);
    EXPECT_EQ(job.report->rollback_path, card / "rollback.vesk");
    EXPECT_TRUE(fs::exists(card / "CLIP7_V01.mxf"));
    // No project current: everything lands under "_default".
    EXPECT_EQ(folders_of("_default"), std::vector<fs::path>{card});
    EXPECT_EQ(signature_of("_default"), media_signature(job.analysis->files));
}

TEST_F(Processing, ANamedProjectRemembersTheRunAndDropsItsStaleHistory) {
    auto plan = plan_of(2);
    AppState s = state_with_job(plan);
    s.current_project = "Show A";
    // History and report start with old values, so the checks below can tell that the finished run
    // cleared the one and replaced the other.
    s.project_history = ProjectHistory{"Show A", {}};
    s.jobs[0].report = ExecutionReport{.rollback_path = "/old/rollback.vesk"};
    start_processing(rx.sender(), 3, plan, Operation::Move, card, inline_starter());
    apply_all(s);
    EXPECT_EQ(s.jobs[0].state, JobState(JobState::Done{}));
    EXPECT_EQ(s.jobs[0].report->rollback_path, card / "rollback.vesk");  // the earlier one replaced
    EXPECT_FALSE(s.project_history);
    EXPECT_EQ(folders_of("Show A"), std::vector<fs::path>{card});
    EXPECT_TRUE(signature_of("Show A"));
    EXPECT_TRUE(folders_of("_default").empty());
}

TEST_F(Processing, AFailedRunFailsTheJobAndKeepsTheEarlierReport) {
    auto plan = plan_of(2);
    AppState s = state_with_job(plan);
    ExecutionReport earlier{.rollback_path = card / "rollback.vesk", .operation = Operation::Move};
    // The job gets a copy, which leaves `earlier` to compare with after the failure. Its path lies
    // in the card folder, not in the "gone" folder the failing run is given.
    s.jobs[0].report = earlier;
    // The journal cannot be written in a folder that does not exist, so the run never starts.
    start_processing(rx.sender(), 3, plan, Operation::Move, card / "gone", inline_starter());
    apply_all(s);
    const auto* failed = s.jobs[0].state.get_if<JobState::Failed>();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->text.empty());
    EXPECT_EQ(s.jobs[0].state.chip().label, "Failed");
    ASSERT_TRUE(s.jobs[0].report);
    EXPECT_EQ(s.jobs[0].report->rollback_path, earlier.rollback_path);
    EXPECT_TRUE(fs::exists(plan[0].file->path.path()));  // nothing touched
    EXPECT_TRUE(folders_of("_default").empty());
}

// Another run (another window, vesk-cli, another workstation) holds the folder's journal: the job
// fails with the reason instead of starting, and nothing is touched.
TEST_F(Processing, AFolderWhoseJournalIsInUseFailsTheJobWithTheReason) {
    auto plan = plan_of(2);
    AppState s = state_with_job(plan);
    // The result stays in a local variable until the test ends, so the folder is still locked when
    // start_processing() tries it.
    auto other = rollback::JournalLock::acquire(card);
    ASSERT_TRUE(other);
    start_processing(rx.sender(), 3, plan, Operation::Move, card, inline_starter());
    apply_all(s);
    const auto* failed = s.jobs[0].state.get_if<JobState::Failed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, "IO error: another run is using " + (card / "rollback.vesk").string() +
                                "; try again when it has finished");
    EXPECT_TRUE(fs::exists(plan[0].file->path.path()));
    // Neither holding the lock nor being refused leaves a rollback.vesk behind.
    EXPECT_FALSE(fs::exists(card / "rollback.vesk"));
}

// vesk-cli renaming `folder` in place, slowed down per file so that it holds the journal's lock
// for a while; its output goes nowhere.
pid_t start_slow_cli_rename(const fs::path& folder, int delay_ms) {
    std::string cli = test::cli_path().string(), command = "rename", where = folder.string();
    char* argv[] = {cli.data(), command.data(), where.data(), nullptr};
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    env_text.push_back("VESK_TEST_FILE_DELAY_MS=" + std::to_string(delay_ms));
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The window planned the card, then vesk-cli took the journal's lock and renamed the card while
// the window's run waited for it. The window's run must not carry out its plan of names that
// are gone: no Failed entries, nothing of its own in the journal, and the card is read again.
TEST_F(Processing, ARunThatWaitedForAnotherProcessesLockDoesNotCarryOutItsStalePlan) {
    fs::copy(test::fixtures_dir() / "two", card, fs::copy_options::recursive);
    std::vector<PlanItem> plan;
    for (const auto& entry : fs::directory_iterator(card)) {
        MxfFile f;
        f.path = entry.path();
        f.file_name = entry.path().filename().string();
        plan.push_back(PlanItem{f, card / ("WINDOW_" + f.file_name)});
    }
    ASSERT_FALSE(plan.empty());
    AppState s = state_with_job(plan);

    const pid_t other = start_slow_cli_rename(card, 300);
    ASSERT_GT(other, 0);
    // The other run holds the lock once it has journalled its run.
    for (int i = 0; i < 500 && !fs::exists(card / "rollback.vesk"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(card / "rollback.vesk"));
    start_processing(rx.sender(), 3, plan, Operation::Move, card, inline_starter());
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    apply_all(s);

    const auto journal = nlohmann::json::parse(test::read_file(card / "rollback.vesk"));
    ASSERT_EQ(journal["runs"].size(), 1u) << journal.dump();  // the other process's run alone
    for (const auto& run : journal["runs"])
        for (const auto& entry : run["entries"]) EXPECT_NE(entry["status"], "Failed") << entry.dump();
    for (const PlanItem& item : plan) EXPECT_FALSE(fs::exists(item.target.path())) << item.target.path();
    const Job& job = s.jobs[0];
    EXPECT_TRUE(job.state.is<JobState::Analyzing>());
    EXPECT_EQ(job.notice, std::string(folder_changed_text));
    EXPECT_FALSE(job.report);
    ASSERT_EQ(s.job_runs.size(), 1u);
    EXPECT_EQ(s.job_runs[0].kind, JobRun::Kind::Analyse);
}

// Whatever moved a file of the plan away (another tool, the user in a file manager), the whole
// plan is refused before the first file is touched: a half-run of a plan the folder no longer
// matches would leave names the preview never showed.
TEST_F(Processing, APlanWithAFileRenamedAwayTouchesNothing) {
    auto plan = plan_of(3);
    AppState s = state_with_job(plan);
    fs::rename(plan[1].file->path.path(), card / "renamed_by_hand.mxf");
    start_processing(rx.sender(), 3, plan, Operation::Move, card, inline_starter());
    apply_all(s);
    EXPECT_TRUE(fs::exists(plan[0].file->path.path()));
    EXPECT_TRUE(fs::exists(plan[2].file->path.path()));
    for (const PlanItem& item : plan) EXPECT_FALSE(fs::exists(item.target.path()));
    EXPECT_FALSE(fs::exists(card / "rollback.vesk"));
    EXPECT_FALSE(fs::exists(card / rollback::lock_file_name));
    EXPECT_TRUE(s.jobs[0].state.is<JobState::Analyzing>());
    EXPECT_TRUE(folders_of("_default").empty());
    // The Jobs column says why nothing ran; the next run's start takes the notice away.
    const std::string html = ui::render_html(components::job_card(s.jobs[0], true));
    EXPECT_NE(html.find("Files of this plan were renamed or moved before it could start"), std::string::npos) << html;
    apply_event(s, AppEvent::ProcessingProgress{3, 0, 2});
    EXPECT_FALSE(s.jobs[0].notice);
}

TEST_F(Processing, AJobRemovedWhileProcessingIgnoresItsMessagesAndLeavesNoMemory) {
    auto plan = plan_of(3);
    AppState s = state_with_job(plan);
    // With the job gone before the run starts, every message arrives for an id the state no longer
    // knows, just as after a removal midway.
    s.jobs.clear();
    s.selected.reset();
    start_processing(rx.sender(), 3, plan, Operation::Move, card, inline_starter());
    AppState before = s;
    apply_all(s);
    EXPECT_TRUE(s.jobs.empty());
    EXPECT_EQ(s.next_job_id, before.next_job_id);
    // The run itself went on: no cancellation.
    EXPECT_TRUE(fs::exists(card / "CLIP0_V01.mxf"));
    EXPECT_TRUE(folders_of("_default").empty());
    EXPECT_FALSE(signature_of("_default"));
}

TEST_F(Processing, ProgressOverwritesWhateverStateTheJobIsIn) {
    AppState s = state_with_job({});
    s.jobs[0].state = JobState::Done{};
    apply_event(s, AppEvent::ProcessingProgress{3, 4, 9});
    EXPECT_EQ(s.jobs[0].state.chip().label, "Processing 4/9");
    apply_event(s, AppEvent::ProcessingProgress{8, 1, 1});  // no such job
    EXPECT_EQ(s.jobs[0].state.chip().label, "Processing 4/9");
}

TEST_F(Processing, AThreadThatCannotStartFailsTheJobWithTheSystemText) {
    ThreadStarter refuse = [](std::function<void()>) {
        // Throws without calling the work, as std::thread does when no thread can be had. EAGAIN
        // is 11 on Linux, which is the number in the expected text.
        throw std::system_error(EAGAIN, std::generic_category());
    };
    auto plan = plan_of(1);
    AppState s = state_with_job(plan);
    start_processing(rx.sender(), 3, plan, Operation::Move, card, refuse);
    apply_all(s);
    EXPECT_EQ(s.jobs[0].state, JobState(JobState::Failed{"Resource temporarily unavailable (os error 11)"}));
    EXPECT_TRUE(fs::exists(plan[0].file->path.path()));
}

TEST_F(Processing, AnUnusableDatabaseStillEndsTheRunDone) {
    fs::create_directories(tmp / "vesk.db");  // a folder where the database file should be
    auto plan = plan_of(1);
    AppState s = state_with_job(plan);
    start_processing(rx.sender(), 3, plan, Operation::Move, card, inline_starter());
    apply_all(s);
    // Failing to remember the run must not turn it into a failed one: its files have moved, and
    // the report holds the path needed to roll them back.
    EXPECT_EQ(s.jobs[0].state, JobState(JobState::Done{}));
    EXPECT_TRUE(s.jobs[0].report);
}

}  // namespace
}  // namespace vesk
