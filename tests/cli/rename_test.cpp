// vesk-cli rename, history and undo end to end on copies of the fixture media. The expected
// targets come from `vesk-cli plan` on the same folders, so these tests check execution and
// journalling, not naming.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/test_support.h"

// Handed to posix_spawn below, so the child gets this process's environment, including a variable
// set just before the spawn.
extern char** environ;

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Puts the program's path in front of the arguments and returns the result unjudged, so callers
// can expect a failing exit status as well as success.
CommandResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), cli_path().string());
    return run_command(args);
}

// A missing final newline is recorded as a failure but parsing goes on; output that is not JSON
// makes json::parse throw, which ends the test. The result is returned by value, so a loop over a
// part of it needs a named object to keep it alive.
json parsed(const CommandResult& r) {
    EXPECT_TRUE(r.out.ends_with("\n")) << r.out << r.err;
    return json::parse(r.out);
}

// Lists one level only, subfolders included. Directory iteration has no defined order, so the
// names are sorted to let two listings be compared with ==.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// A copy of a fixture folder, so the test may rename it.
fs::path copy_fixture(const TempDir& dir, const std::string& name, const std::string& as) {
    fs::path to = dir / as;
    // The target folder does not exist yet and is made by the copy; without the recursive option,
    // files in subfolders would be left behind.
    fs::copy(fixtures_dir() / name, to, fs::copy_options::recursive);
    return to;
}

// One expected rename, both paths as the plan command prints them.
struct PlannedPair {
    std::string source, target;
};
// Asks the plan command for the pairs a rename with the same arguments should carry out, in plan
// order. Call it before the rename: afterwards the sources no longer have the names the plan is
// made from. A plan with conflicts exits with 1 and fails the check here.
std::vector<PlannedPair> planned(const std::vector<std::string>& args) {
    std::vector<std::string> plan_args{"plan"};
    plan_args.insert(plan_args.end(), args.begin(), args.end());
    auto r = cli(plan_args);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    std::vector<PlannedPair> pairs;
    // Held in a named object because the loop below iterates over a part of it; a part of a
    // temporary would be gone before the first pass.
    const json plan = parsed(r);
    for (const auto& item : plan["plan"]) pairs.push_back({item["source"], item["target"]});
    return pairs;
}

// Follows one run through all three commands: the report must match the plan, the history must
// match the report, and the undo must restore the listing taken at the start.
TEST(CliRename, InPlaceRenamesJournalsAndUndoes) {
    TempDir dir;
    fs::path folder = copy_fixture(dir, "two", "card");
    const auto before = names_in(folder);
    const auto pairs = planned({folder.string()});
    // With an empty plan the loop below would check nothing and pass.
    ASSERT_FALSE(pairs.empty());

    auto r = cli({"rename", folder.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    json report = parsed(r);
    EXPECT_EQ(report["rollback_path"], (folder / "rollback.vesk").string());
    EXPECT_EQ(report["operation"], "move");
    ASSERT_EQ(report["succeeded"].size(), pairs.size());
    // Compares by index, so the report must keep the plan's order as well as its contents. The
    // size check above stops the test before an index could run past the report.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(report["succeeded"][i]["source"], pairs[i].source);
        EXPECT_EQ(report["succeeded"][i]["target"], pairs[i].target);
        EXPECT_TRUE(fs::exists(pairs[i].target));
        EXPECT_FALSE(fs::exists(pairs[i].source));
    }
    EXPECT_EQ(report["failed"], json::array());
    EXPECT_EQ(report["verification"], json::array());

    auto history = cli({"history", folder.string()});
    ASSERT_EQ(history.exit_status, 0) << history.out;
    json runs = parsed(history)["runs"];
    ASSERT_EQ(runs.size(), 1u);
    // One rename makes one run in the journal, with an entry for each planned file in plan order,
    // so entry 0 belongs to pairs[0].
    EXPECT_EQ(runs[0]["operation"], "move");
    EXPECT_EQ(runs[0]["entries"].size(), pairs.size());
    EXPECT_EQ(runs[0]["entries"][0]["status"], "Done");
    EXPECT_EQ(runs[0]["entries"][0]["original_path"], pairs[0].source);

    auto undo = cli({"undo", folder.string(), "--to", "0"});
    ASSERT_EQ(undo.exit_status, 0) << undo.out;
    json outcomes = parsed(undo)["outcomes"];
    ASSERT_EQ(outcomes.size(), pairs.size());
    // Undo works backwards through the run, so the first outcome belongs to the last planned pair.
    EXPECT_EQ(outcomes[0]["original_path"], pairs.back().source);  // last file first
    EXPECT_EQ(outcomes[0]["status"], "RolledBack");
    EXPECT_TRUE(outcomes[0]["error"].is_null());
    auto after = names_in(folder);
    // The journal stays in the folder after an undo, so it is taken out before comparing with a
    // listing made when it did not exist.
    std::erase(after, "rollback.vesk");
    EXPECT_EQ(after, before);
}

TEST(CliRename, CopyIntoADestinationKeepsTheOriginals) {
    TempDir dir;
    fs::path folder = copy_fixture(dir, "card10", "card");
    fs::path dest = dir / "dest";
    fs::create_directory(dest);
    // The destination lies beside the card folder, not in it, so neither the copies nor the
    // journal can show up in this listing.
    const auto before = names_in(folder);
    const auto pairs = planned({"--dest", dest.string(), folder.string()});

    auto r = cli({"rename", "--dest", dest.string(), "--operation", "copy", folder.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    json report = parsed(r);
    // With a destination the journal is kept there, not in the source folder; the unchanged source
    // listing below depends on this too.
    EXPECT_EQ(report["rollback_path"], (dest / "rollback.vesk").string());
    EXPECT_EQ(report["operation"], "copy");
    EXPECT_EQ(report["verification"], json::array());
    EXPECT_EQ(names_in(folder), before);
    // Both files still exist after a copy, so their contents can be compared directly.
    for (const auto& p : pairs) EXPECT_EQ(read_file(p.target), read_file(p.source));

    // Undone through the journal file itself: the copies go, the originals stay.
    auto undo = cli({"undo", "--file", (dest / "rollback.vesk").string()});
    // The journal is named by its own path here and no --to is given; the whole run is still
    // undone.
    ASSERT_EQ(undo.exit_status, 0) << undo.out;
    EXPECT_EQ(parsed(undo)["outcomes"].size(), pairs.size());
    EXPECT_EQ(names_in(dest), std::vector<std::string>{"rollback.vesk"});
    EXPECT_EQ(names_in(folder), before);
}

// The first word another program prints for the file.
std::string first_word(std::vector<std::string> argv, const fs::path& file) {
    // The vector is taken by value, so the file can be added without changing the caller's
    // command.
    argv.push_back(file.string());
    auto r = run_command(argv);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // Checksum tools print the digest, a space and then the file name, so the text before the
    // first space is the digest. Output without a space would come back whole, since find then
    // gives npos.
    return r.out.substr(0, r.out.find(' '));
}

// Checks the reported digests against independent programs, md5sum and xxhsum, which must be
// installed for the test to pass.
TEST(CliRename, ACopyReportsEachCopysHashesAndReadBack) {
    TempDir dir;
    fs::path folder = copy_fixture(dir, "card10", "card");
    fs::path dest = dir / "dest";
    fs::create_directory(dest);
    // No --operation is given: with a destination the run copies, and the report then has an entry
    // under "copies" for each file that succeeded.
    auto r = cli({"rename", "--dest", dest.string(), "--hash", "md5,xxh64", folder.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    json report = parsed(r);
    ASSERT_EQ(report["copies"].size(), report["succeeded"].size());
    ASSERT_FALSE(report["copies"].empty());
    for (const auto& copy : report["copies"]) {
        const fs::path target = copy["target"].get<std::string>();
        EXPECT_EQ(copy["hashes"]["xxh64"], first_word({"xxhsum", "-H64"}, target));
        EXPECT_EQ(copy["hashes"]["md5"], first_word({"md5sum"}, target));
        // How a copy can be read back depends on the machine and file system, so each of the three
        // kinds is accepted. The outcome must fit the kind: a read from the cache does not prove
        // what is on the disk, so it counts as unverified.
        const std::string kind = copy["read_back"];
        EXPECT_TRUE(kind == "direct" || kind == "evicted" || kind == "cache") << kind;
        EXPECT_EQ(copy["outcome"], kind == "cache" ? "unverified" : "verified");
    }

    // The folder "other" is never made, yet the status is 2, the one for bad arguments, and not
    // the 1 of a missing destination: the hash name is refused before the destination matters.
    auto refused = cli({"rename", "--dest", (dir / "other").string(), "--hash", "xxh32", folder.string()});
    EXPECT_EQ(refused.exit_status, 2) << refused.out << refused.err;
    EXPECT_NE(refused.err.find("--hash"), std::string::npos) << refused.err;
}

TEST(CliRename, MoveIntoADestination) {
    TempDir dir;
    fs::path folder = copy_fixture(dir, "card10", "card");
    fs::path dest = dir / "dest";
    fs::create_directory(dest);
    auto r = cli({"rename", "--dest", dest.string(), "--operation", "move", folder.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(parsed(r)["operation"], "move");
    // An empty listing also shows that no journal was left in the source folder, only in the
    // destination.
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});
}

// Offloading a card to another drive: the move crosses file systems (a tmpfs mounted here,
// which needs root), the copies are byte for byte the media, and undo brings them back.
TEST(CliRename, MoveOntoAnotherDriveAndUndoBack) {
    TempDir dir, raid;
    // Mounting over the temporary folder makes it a separate file system, where a plain rename
    // from the card folder cannot work and the data has to be copied. Any mount failure skips the
    // test.
    if (::mount("tmpfs", raid.path().c_str(), "tmpfs", 0, "size=64m") != 0)
        GTEST_SKIP() << "needs root to mount a second file system (tmpfs): skipped";
    // Declared after raid, so it is destroyed first: the mount is gone before the temporary folder
    // beneath it is removed, also when an ASSERT leaves the test early. MNT_DETACH lets the
    // unmount succeed even if something still uses the mount.
    struct Unmount {
        const fs::path& at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{raid.path()};
    fs::path folder = copy_fixture(dir, "card10", "card");
    // The move empties the card folder, so a second copy made beforehand is the only thing left to
    // compare the moved files with.
    fs::path reference = copy_fixture(dir, "card10", "reference");
    const auto before = names_in(folder);
    const auto pairs = planned({"--dest", raid.path().string(), folder.string()});
    ASSERT_FALSE(pairs.empty());

    auto r = cli({"rename", "--dest", raid.path().string(), "--operation", "move", folder.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    json report = parsed(r);
    EXPECT_EQ(report["operation"], "move");
    EXPECT_EQ(report["failed"], json::array());
    EXPECT_EQ(report["verification"], json::array());
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});
    for (const auto& p : pairs) {
        // Only the folder differs between the card and its reference, so the source's file name
        // finds the untouched counterpart.
        const fs::path original = reference / fs::path(p.source).filename();
        // cmp exits with 0 only when both files are equal to the last byte.
        EXPECT_EQ(run_command({"/usr/bin/cmp", original.string(), p.target}).exit_status, 0) << p.target;
    }

    auto undo = cli({"undo", raid.path().string(), "--to", "0"});
    ASSERT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    const json outcomes = parsed(undo)["outcomes"];  // owned: a range-for would not keep parsed()'s result
    ASSERT_FALSE(outcomes.empty());
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome["status"], "RolledBack") << outcome.dump();
    // The journal lives on the other drive, so nothing has to be removed from this listing before
    // comparing.
    EXPECT_EQ(names_in(folder), before);
    for (const auto& name : before)
        EXPECT_EQ(run_command({"/usr/bin/cmp", (reference / name).string(), (folder / name).string()}).exit_status, 0)
            << name;
    EXPECT_EQ(names_in(raid.path()), std::vector<std::string>{"rollback.vesk"});
}

TEST(CliRename, ConflictsAndEmptyPlansAreRefusedWithoutTouchingAnything) {
    TempDir dir;
    fs::path folder = copy_fixture(dir, "card10", "card");
    const auto pairs = planned({folder.string()});
    ASSERT_FALSE(pairs.empty());
    // Occupies the first planned target, which turns a plan that was free of conflicts into one
    // that has one.
    write_file(pairs[0].target, "already here");
    // Taken after the file in the way is written, so it belongs to the expected listing and only
    // the refused run could change it.
    const auto before = names_in(folder);
    auto r = cli({"rename", folder.string()});
    EXPECT_EQ(r.exit_status, 1);
    json refused = parsed(r);
    EXPECT_EQ(refused["error"], "the plan has conflicts");
    EXPECT_FALSE(refused["conflicts"].empty());
    EXPECT_EQ(names_in(folder), before);  // and no rollback file
    EXPECT_EQ(read_file(pairs[0].target), "already here");

    // A folder without clips is an error with its own text, not an empty success, and gets no
    // journal either.
    fs::create_directory(dir / "empty");
    r = cli({"rename", (dir / "empty").string()});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(parsed(r)["error"], "nothing to rename");
    EXPECT_EQ(names_in(dir / "empty"), std::vector<std::string>{});
}

// A subfolder that cannot be read leaves its clips out of the job: plan and rename name it on
// standard error and exit 1, and rename still renames the clips it could read. Root reads every
// folder, so as root the commands run as the unprivileged user nobody.
TEST(CliRename, AnUnreadableSubfolderIsNamedAndExitsWithOne) {
    TempDir dir;
    // The user nobody must be able to pass through the temporary folder to reach the card, so
    // group and others get the search permission.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    const fs::path card = dir / "card";
    fs::copy(fixtures_dir() / "two", card, fs::copy_options::recursive);
    fs::copy(fixtures_dir() / "two", card / "locked", fs::copy_options::recursive);
    // Renaming files and creating the journal need write permission on the folder itself, hence
    // all rights for others.
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_all;
    fs::permissions(card, open);
    // Not recursive, and folders are skipped: the locked subfolder must not get file permissions
    // here.
    for (const auto& entry : fs::directory_iterator(card))
        if (!entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::others_read |
                                                                    fs::perms::owner_write | fs::perms::others_write);
    // Done last, since the subfolder has to be filled first. With no permissions at all even its
    // owner cannot list it, unless the owner is root.
    fs::permissions(card / "locked", fs::perms::none);
    // The build folder may sit where nobody cannot reach (a checkout in a private temporary
    // folder), so as root the command and its private library run from a copy beside the card.
    fs::path program = cli_path();
    if (::geteuid() == 0) {
        const fs::path bin = dir / "bin";
        fs::create_directory(bin);
        fs::copy_file(cli_path(), bin / "vesk-cli");
        fs::copy_file(cli_path().parent_path() / "libvesk-registers.so", bin / "libvesk-registers.so");
        for (const auto& entry : fs::directory_iterator(bin))
            fs::permissions(entry.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(bin, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        program = bin / "vesk-cli";
    }
    // Runs the command as it is for an ordinary user. For root, the second insert goes in front of
    // the first, giving setpriv, then env, then the program: setpriv drops user, group and extra
    // groups to 65534, and env points the loader at the library copied beside the program.
    const auto as_user = [&](std::vector<std::string> args) {
        args.insert(args.begin(), program.string());
        if (::geteuid() == 0)
            args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                       "/usr/bin/env", "LD_LIBRARY_PATH=" + program.parent_path().string()});
        return run_command(args);
    };
    // Searched for as a part of standard error, so other lines may stand around it; the closing
    // newline makes sure nothing follows the message on its line.
    const std::string named = (card / "locked").string() + ": IO error: folder cannot be read: Permission denied (os error 13)\n";

    auto plan = as_user({"plan", card.string()});
    EXPECT_EQ(plan.exit_status, 1) << plan.out << plan.err;
    EXPECT_NE(plan.err.find(named), std::string::npos) << plan.err;
    // The card and its locked subfolder hold the same four clips. Four items, not eight, show that
    // the unreadable ones were left out and the rest kept.
    EXPECT_EQ(parsed(plan)["plan"].size(), 4u);

    auto rename = as_user({"rename", card.string()});
    EXPECT_EQ(rename.exit_status, 1) << rename.out << rename.err;
    EXPECT_NE(rename.err.find(named), std::string::npos) << rename.err;
    EXPECT_EQ(parsed(rename)["succeeded"].size(), 4u);
    // The unread folder is reported on standard error only; it does not count as a failed file,
    // although the exit status is 1.
    EXPECT_EQ(parsed(rename)["failed"], json::array());
}

TEST(CliRename, ArgumentErrorsExitWithStatusTwo) {
    TempDir dir;
    // Covers a wrongly spelled or missing value, a copy without a destination, too few or too many
    // folders, an undo without a usable point, and --file combined with a folder and --to.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"rename", "--dest", dir.path().string(), "--operation", "Copy", dir.path().string()},
             {"rename", "--operation", "copy", dir.path().string()},
             {"rename", "--dest", dir.path().string(), dir.path().string(), "--operation"},
             {"rename"},
             {"history"},
             {"history", "a", "b"},
             {"undo", dir.path().string()},
             {"undo", dir.path().string(), "--to", "x"},
             {"undo", dir.path().string(), "--to", "-1"},
             {"undo", "--file"},
             {"undo", "--file", "f", dir.path().string(), "--to", "0"},
         }) {
        auto r = cli(args);
        EXPECT_EQ(r.exit_status, 2) << args[0] << " " << (args.size() > 1 ? args.back() : "");
        // Errors in the arguments leave standard output empty, unlike those with status 1, which
        // print a JSON object with an "error" key.
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliUndo, FailuresAreReportedPerFileAndForTheJournal) {
    TempDir dir;
    fs::path folder = copy_fixture(dir, "card10", "card");
    const auto pairs = planned({folder.string()});
    ASSERT_EQ(cli({"rename", folder.string()}).exit_status, 0);
    // Undo cannot bring this file back, but must still deal with the others and report an outcome
    // for each.
    fs::remove(pairs[0].target);  // deleted by hand since

    auto undo = cli({"undo", folder.string(), "--to", "0"});
    EXPECT_EQ(undo.exit_status, 1);
    json outcomes = parsed(undo)["outcomes"];
    ASSERT_EQ(outcomes.size(), pairs.size());
    const json& lost = outcomes.back();  // the first file is undone last
    // A file that could not be undone keeps the status it had in the journal, and the reason
    // stands beside it.
    EXPECT_EQ(lost["status"], "Done");
    EXPECT_EQ(lost["error"], pairs[0].target + " does not exist");

    // Cuts the journal off in the middle of its JSON. Each of the four commands below has to read
    // it, rename included, and must stop with an error.
    write_file(folder / "rollback.vesk", "{\"runs\": [");
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"undo", folder.string(), "--to", "0"},
             {"undo", "--file", (folder / "rollback.vesk").string()},
             {"history", folder.string()},
             {"rename", folder.string()}}) {
        auto r = cli(args);
        EXPECT_EQ(r.exit_status, 1) << args[0];
        const std::string error = parsed(r)["error"].get<std::string>();
        EXPECT_TRUE(error.starts_with("JSON parsing error: ")) << r.out;
        EXPECT_TRUE(error.ends_with(": " + (folder / "rollback.vesk").string())) << r.out;  // which journal
    }
    auto missing = cli({"history", (dir / "nowhere").string()});
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_EQ(parsed(missing)["error"], "IO error: No such file or directory (os error 2): " + (dir / "nowhere").string());
}

// `vesk-cli rename FOLDER` started with a pause of `delay_ms` after each file; its output discarded.
pid_t spawn_slow_rename(const fs::path& folder, int delay_ms) {
    ::setenv("VESK_TEST_FILE_DELAY_MS", std::to_string(delay_ms).c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With both outputs sent to /dev/null the parent has no pipe to empty, and the child cannot
    // block on a full one while the test waits.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn takes non-const char pointers, so the arguments live in local strings whose
    // buffers last until the call returns.
    std::string program = cli_path().string(), command = "rename", where = folder.string();
    char* argv[] = {program.data(), command.data(), where.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting -1, so a failure is turned into the
    // -1 that callers test for. The child has its own copy of the environment by now, so unsetting
    // the delay afterwards leaves it slow and later commands at full speed.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::unsetenv("VESK_TEST_FILE_DELAY_MS");
    // The caller owns the process and must kill it and wait for it.
    return pid;
}

// Looks every 2 ms for at most 20 s. Running out of time is not reported here, so the caller's
// next checks have to notice it.
void wait_for(const fs::path& p) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(p) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// A run killed after its first file: one undo puts back every file it moved; an undo with nothing
// left, or of a point that does not exist, is an error and not an empty success.
TEST(CliUndo, AKilledRunIsUndoneCompletelyAndAnEmptyUndoIsAnError) {
    TempDir dir;
    fs::path folder = copy_fixture(dir, "card10", "card");
    const auto before = names_in(folder);
    const auto pairs = planned({folder.string()});
    pid_t pid = spawn_slow_rename(folder, 300);
    ASSERT_GT(pid, 0);
    // Once the first target exists the child is in its 300 ms pause, which leaves time to kill it
    // before the whole card is renamed.
    wait_for(pairs[0].target);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_NE(names_in(folder), before);  // something was renamed, and the journal says Planned
    // The file already has its new name while its entry still says Planned, so the undo below
    // cannot rely on the status alone to find what was moved.
    EXPECT_EQ(parsed(cli({"history", folder.string()}))["runs"][0]["entries"][0]["status"], "Planned");

    auto undo = cli({"undo", folder.string(), "--to", "0"});
    EXPECT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    EXPECT_FALSE(parsed(undo).empty());
    auto after = names_in(folder);
    std::erase(after, "rollback.vesk");
    EXPECT_EQ(after, before);

    const std::string journal = (folder / "rollback.vesk").string();
    // The undo above put everything back but left run 0 in the journal. Point 0 therefore exists
    // with nothing left to undo, while point 3 is outside the recorded range 0 to 0. The last case
    // gives no --to and gets the text for point 0.
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"undo", folder.string(), "--to", "0"},
         "nothing to undo in " + journal + " from rename point 0: no file of those runs is still renamed or copied"},
        {{"undo", folder.string(), "--to", "3"},
         "there is no rename point 3 in " + journal + ": it records runs 0 to 0"},
        {{"undo", "--file", journal},
         "nothing to undo in " + journal + " from rename point 0: no file of those runs is still renamed or copied"},
    };
    for (const auto& c : cases) {
        auto r = cli(c.args);
        EXPECT_EQ(r.exit_status, 1) << c.args[2];
        EXPECT_EQ(parsed(r)["error"], c.error);
    }
}

// Two runs on one folder from two processes: the second fails with a clear text after a short
// wait, and the first one's record is whole.
TEST(CliRename, ASecondRunOnTheSameFolderIsRefusedWhileTheFirstRuns) {
    TempDir dir;
    fs::path folder = copy_fixture(dir, "card10", "card");
    const auto pairs = planned({folder.string()});
    // The rename and the undo below run one after the other, and both must give up within these 14
    // s; if the first run ended sooner, they would find the journal free.
    pid_t pid = spawn_slow_rename(folder, 7000);  // holds the journal for 14 s
    ASSERT_GT(pid, 0);
    // The first renamed file shows that the other process is past its start and holds the journal.
    wait_for(pairs[0].target);
    auto second = cli({"rename", folder.string()});
    auto undo = cli({"undo", folder.string(), "--to", "0"});
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::string text = "IO error: another run is using " + (folder / "rollback.vesk").string() +
                             "; try again when it has finished";
    EXPECT_EQ(second.exit_status, 1);
    EXPECT_EQ(parsed(second)["error"], text);
    EXPECT_EQ(undo.exit_status, 1);
    EXPECT_EQ(parsed(undo)["error"], text);
    auto history = parsed(cli({"history", folder.string()}));
    // A single run shows that the refused rename added nothing to the journal.
    EXPECT_EQ(history["runs"].size(), 1u);
}

}  // namespace
}  // namespace vesk::test

namespace vesk::test {
namespace {

// A destination that is not there (a drive not mounted yet) is named as the user typed it, not
// by the lock file the run would have made inside it.
TEST(CliRename, AMissingDestinationIsNamedItself) {
    TempDir dir;
    fs::path folder = copy_fixture(dir, "card10", "card");
    // Only the path is formed; the folder is never created.
    const fs::path dest = dir / "SHUTTLE_01";
    auto r = cli({"rename", "--dest", dest.string(), folder.string()});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(parsed(r)["error"], "IO error: No such file or directory (os error 2): " + dest.string());
}

}  // namespace
}  // namespace vesk::test

#include "core/rollback/execute_plan.h"
#include "tests/cli/cli_output.h"
#include "tests/core/rollback/rollback_test_support.h"

namespace vesk::test {
namespace {

// Undoing a large copy compares it with its original before deleting it, which takes a while
// for camera files: --progress tells how many of its bytes have been compared.
TEST(CliUndo, ProgressCountsTheBytesOfEachCopyCompared) {
    TempDir dir;
    fs::create_directories(dir / "card");
    fs::create_directories(dir / "dest");
    const fs::path original = dir / "card" / "A001C003_240314_R1AB.V01.mxf";
    // 40 shifted left by 20 bits is 41,943,040 bytes, or 40 MiB, enough for the comparison to
    // report progress on its way.
    const std::uint64_t size = std::uint64_t{40} << 20;
    write_file(original, std::string(size, 'v'));
    // The copy is made by calling the library directly, so the file can be plain filler of a
    // chosen size and needs no readable media header. The journal goes into dest, where the undo
    // command looks for it.
    auto report = execute_plan({plan_item(original, dir / "dest" / "DAY1_A001C003.V01.mxf")}, Operation::Copy,
                               dir / "dest", {});
    ASSERT_TRUE(report && report->failed.empty());

    auto undo = cli({"undo", (dir / "dest").string(), "--to", "0", "--progress"});
    ASSERT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    // Progress comes on standard error as one JSON object per line, which leaves standard output
    // to the result.
    auto lines = json_lines(undo.err);
    ASSERT_GE(lines.size(), 2u) << undo.err;
    std::uint64_t compared = 0;
    for (const auto& line : lines) {
        if (!line["comparing"].get<bool>()) continue;
        EXPECT_EQ(line["bytes_total"], size);
        // Starting from 0, each comparing line must report strictly more bytes than the one
        // before; a repeated or smaller count fails.
        EXPECT_GT(line["bytes_compared"].get<std::uint64_t>(), compared);  // forward only
        compared = line["bytes_compared"].get<std::uint64_t>();
    }
    // Fails if no line was about comparing, in which case the loop would have checked nothing.
    EXPECT_GT(compared, 0u);
    EXPECT_EQ(lines.back()["done"], 1);
    EXPECT_EQ(lines.back()["total"], 1);
    EXPECT_EQ(names_in(dir / "dest"), std::vector<std::string>{"rollback.vesk"});
}

}  // namespace
}  // namespace vesk::test
