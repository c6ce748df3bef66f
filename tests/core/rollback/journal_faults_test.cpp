// The journal under faults a shared media drive meets: a drive that is or becomes full, two runs
// on one folder at once (threads of one process, or two processes), and journals too large to read.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/rollback/execute_plan.h"
#include "core/rollback/history_file.h"
#include "core/rollback/history_json.h"
#include "core/rollback/journal_lock.h"
#include "core/rollback/journal_reservation.h"
#include "core/rollback/undo.h"
#include "tests/core/rollback/rollback_test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::names_in;
using test::plan_item;
using test::read_file;
using test::TempDir;
using test::write_file;

// A tmpfs of a few hundred KiB mounted on a fresh folder (needs root).
class SmallDrive {
public:
    explicit SmallDrive(const std::string& size) {
        if (::geteuid() != 0) return;
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDrive() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    fs::path operator/(const fs::path& p) const { return dir_ / p; }
    const fs::path& path() const { return dir_.path(); }

    // Writes a filler file until the drive has no block left.
    void fill() {
        int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }
    void unfill() { fs::remove(dir_ / "filler"); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

#define REQUIRE_SMALL_DRIVE(drive) \
    if (!(drive).mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root"

std::vector<PlanItem> rename_plan(const fs::path& folder, int count) {
    std::vector<PlanItem> plan;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        write_file(folder / ("A001C00" + n + "_240314_R1AB.V01.mxf"), "clip " + n);
        plan.push_back(plan_item(folder / ("A001C00" + n + "_240314_R1AB.V01.mxf"), folder / ("DAY1_C" + n + ".V01.mxf")));
    }
    return plan;
}

std::vector<std::string> media_names(const fs::path& folder) {
    auto names = names_in(folder);
    std::erase_if(names, [](const std::string& n) { return !n.ends_with(".mxf"); });
    return names;
}

TEST(FullDrive, AFullDriveRefusesTheRunBeforeAnyFileIsTouched) {
    SmallDrive drive("256k");
    REQUIRE_SMALL_DRIVE(drive);
    auto plan = rename_plan(drive.path(), 30);
    const auto before = media_names(drive.path());
    drive.fill();
    auto report = execute_plan(plan, Operation::Move, drive.path(), {});
    ASSERT_FALSE(report);
    EXPECT_NE(report.error().display().find("No space left on device (os error 28)"), std::string::npos)
        << report.error().display();
    EXPECT_EQ(media_names(drive.path()), before);
    EXPECT_EQ(names_in(drive.path()).size(), before.size() + 1);  // the filler; no journal, no temporary
}

// Copies that fill the destination fail one by one with the system's text and leave nothing
// partial; the journal, whose room was reserved first, still records every outcome, and the
// copies can be undone on the full drive.
TEST(FullDrive, CopiesThatFillTheDestinationAreAllRecorded) {
    SmallDrive drive("512k");
    REQUIRE_SMALL_DRIVE(drive);
    TempDir source;
    std::vector<PlanItem> plan;
    for (int i = 0; i < 24; ++i) {
        const fs::path from = source / ("C" + std::to_string(i) + ".A01.mxf");
        write_file(from, std::string(48 * 1024, static_cast<char>('a' + i)));
        plan.push_back(plan_item(from, drive / ("DAY1_C" + std::to_string(i) + ".A01.mxf")));
    }
    auto report = execute_plan(plan, Operation::Copy, drive.path(), {});
    ASSERT_TRUE(report) << report.error().display();
    EXPECT_FALSE(report->journal_error) << *report->journal_error;
    ASSERT_FALSE(report->succeeded.empty());
    ASSERT_FALSE(report->failed.empty());
    EXPECT_EQ(report->succeeded.size() + report->failed.size(), plan.size());
    for (const auto& [source_path, error] : report->failed) EXPECT_EQ(error, "No space left on device (os error 28)");
    EXPECT_EQ(media_names(drive.path()).size(), report->succeeded.size());  // nothing partial
    auto run = rollback::load_history(drive.path()).value().runs[0];
    EXPECT_EQ(run.count_status(EntryStatus::Done), report->succeeded.size());
    EXPECT_EQ(run.count_status(EntryStatus::Failed), report->failed.size());

    auto outcomes = rollback::execute_from(drive.path(), 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    EXPECT_EQ(outcomes->size(), report->succeeded.size());
    EXPECT_TRUE(media_names(drive.path()).empty());
    EXPECT_EQ(names_in(source.path()).size(), plan.size());
}

// Copies that filled the destination to the last block: their undo only frees room, so it
// needs none to start (the journal's room is taken once the first copies are gone).
TEST(FullDrive, AnUndoThatDeletesCopiesRunsOnAFullDrive) {
    SmallDrive drive("512k");
    REQUIRE_SMALL_DRIVE(drive);
    TempDir source;
    std::vector<PlanItem> plan;
    for (int i = 0; i < 6; ++i) {
        const fs::path from = source / ("A001C00" + std::to_string(i) + "_240314_R1AB.V01.mxf");
        write_file(from, std::string(48 * 1024, static_cast<char>('a' + i)));
        plan.push_back(plan_item(from, drive / ("DAY1_C" + std::to_string(i) + ".V01.mxf")));
    }
    auto report = execute_plan(plan, Operation::Copy, drive.path(), {});
    ASSERT_TRUE(report) << report.error().display();
    ASSERT_EQ(report->succeeded.size(), plan.size());
    drive.fill();

    auto outcomes = rollback::execute_from(drive.path(), 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    EXPECT_EQ(outcomes->size(), plan.size());
    for (const auto& o : *outcomes) EXPECT_TRUE(o.outcome) << o.outcome.error();
    EXPECT_TRUE(media_names(drive.path()).empty());
    EXPECT_EQ(names_in(source.path()).size(), plan.size());
    const RollbackHistory history = rollback::load_history(drive.path()).value();
    EXPECT_EQ(history.runs[0].count_status(EntryStatus::RolledBack), plan.size());
}

TEST(FullDrive, AnUndoOnAFullDriveLeavesFilesAndJournalAgreeing) {
    SmallDrive drive("256k");
    REQUIRE_SMALL_DRIVE(drive);
    auto plan = rename_plan(drive.path(), 30);
    auto report = execute_plan(plan, Operation::Move, drive.path(), {});
    ASSERT_TRUE(report) << report.error().display();
    const auto renamed = media_names(drive.path());
    const std::string journal = read_file(drive / "rollback.vesk");
    drive.fill();
    auto refused = rollback::execute_from(drive.path(), 0);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().display().find("No space left on device (os error 28)"), std::string::npos);
    EXPECT_EQ(media_names(drive.path()), renamed);
    EXPECT_EQ(read_file(drive / "rollback.vesk"), journal);

    drive.unfill();
    auto outcomes = rollback::execute_from(drive.path(), 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    EXPECT_EQ(outcomes->size(), plan.size());
    EXPECT_EQ(rollback::load_history(drive.path()).value().runs[0].count_status(EntryStatus::RolledBack), plan.size());
}

// Two runs on one folder at the same time: the second waits for the first's lock, then adds its
// own run to the journal the first saved, so neither record is lost.
TEST(JournalLock, ASecondRunWaitsAndKeepsTheFirstRunsRecord) {
    TempDir dir;
    auto first_plan = rename_plan(dir.path(), 4);
    write_file(dir / "B.mxf", "b");
    std::atomic<bool> first_started = false;
    Result<ExecutionReport> first = fail(Error::io(EINVAL));
    std::thread first_run([&] {
        first = execute_plan(first_plan, Operation::Move, dir.path(), [&](const FileProgress&) {
            first_started = true;
            std::this_thread::sleep_for(100ms);  // 400 ms in all: within the second run's wait
        });
    });
    while (!first_started) std::this_thread::sleep_for(1ms);
    auto second = execute_plan({plan_item(dir / "B.mxf", dir / "B2.mxf")}, Operation::Move, dir.path(), {});
    first_run.join();
    ASSERT_TRUE(first) << first.error().display();
    ASSERT_TRUE(second) << second.error().display();
    auto history = rollback::load_history(dir.path()).value();
    ASSERT_EQ(history.runs.size(), 2u);
    EXPECT_EQ(history.runs[0].count_status(EntryStatus::Done), 4u);
    EXPECT_EQ(history.runs[1].count_status(EntryStatus::Done), 1u);
    EXPECT_FALSE(fs::exists(dir / ".rollback.vesk.lock"));
}

// A lock moved onto another lets go of the one it held (its file gone, its folder free for the
// next run) and keeps the moved one until it ends.
TEST(JournalLock, MoveAssignmentReleasesTheLockItHeldAndKeepsTheMovedOne) {
    TempDir first_dir, second_dir;
    auto held = rollback::JournalLock::acquire(first_dir.path());
    auto moved = rollback::JournalLock::acquire(second_dir.path());
    ASSERT_TRUE(held && moved);
    *held = std::move(*moved);
    EXPECT_FALSE(fs::exists(first_dir / ".rollback.vesk.lock"));
    EXPECT_TRUE(rollback::JournalLock::acquire(first_dir.path(), 0ms));
    EXPECT_TRUE(fs::exists(second_dir / ".rollback.vesk.lock"));
    EXPECT_FALSE(rollback::JournalLock::acquire(second_dir.path(), 0ms));
    { auto ended = std::move(*held); }
    EXPECT_FALSE(fs::exists(second_dir / ".rollback.vesk.lock"));
    EXPECT_TRUE(rollback::JournalLock::acquire(second_dir.path(), 0ms));
}

// Another process holds the journal: a run and an undo give up after a short wait with a text
// that says why, touching nothing.
TEST(JournalLock, ARunOrUndoWhileAnotherProcessHoldsTheJournalFailsClearly) {
    TempDir dir;
    auto plan = rename_plan(dir.path(), 3);
    ASSERT_TRUE(execute_plan(plan, Operation::Move, dir.path(), {}));
    write_file(dir / "X.mxf", "x");
    const std::string journal = read_file(dir / "rollback.vesk");

    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t holder = ::fork();
    if (holder == 0) {
        auto lock = rollback::JournalLock::acquire(dir.path());
        char c = lock ? 'y' : 'n';
        ssize_t sent = ::write(ready[1], &c, 1);
        ssize_t told = ::read(release[0], &c, 1);  // until the test is done with the lock held
        ::_exit(sent == 1 && told >= 0 ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    const auto names = names_in(dir.path());  // with the holder's lock file
    const std::string expected = "IO error: another run is using " + (dir / "rollback.vesk").string() +
                                 "; try again when it has finished";
    auto run = execute_plan({plan_item(dir / "X.mxf", dir / "Y.mxf")}, Operation::Move, dir.path(), {});
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().display(), expected);
    auto undo = rollback::execute_from(dir.path(), 0);
    ASSERT_FALSE(undo);
    EXPECT_EQ(undo.error().display(), expected);
    EXPECT_EQ(names_in(dir.path()), names);
    EXPECT_EQ(read_file(dir / "rollback.vesk"), journal);

    EXPECT_EQ(::write(release[1], "x", 1), 1);
    ::waitpid(holder, nullptr, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
    EXPECT_TRUE(rollback::execute_from(dir.path(), 0));  // the lock went with the holder
}

TEST(JournalSize, AJournalOverTheLimitIsRefusedUnread) {
    TempDir dir;
    write_file(dir / "rollback.vesk", "{\"runs\": [");
    fs::resize_file(dir / "rollback.vesk", (std::uintmax_t{192} << 20) + 1);  // sparse: no time, no space
    write_file(dir / "A.mxf", "a");
    const std::string expected = (dir / "rollback.vesk").string() +
                                 " is larger than 192 MiB, the most a rollback file may hold to be read; move it "
                                 "out of the folder to start a new one";
    auto history = rollback::load_history(dir.path());
    ASSERT_FALSE(history);
    EXPECT_EQ(history.error().display(), expected);
    auto run = execute_plan({plan_item(dir / "A.mxf", dir / "B.mxf")}, Operation::Move, dir.path(), {});
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().display(), expected);
    EXPECT_TRUE(fs::exists(dir / "A.mxf"));
}

TEST(JournalSize, ARunThatWouldOutgrowTheLimitIsRefusedBeforeItStarts) {
    TempDir dir;
    write_file(dir / "A.mxf", "a");
    std::vector<PlanItem> plan{plan_item(dir / "A.mxf", dir / "B.mxf")};
    const std::string deep = (dir / std::string(200, 'd')).string();
    for (int i = 0; plan.size() < 80000; ++i)  // 80,000 entries of two 420-byte paths each
        plan.push_back(plan_item(deep + "/" + std::string(200, 'x') + std::to_string(i) + ".mxf",
                                 deep + "/" + std::string(200, 'y') + std::to_string(i) + ".mxf"));
    auto run = execute_plan(plan, Operation::Move, dir.path(), {});
    ASSERT_FALSE(run);
    const std::string journal = (dir / "rollback.vesk").string();
    EXPECT_EQ(run.error().display(), "a run of 80000 files would make " + journal +
                                         " about 74.1 MiB (it holds 0.0 MiB now), more than the 64.0 MiB a rollback "
                                         "file may hold; process the folders in smaller jobs of fewer files each, or "
                                         "move " + journal + " out of the folder to start a new one");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"A.mxf"});
}

// The limit is checked against the journal the run really makes, not a worst case: 100,000
// camera files in one run fit, as a journal of some 30 MB.
TEST(JournalSize, ARunOfAHundredThousandCameraFilesFits) {
    TempDir dir;
    std::vector<std::pair<fs::path, fs::path>> pairs;
    const fs::path card = "/media/SHUTTLE_01/Avid MediaFiles/MXF/1";
    for (int i = 0; i < 100000; ++i) {
        const std::string n = std::to_string(100000 + i).substr(1);
        pairs.emplace_back(card / ("A001C" + n + "_240314_R1AB.V01.6C3F1A2B.mxf"),
                           card / ("DAY1_A001C" + n + "_SC12_T3.V01.mxf"));
    }
    std::vector<RollbackRecord> runs{rollback::planned_run(pairs, "move", card)};
    for (auto& e : runs[0].entries) e.original_identity = FileIdentity{66306, 1234567, 123456789, 1710410400123456789};
    EXPECT_TRUE(rollback::check_new_run_fits(runs, card / "rollback.vesk"));
    for (auto& e : runs[0].entries) e.status = EntryStatus::Done;
    const std::uint64_t size = rollback::journal_size(runs);
    EXPECT_LT(size, std::uint64_t{40} << 20);
    const std::uint64_t written = rollback::history_to_json(RollbackHistory{runs}).value().size();
    EXPECT_GE(size, written);
    EXPECT_LE(size, written + 64);
}

}  // namespace
}  // namespace vesk
