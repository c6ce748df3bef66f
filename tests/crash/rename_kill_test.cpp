// A `vesk-cli rename` killed with SIGKILL at a random moment must leave the journal whole (the
// interrupted run recorded with its Planned entries) and every file under exactly one of its two
// names; then one undo puts every file of both runs back under its name before the first. The
// same holds for a `vesk-cli undo` killed at a random moment: the next undo finishes its work.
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

// vesk-cli with the arguments, pausing `delay_ms` after each file so that a kill can land in
// the middle of its work; output discarded.
pid_t spawn_cli(std::vector<std::string> args, int delay_ms = 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), test::cli_path().string());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (delay_ms > 0) ::setenv("VESK_TEST_FILE_DELAY_MS", std::to_string(delay_ms).c_str(), 1);
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::unsetenv("VESK_TEST_FILE_DELAY_MS");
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
        auto originals = run1_originals;
        auto first = test::run_command({test::cli_path().string(), "rename", root.string()});
        ASSERT_EQ(first.exit_status, 0) << first.out << first.err;

        // Run 2 over 150 more clips (300 files; the 80 renamed ones map onto themselves), killed.
        add_clip_folders(root, "new", 150);
        const std::size_t file_count = media_files(root).size();
        for (const auto& p : media_files(root))
            if (p.parent_path().filename().string().starts_with("new")) originals.insert(p);
        const ino_t before = inode_of(journal);
        // Half the attempts pause a millisecond after each file, so that the kill lands among them.
        pid_t pid = spawn_cli({"rename", root.string()}, attempt % 4 < 2 ? 1 : 0);
        ASSERT_GT(pid, 0);
        // The moment of the kill: inside the file operations, anywhere after the new run was
        // recorded, or anywhere at all.
        switch (attempt % 4) {
            case 0:
            case 1:
                wait_for_journal_change(journal, before, pid);
                wait_for_first_move(root, pid);
                std::this_thread::sleep_for(std::chrono::microseconds(engine() % 300000));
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

        // One undo puts back every file of both runs, the interrupted one included.
        auto outcomes = rollback::execute_from(root, 0);
        ASSERT_TRUE(outcomes) << outcomes.error().display();
        for (const auto& o : *outcomes) EXPECT_TRUE(o.outcome) << o.outcome.error();
        EXPECT_EQ(media_files(root), originals);
        const RollbackHistory undone = rollback::load_history(root).value();
        for (const auto& run : undone.runs) EXPECT_EQ(run.count_status(EntryStatus::RolledBack), run.entries.size());
    }
    std::cout << "attempts interrupted in the middle of the file operations: " << interrupted_mid_run << "/8\n";
}

TEST(CrashDuringUndo, TheNextUndoFinishesTheWork) {
    std::mt19937 engine(std::random_device{}());
    int cut_short = 0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        TempDir dir;
        const fs::path root = dir / "root";
        add_clip_folders(root, "done", 30);
        ASSERT_EQ(test::run_command({test::cli_path().string(), "rename", root.string()}).exit_status, 0);
        add_clip_folders(root, "new", 90);
        const auto before_second = media_files(root);
        ASSERT_EQ(test::run_command({test::cli_path().string(), "rename", root.string()}).exit_status, 0);
        std::multiset<fs::path> originals;
        for (const auto& p : before_second)
            if (p.parent_path().filename().string().starts_with("new")) originals.insert(p);
        const RollbackHistory done = rollback::load_history(root).value();
        for (const auto& e : done.runs[0].entries) originals.insert(e.original_path);

        pid_t pid = spawn_cli({"undo", root.string(), "--to", "0"}, 1);  // about 0.3 s of work
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(engine() % 400000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const bool killed = WIFSIGNALED(status);

        ASSERT_TRUE(rollback::load_history(root)) << "the journal stays whole";
        EXPECT_EQ(media_files(root).size(), originals.size());
        if (killed && media_files(root) != originals) ++cut_short;
        auto outcomes = rollback::execute_from(root, 0);  // nothing left when the killed one had finished
        ASSERT_TRUE(outcomes) << outcomes.error().display();
        for (const auto& o : *outcomes) EXPECT_TRUE(o.outcome) << o.outcome.error();
        EXPECT_EQ(media_files(root), originals);
    }
    std::cout << "undos killed before they were done: " << cut_short << "/6\n";
}

}  // namespace
}  // namespace vesk
