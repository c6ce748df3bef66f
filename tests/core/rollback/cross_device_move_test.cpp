// Moves between file systems (a card offloaded to a RAID): the rename cannot cross, so the file
// is copied durably, checked and only then removed. Each test mounts a small tmpfs of its own as
// the other file system, which needs root; without it the tests skip.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "core/rollback/execute_plan.h"
#include "core/rollback/file_operation.h"
#include "core/rollback/history_file.h"
#include "core/rollback/undo.h"
#include "tests/core/rollback/rollback_test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::plan_item;
using test::read_file;
using test::run_command;
using test::TempDir;
using test::write_file;

// A tmpfs of the given size mounted on a fresh folder, unmounted again at the end.
class OtherFileSystem {
public:
    explicit OtherFileSystem(const std::string& size, bool read_only = false) {
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", read_only ? MS_RDONLY : 0,
                           ("size=" + size + ",mode=0755").c_str()) == 0;
    }
    ~OtherFileSystem() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const fs::path& path() const { return dir_.path(); }
    fs::path operator/(const fs::path& p) const { return dir_ / p; }
    // Remounts read-only (a write-protected card) or read-write.
    bool set_read_only(bool read_only) {
        return ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_REMOUNT | (read_only ? MS_RDONLY : 0), nullptr) == 0;
    }

private:
    TempDir dir_;
    bool mounted_ = false;
};

#define REQUIRE_MOUNT(fs_)                                                                                      \
    if (!(fs_).mounted()) GTEST_SKIP() << "needs root to mount a second file system (tmpfs): skipped"

std::string random_bytes(std::size_t n, unsigned seed = 7) {
    std::mt19937_64 engine(seed);
    std::string s(n, '\0');
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        const auto v = engine();
        std::memcpy(s.data() + i, &v, 8);
    }
    return s;
}

// The second opinion on content: cmp(1).
bool same_content(const fs::path& a, const fs::path& b) {
    return run_command({"/usr/bin/cmp", "-s", a.string(), b.string()}).exit_status == 0;
}

bool is_device_crossing(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

TEST(CrossDeviceMove, MovesTheFileWholeWithItsOwnerPermissionsAndTimes) {
    TempDir card;
    OtherFileSystem raid("64m");
    REQUIRE_MOUNT(raid);
    ASSERT_TRUE(is_device_crossing(card.path(), raid.path()));
    const fs::path source = card / "A001C003_240314_R1AB.V01.5A3C1B2D.mxf";
    write_file(source, random_bytes(3 << 20));
    write_file(card / "reference", read_file(source));
    ASSERT_EQ(::chown(source.c_str(), 1234, 2345), 0);
    ::chmod(source.c_str(), 0640);
    const struct timespec times[2] = {{1710400000, 0}, {1710412345, 678000000}};
    ::utimensat(AT_FDCWD, source.c_str(), times, 0);
    EXPECT_EQ(rename_no_replace(source, raid / "CLIP_V01.mxf").error().os_error(), EXDEV);

    auto moved = execute_file_operation(source, raid / "CLIP_V01.mxf", Operation::Move);
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_FALSE(fs::exists(source));
    EXPECT_TRUE(same_content(card / "reference", raid / "CLIP_V01.mxf"));
    struct stat st {};
    ASSERT_EQ(::stat((raid / "CLIP_V01.mxf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1710412345);
    EXPECT_EQ(st.st_mtim.tv_nsec, 678000000);
    // Never over a taken name, across file systems too.
    write_file(card / "second.mxf", "second");
    auto refused = execute_file_operation(card / "second.mxf", raid / "CLIP_V01.mxf", Operation::Move);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().payload(), "File exists (os error 17)");
    EXPECT_TRUE(same_content(card / "reference", raid / "CLIP_V01.mxf"));
    EXPECT_EQ(read_file(card / "second.mxf"), "second");
}

// A run that moves to another drive is journalled as a move, and undo moves the files back the
// same way.
TEST(CrossDeviceMove, ARunMovesToAnotherDriveAndUndoMovesBack) {
    TempDir card;
    OtherFileSystem raid("64m");
    REQUIRE_MOUNT(raid);
    const std::vector<std::string> names = {"A001C003_240314_R1AB.V01.5A3C1B2D.mxf", "A001C003_240314_R1AB.A01.5A3C1B2E.mxf"};
    std::vector<PlanItem> plan;
    for (std::size_t i = 0; i < names.size(); ++i) {
        write_file(card / names[i], random_bytes((1 << 20) + i, static_cast<unsigned>(i)));
        write_file(card / (names[i] + ".ref"), read_file(card / names[i]));
        plan.push_back(plan_item(card / names[i], raid / ("DAY1_CLIP_" + std::to_string(i) + ".mxf")));
    }
    auto report = execute_plan(plan, Operation::Move, raid.path(), {});
    ASSERT_TRUE(report) << report.error().display();
    EXPECT_TRUE(report->failed.empty()) << report->failed.front().second;
    EXPECT_TRUE(report->verification.empty());
    EXPECT_EQ(rollback::load_history(raid.path()).value().runs.back().operation, "move");
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(fs::exists(card / names[i]));
        EXPECT_TRUE(same_content(card / (names[i] + ".ref"), raid / ("DAY1_CLIP_" + std::to_string(i) + ".mxf")));
    }

    auto outcomes = rollback::execute_from(raid.path(), 0);
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    ASSERT_EQ(outcomes->size(), names.size());
    for (const auto& o : *outcomes) EXPECT_TRUE(o.outcome) << o.outcome.error();
    for (const auto& name : names) EXPECT_TRUE(same_content(card / (name + ".ref"), card / name)) << name;
    EXPECT_EQ(names_in(raid.path()), std::vector<std::string>{"rollback.vesk"});
}

// A destination that fills up fails the file with the system's text and keeps no partial file;
// the source stays whole where it was. For a copy as for a move.
TEST(CrossDeviceMove, AFullDestinationKeepsNoPartialFileAndTheSourceStays) {
    TempDir card;
    OtherFileSystem raid("1m");
    REQUIRE_MOUNT(raid);
    write_file(card / "big.mxf", random_bytes(3 << 20));
    write_file(card / "reference", read_file(card / "big.mxf"));
    for (Operation operation : {Operation::Move, Operation::Copy}) {
        auto result = execute_file_operation(card / "big.mxf", raid / "BIG_V01.mxf", operation);
        ASSERT_FALSE(result) << to_text(operation);
        EXPECT_EQ(result.error().payload(), "No space left on device (os error 28)") << to_text(operation);
        EXPECT_TRUE(names_in(raid.path()).empty()) << to_text(operation);
        EXPECT_TRUE(same_content(card / "reference", card / "big.mxf")) << to_text(operation);
    }
    // The space of the failed copy was given back: a small file still fits.
    write_file(card / "small.mxf", "small");
    EXPECT_TRUE(execute_file_operation(card / "small.mxf", raid / "SMALL_V01.mxf", Operation::Move));
}

// A write-protected card: the copy is made but the source cannot be removed, so the move does
// not happen: the copy is removed again and the file stays on the card.
TEST(CrossDeviceMove, ASourceThatCannotBeRemovedKeepsTheMoveFromHappening) {
    TempDir raid;
    OtherFileSystem card("8m");
    REQUIRE_MOUNT(card);
    write_file(card / "clip.mxf", random_bytes(1 << 20));
    write_file(raid / "reference", read_file(card / "clip.mxf"));
    ASSERT_TRUE(card.set_read_only(true));
    auto result = execute_file_operation(card / "clip.mxf", raid / "CLIP_V01.mxf", Operation::Move);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().payload(), "Read-only file system (os error 30)");
    EXPECT_EQ(names_in(raid.path()), std::vector<std::string>{"reference"});
    EXPECT_TRUE(same_content(raid / "reference", card / "clip.mxf"));
    ASSERT_TRUE(card.set_read_only(false));
}

// A file that grows while it is copied (a recorder still writing it) is not moved: the copy
// would miss the end. Large files report their bytes while they are copied.
TEST(CrossDeviceMove, ASourceChangingDuringTheCopyIsNotRemovedAndBytesAreReported) {
    TempDir card;
    OtherFileSystem raid("200m");
    REQUIRE_MOUNT(raid);
    const std::size_t size = (64u << 20) + (1u << 20);
    write_file(card / "growing.mxf", random_bytes(size));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    auto result = move_file(card / "growing.mxf", raid / "GROWING_V01.mxf", [&](std::uint64_t copied, std::uint64_t total) {
        if (reports.empty()) {
            std::FILE* f = std::fopen((card / "growing.mxf").c_str(), "ab");
            std::fputs("more essence", f);
            std::fclose(f);
        }
        reports.emplace_back(copied, total);
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().payload(), (card / "growing.mxf").string() + " changed while it was being copied to " +
                                       (raid / "GROWING_V01.mxf").string() +
                                       "; the copy was removed and the file left where it was");
    EXPECT_TRUE(names_in(raid.path()).empty());
    EXPECT_EQ(fs::file_size(card / "growing.mxf"), size + 12);
    ASSERT_FALSE(reports.empty());
    EXPECT_GT(reports.front().first, 0u);
    EXPECT_LT(reports.front().first, size);
    EXPECT_EQ(reports.front().second, size);

    // Through a run: the reports made while the file is copied say so and count the bytes.
    ASSERT_EQ(::truncate((card / "growing.mxf").c_str(), static_cast<off_t>(size)), 0);
    std::vector<FileProgress> progress;
    auto report = execute_plan({plan_item(card / "growing.mxf", raid / "CLIP_V01.mxf")}, Operation::Move, raid.path(),
                               [&](const FileProgress& p) { progress.push_back(p); });
    ASSERT_TRUE(report) << report.error().display();
    ASSERT_TRUE(report->failed.empty()) << report->failed.front().second;
    ASSERT_GE(progress.size(), 2u);
    EXPECT_TRUE(progress.front().copying);
    EXPECT_EQ(progress.front().done, 0u);
    EXPECT_GT(progress.front().bytes_copied, 0u);
    EXPECT_LT(progress.front().bytes_copied, size);
    EXPECT_EQ(progress.front().bytes_total, size);
    EXPECT_FALSE(progress.back().copying);
    EXPECT_EQ(progress.back().done, 1u);
}

// A move killed at any moment leaves the file complete in at least one place, and never a
// partial file under the new name.
TEST(CrossDeviceMove, AKillAtAnyMomentLeavesTheFileWholeInOnePlaceAtLeast) {
    TempDir card;
    OtherFileSystem raid("64m");
    REQUIRE_MOUNT(raid);
    write_file(card / "reference", random_bytes(24u << 20));
    const fs::path source = card / "clip.mxf", target = raid / "CLIP_V01.mxf";

    // How long one move takes here, to spread the kills over it.
    fs::copy_file(card / "reference", source);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(move_file(source, target));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    fs::remove(target);

    std::mt19937 engine(11);
    int whole_at_source = 0, whole_at_target = 0;
    for (int trial = 0; trial < 16; ++trial) {
        fs::copy_file(card / "reference", source);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Every other trial the way of drives without unnamed files (exFAT): a hidden
            // partial file, renamed to the media's name once complete.
            if (trial % 2 == 1) ::setenv("VESK_TEST_NO_UNNAMED_FILES", "1", 1);
            ::_exit(move_file(source, target) ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(engine() % (took.count() * 5 / 4 + 1)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const bool at_source = fs::exists(source), at_target = fs::exists(target);
        ASSERT_TRUE(at_source || at_target) << "trial " << trial << ": the file is in neither place";
        if (at_source) {
            EXPECT_TRUE(same_content(card / "reference", source)) << "trial " << trial;
        }
        if (at_target) {
            EXPECT_TRUE(same_content(card / "reference", target)) << "trial " << trial;
        }
        whole_at_source += at_source;
        whole_at_target += at_target;
        fs::remove(source);
        fs::remove(target);
        for (const auto& name : names_in(raid.path())) {
            EXPECT_TRUE(trial % 2 == 1 && name.starts_with(".vesk-partial-")) << "trial " << trial << ": " << name;
            fs::remove(raid / name);
        }
    }
    RecordProperty("whole_at_source", whole_at_source);
    RecordProperty("whole_at_target", whole_at_target);
}

}  // namespace
}  // namespace vesk
