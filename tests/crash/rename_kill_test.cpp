// A `vesk-cli rename` killed with SIGKILL at a random moment must leave the journal whole (the
// interrupted run recorded with its Planned entries), every file under exactly one of its two
// names, and every run completed before it still fully undoable.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "core/rollback/history_file.h"
#include "core/rollback/undo.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace vesk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::TempDir;

// Audio-only clips: small files, so a few hundred of them are quick to lay out.
void add_clip_folders(const fs::path& root, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) {
        fs::path folder = root / (prefix + std::to_string(i));
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(test::fixtures_dir() / "dnxhr"))
            if (entry.path().filename().string().starts_with("SND_"))
                fs::copy_file(entry.path(), folder / entry.path().filename());
    }
}

std::multiset<fs::path> media_files(const fs::path& root) {
    std::multiset<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".mxf") files.insert(entry.path());
    return files;
}

pid_t spawn_rename(const fs::path& root) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string cli = test::cli_path().string(), command = "rename", folder = root.string();
    char* argv[] = {cli.data(), command.data(), folder.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Waits until the journal has been replaced (the new run is recorded) or the process is gone.
void wait_for_journal_change(const fs::path& journal, ino_t before, pid_t pid) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (inode_of(journal) == before && std::chrono::steady_clock::now() < give_up) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(20us);
    }
}

// Waits until the run has moved its first file (or the process is gone): the journal names the
// first target that differs from its source.
void wait_for_first_move(const fs::path& root, pid_t pid) {
    auto history = rollback::load_history(root);
    if (!history || history->runs.size() < 2) return;
    std::optional<fs::path> target;
    for (const auto& e : history->runs.back().entries)
        if (e.original_path != e.new_path) {
            target = e.new_path;
            break;
        }
    if (!target) return;
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(*target) && std::chrono::steady_clock::now() < give_up) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(20us);
    }
}

TEST(CrashDuringRename, JournalStaysWholeAndEveryFileIsFoundOnce) {
    std::mt19937 engine(std::random_device{}());
    int interrupted_mid_run = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        TempDir dir;
        const fs::path root = dir / "root", journal = root / "rollback.vesk";

        // Run 1, completed: 40 clips renamed in place.
        add_clip_folders(root, "done", 40);
        const auto run1_originals = media_files(root);
        auto first = test::run_command({test::cli_path().string(), "rename", root.string()});
        ASSERT_EQ(first.exit_status, 0) << first.out << first.err;

        // Run 2 over 150 more clips (300 files; the 80 renamed ones map onto themselves), killed.
        add_clip_folders(root, "new", 150);
        const std::size_t file_count = media_files(root).size();
        const ino_t before = inode_of(journal);
        pid_t pid = spawn_rename(root);
        ASSERT_GT(pid, 0);
        // The moment of the kill: inside the file operations, anywhere after the new run was
        // recorded, or anywhere at all.
        switch (attempt % 4) {
            case 0:
            case 1:
                wait_for_journal_change(journal, before, pid);
                wait_for_first_move(root, pid);
                std::this_thread::sleep_for(std::chrono::microseconds(engine() % 8000));
                break;
            case 2:
                wait_for_journal_change(journal, before, pid);
                std::this_thread::sleep_for(std::chrono::microseconds(engine() % 40000));
                break;
            default:
                std::this_thread::sleep_for(std::chrono::microseconds(engine() % 150000));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        // The journal loads and holds run 1 intact, then run 2 (if it got that far) whole.
        auto history = rollback::load_history(root);
        ASSERT_TRUE(history) << history.error().display();
        ASSERT_TRUE(history->runs.size() == 1 || history->runs.size() == 2) << history->runs.size();
        const RollbackRecord& run1 = history->runs[0];
        EXPECT_EQ(run1.count_status(EntryStatus::Done), run1_originals.size());

        // Every file exactly once, under its original or its planned name.
        const auto now = media_files(root);
        EXPECT_EQ(now.size(), file_count);
        EXPECT_EQ(std::set<fs::path>(now.begin(), now.end()).size(), now.size());
        if (history->runs.size() == 2) {
            const RollbackRecord& run2 = history->runs[1];
            ASSERT_EQ(run2.entries.size(), file_count);
            const std::size_t planned = run2.count_status(EntryStatus::Planned);
            EXPECT_TRUE(planned == file_count || planned == 0) << planned;  // saved only at the end
            std::size_t moved = 0;
            for (const auto& e : run2.entries) {
                const bool at_original = now.count(e.original_path) == 1, at_new = now.count(e.new_path) == 1;
                EXPECT_TRUE(at_original || at_new) << e.original_path;
                if (e.original_path != e.new_path) {
                    EXPECT_FALSE(at_original && at_new) << e.original_path;
                    moved += at_new;
                }
            }
            if (planned == file_count && moved > 0 && moved < file_count - run1_originals.size())
                ++interrupted_mid_run;
        } else {
            EXPECT_EQ(now.size(), file_count);
        }

        // The completed run still undoes fully (the interrupted one has nothing Done on disk,
        // and none of its moves touched run 1's files).
        auto outcomes = rollback::execute_from(root, 0);
        ASSERT_TRUE(outcomes) << outcomes.error().display();
        for (const auto& o : *outcomes) EXPECT_TRUE(o.outcome) << o.outcome.error();
        auto after = rollback::load_history(root).value();
        EXPECT_EQ(after.runs[0].count_status(EntryStatus::RolledBack), run1_originals.size());
        for (const auto& original : run1_originals) EXPECT_TRUE(fs::exists(original)) << original;
    }
    std::cout << "attempts interrupted in the middle of the file operations: " << interrupted_mid_run << "/8\n";
}

}  // namespace
}  // namespace vesk
