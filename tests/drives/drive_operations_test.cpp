// Renames, copies, moves and undos with vesk-cli on real drives of the kinds media lives on:
// exFAT, FAT32, NTFS (FUSE drivers that refuse RENAME_NOREPLACE, hard links on FAT, O_TMPFILE,
// fallocate on FAT, permission bits on FAT) and an sshfs share. Contents are compared with
// cmp against copies kept on the local disk.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/rollback/file_operation.h"
#include "core/rollback/partial_files.h"
#include "tests/drives/drive_test_support.h"
#include "tests/support/mounted_drive.h"

extern char** environ;

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A camera card's clip under the names cameras give (the fixture media renamed), in `folder`.
// Written plainly: std::filesystem's copy fails on FAT, which refuses chmod.
void make_card(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path card = fixtures_dir() / "card";
    write_file(folder / "A001C003_240314_R1AB.V01.9F17E26A.mxf", read_file(card / "A001C003_V01.9F17E26A.mxf"));
    write_file(folder / "A001C003_240314_R1AB.A01.6B0A5105.mxf", read_file(card / "A001C003_A01.6B0A5105.mxf"));
    write_file(folder / "A001C003_240314_R1AB.A02.5D71EE9C.mxf", read_file(card / "A001C003_A02.5D71EE9C.mxf"));
}

// Nothing of a run's own left behind: no partial copies, no reservations, no lock files.
void expect_no_leftovers(const fs::path& folder) {
    for (const auto& name : names_in(folder))
        EXPECT_FALSE(name.starts_with(".vesk-partial-") || name.starts_with(".rollback.vesk."))
            << name << " left in " << folder;
}

class DriveOperations : public ::testing::TestWithParam<DriveKind> {};

TEST_P(DriveOperations, RenameInPlaceAndUndo) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    make_card(local / "original");
    const fs::path card = *drive / "A001";
    make_card(card);

    auto r = cli({"rename", card.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    json report = parsed(r);
    ASSERT_EQ(report["succeeded"].size(), 3u) << r.out;
    for (const auto& item : report["succeeded"]) {
        EXPECT_FALSE(fs::exists(item["source"].get<std::string>()));
        EXPECT_TRUE(same_bytes(local / "original" / fs::path(item["source"].get<std::string>()).filename(),
                               item["target"].get<std::string>()));
    }
    EXPECT_TRUE(report["verification"].empty()) << r.out;
    expect_no_leftovers(card);

    auto undo = cli({"undo", card.string(), "--to", "0"});
    ASSERT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    expect_same_media(local / "original", card);
    expect_no_leftovers(card);
}

TEST_P(DriveOperations, CopyOntoTheDriveAndUndo) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    const fs::path card = local / "A001";
    make_card(card);
    make_card(local / "original");
    const fs::path dest = *drive / "Media";
    fs::create_directories(dest);

    auto r = cli({"rename", "--dest", dest.string(), card.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    json report = parsed(r);
    ASSERT_EQ(report["succeeded"].size(), 3u) << r.out;
    for (const auto& item : report["succeeded"])
        EXPECT_TRUE(same_bytes(item["source"].get<std::string>(), item["target"].get<std::string>()));
    expect_same_media(local / "original", card);  // a copy leaves the card alone
    expect_no_leftovers(dest);

    auto undo = cli({"undo", dest.string(), "--to", "0"});
    ASSERT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    EXPECT_TRUE(media_in(dest).empty());
    expect_same_media(local / "original", card);
}

TEST_P(DriveOperations, MoveBetweenDrivesAndUndoBack) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    const fs::path card = local / "A001";
    make_card(card);
    make_card(local / "original");
    const fs::path dest = *drive / "Media";
    fs::create_directories(dest);

    auto r = cli({"rename", "--dest", dest.string(), "--operation", "move", card.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    json report = parsed(r);
    ASSERT_EQ(report["succeeded"].size(), 3u) << r.out;
    EXPECT_TRUE(media_in(card).empty());
    for (const auto& item : report["succeeded"])
        EXPECT_TRUE(same_bytes(local / "original" / fs::path(item["source"].get<std::string>()).filename(),
                               item["target"].get<std::string>()));
    expect_no_leftovers(dest);

    auto undo = cli({"undo", dest.string(), "--to", "0"});
    ASSERT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    expect_same_media(local / "original", card);
    EXPECT_TRUE(media_in(dest).empty());
    expect_no_leftovers(dest);
}

// A copy that learns the drive makes no unnamed files writes its bytes once: under a hidden
// name, then renamed. Its progress climbs once to the file's size and never starts over.
TEST_P(DriveOperations, ACopyWritesEachByteOnce) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    make_card(local / "A001");
    const fs::path source = local / "A001" / "A001C003_240314_R1AB.V01.9F17E26A.mxf";
    std::uint64_t completions = 0, restarts = 0, last = 0;
    auto copied = execute_file_operation(source, *drive / "A001_C003_V01.mxf", Operation::Copy,
                                         [&](std::uint64_t done, std::uint64_t size) {
                                             if (done < last) ++restarts;
                                             if (done == size) ++completions;
                                             last = done;
                                         });
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(restarts, 0u);
    EXPECT_EQ(completions, 1u);
    EXPECT_EQ(last, fs::file_size(source));
    EXPECT_TRUE(same_bytes(source, *drive / "A001_C003_V01.mxf"));
    expect_no_leftovers(drive->path());
}

// A taken name is never replaced, whichever way the drive offers of refusing it; a name that
// differs only in case is the same file on exFAT and FAT, and renaming to it is allowed there.
TEST_P(DriveOperations, ARenameNeverReplacesATakenName) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    write_file(*drive / "A001C003_240314_R1AB.V01.9F17E26A.mxf", "source");
    write_file(*drive / "A001_C003_V01.mxf", "taken");
    RunFolders folders;
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second uses what the first learnt of the drive
        auto refused = rename_no_replace(*drive / "A001C003_240314_R1AB.V01.9F17E26A.mxf", *drive / "A001_C003_V01.mxf",
                                         folders);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().os_error(), EEXIST);
    }
    EXPECT_EQ(read_file(*drive / "A001_C003_V01.mxf"), "taken");
    EXPECT_EQ(read_file(*drive / "A001C003_240314_R1AB.V01.9F17E26A.mxf"), "source");
    ASSERT_TRUE(rename_no_replace(*drive / "A001C003_240314_R1AB.V01.9F17E26A.mxf", *drive / "A001_C003_V02.mxf", folders));
    EXPECT_EQ(read_file(*drive / "A001_C003_V02.mxf"), "source");
    // What the folder's drive refused was learnt once and kept for the other renames: these
    // FUSE drivers take no RENAME_NOREPLACE, and FAT and exFAT have no hard links either.
    const auto way = (*folders.folder_of(*drive / "A001_C003_V02.mxf"))->no_replace_way;
    const bool links = GetParam() == DriveKind::Ntfs || GetParam() == DriveKind::Sshfs;
    EXPECT_EQ(way, links ? NoReplaceWay::HardLink : NoReplaceWay::Placeholder);
    EXPECT_EQ(names_in(drive->path()), (std::vector<std::string>{"A001_C003_V01.mxf", "A001_C003_V02.mxf"}));
}

// A run started in the background, slowed after every file; killed or waited for by the test.
class BackgroundRun {
public:
    BackgroundRun(const std::vector<std::string>& args, int delay_ms, const fs::path& output) {
        std::vector<std::string> argv{cli_path().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
        env_text.push_back("VESK_TEST_FILE_DELAY_MS=" + std::to_string(delay_ms));
        std::vector<char*> env;
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    void kill() {
        ::kill(pid_, SIGKILL);
        wait();
    }
    int wait() {
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
};

// Waits until `done` holds (or a few seconds passed); true when it does.
template <typename Condition>
bool eventually(Condition done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A kill after the first file: one undo afterwards brings the card back whole, on the drive.
TEST_P(DriveOperations, AKilledRunIsUndoneByOneUndo) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    make_card(local / "original");
    const fs::path card = *drive / "A001";
    make_card(card);
    {
        BackgroundRun run({"rename", card.string()}, 2000, local / "out.json");
        ASSERT_TRUE(run.started());
        // The first file is renamed when one of the camera's names is gone.
        ASSERT_TRUE(eventually([&] { return media_in(card) != media_in(local / "original"); }));
        run.kill();
    }
    auto undo = cli({"undo", card.string(), "--to", "0"});
    // Killed in the middle of its first rename, the run renamed nothing, which the undo says.
    if (undo.exit_status != 0) {
        EXPECT_TRUE(parsed(undo).value("error", "").starts_with("nothing to undo")) << undo.out;
    }
    expect_same_media(local / "original", card);
    expect_no_leftovers(card);
}

// What a copy killed mid-file leaves (a hidden partial file, never the media's name) goes with
// the next run or undo in that folder; other hidden files stay.
TEST_P(DriveOperations, PartialFilesOfAKilledCopyAreRemovedByTheNextUndo) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    make_card(local / "A001");
    const fs::path dest = *drive / "Media";
    fs::create_directories(dest);
    auto r = cli({"rename", "--dest", dest.string(), (local / "A001").string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    write_file(dest / ".vesk-partial-Ab3dE9", std::string(100000, 'p'));  // as a killed copy leaves it
    write_file(dest / ".vesk-partial-notes.txt", "someone else's");

    auto undo = cli({"undo", dest.string(), "--to", "0"});
    ASSERT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    EXPECT_FALSE(fs::exists(dest / ".vesk-partial-Ab3dE9"));
    EXPECT_TRUE(fs::exists(dest / ".vesk-partial-notes.txt"));
}

// A copy killed while it writes a large file: the drive holds the partial file under a hidden
// name only, never under the media's name; one undo afterwards removes the run's copies and
// the partial file, and leaves the card as it was.
TEST_P(DriveOperations, ACopyKilledMidFileIsUndoneByOneUndo) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam(), std::uint64_t{256} << 20);
    TempDir local;
    const fs::path card = local / "A001";
    make_card(card);
    // A clip large enough to be caught half-written: the video file grown with more essence.
    const fs::path video = card / "A001C003_240314_R1AB.V01.9F17E26A.mxf";
    {
        std::string content = read_file(video);
        content.resize(std::size_t{120} << 20, '\x5a');
        write_file(video, content);
    }
    fs::create_directories(local / "original");
    for (const auto& name : media_in(card)) fs::copy_file(card / name, local / "original" / name);
    const fs::path dest = *drive / "Media";
    fs::create_directories(dest);
    const auto partial_there = [&] {
        for (const auto& name : names_in(dest)) {
            std::error_code gone;  // renamed into place meanwhile
            if (name.starts_with(".vesk-partial-") && fs::file_size(dest / name, gone) > 0 && !gone) return true;
        }
        return false;
    };
    {
        BackgroundRun run({"rename", "--dest", dest.string(), card.string()}, 0, local / "out.json");
        ASSERT_TRUE(run.started());
        const bool caught = eventually(partial_there);
        run.kill();
        if (!caught) GTEST_SKIP() << "the copy finished before it could be caught half-way";
    }
    // Whatever has a media name is a whole copy, or the placeholder of a rename cut short
    // (exFAT, FAT; empty when cut before it was written), never a part of a clip.
    bool copied_some = false;
    for (const auto& name : media_in(dest)) {
        const std::string content = read_file(dest / name);
        const bool whole = std::ranges::any_of(media_in(card), [&](const std::string& original) {
            return same_bytes(card / original, dest / name);
        });
        copied_some = copied_some || whole;
        EXPECT_TRUE(whole || content == rollback::placeholder_content || content.empty())
            << name << ": " << content.size() << " bytes";
    }
    auto undo = cli({"undo", dest.string(), "--to", "0"});
    if (copied_some) {
        EXPECT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    } else {  // killed in its first file: nothing was copied, which the undo says
        EXPECT_TRUE(parsed(undo).value("error", "").starts_with("nothing to undo")) << undo.out;
    }
    EXPECT_TRUE(media_in(dest).empty()) << undo.out;
    expect_no_leftovers(dest);
    expect_same_media(local / "original", card);
}

// The destination taken away mid-move (a drive unplugged, a lazy unmount): no file may land in
// the empty folder left at the mount point, on the disk beneath. The run stops and says why,
// and every file is either moved onto the drive or still on the card.
TEST_P(DriveOperations, ADestinationUnmountedMidRunRedirectsNoFile) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    const fs::path card = local / "A001";
    make_card(card);
    make_card(local / "original");
    const fs::path dest = *drive / "Media";
    fs::create_directories(dest);
    json report;
    {
        BackgroundRun run({"rename", "--dest", dest.string(), "--operation", "move", card.string()}, 1500,
                          local / "out.json");
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(eventually([&] { return media_in(card).size() < 3; }));
        drive->detach();
        // The emptied mount point on the disk beneath: a run that followed the path would
        // create Media here and fill it.
        EXPECT_EQ(run.wait(), 1);
        report = parsed(CommandResult{0, read_file(local / "out.json"), ""});
    }
    EXPECT_TRUE(names_in(drive->path()).empty());
    ASSERT_TRUE(report.contains("failed")) << report.dump();
    ASSERT_FALSE(report["failed"].empty()) << report.dump();
    for (const auto& item : report["failed"]) {
        EXPECT_EQ(item["error"], "the destination " + dest.string() + " is no longer the folder the run started with");
        EXPECT_TRUE(same_bytes(item["source"].get<std::string>(),
                               local / "original" / fs::path(item["source"].get<std::string>()).filename()));
    }
    EXPECT_EQ(report["succeeded"].size() + report["failed"].size(), 3u);
}

// The destination renamed mid-run: the run stops with every outcome recorded in the journal,
// which went with the folder; one undo there afterwards brings the card back whole.
TEST_P(DriveOperations, ADestinationRenamedMidRunStopsAndOneUndoRestoresTheCard) {
    if (GetParam() == DriveKind::Fat32)
        GTEST_SKIP() << "fusefat empties a folder that is renamed (mv X Y alone loses X's files): a fault of the "
                        "driver, not of a run";
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    const fs::path card = local / "A001";
    make_card(card);
    make_card(local / "original");
    const fs::path dest = *drive / "Media";
    fs::create_directories(dest);
    {
        BackgroundRun run({"rename", "--dest", dest.string(), "--operation", "move", card.string()}, 1500,
                          local / "out.json");
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(eventually([&] { return media_in(card).size() < 3; }));
        fs::rename(dest, *drive / "Media renamed");
        fs::create_directories(dest);  // a new folder under the old name must not receive files
        EXPECT_EQ(run.wait(), 1);
    }
    EXPECT_TRUE(names_in(dest).empty()) << read_file(local / "out.json");
    const fs::path moved = *drive / "Media renamed";
    ASSERT_TRUE(fs::exists(moved / "rollback.vesk")) << read_file(local / "out.json");
    fs::remove(dest);
    fs::rename(moved, dest);
    auto undo = cli({"undo", dest.string(), "--to", "0"});
    EXPECT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    expect_same_media(local / "original", card);
    EXPECT_TRUE(media_in(dest).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryDrive, DriveOperations, ::testing::ValuesIn(all_drive_kinds()), DriveKindName{});

}  // namespace
}  // namespace vesk::test
