// What scripts rely on in every vesk-cli command: help on standard output, usage errors on
// standard error with exit status 2, work failures with exit status 1 and the error in the
// JSON, a "format" key in every document, lists of files to inspect, and paths that are not
// UTF-8 given byte-exact so that a script can reach the very file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/cli/cli_output.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using test::cli_path;
using test::fixtures_dir;
using test::run_command;
using test::card_file;
using test::json_lines;

// This is the file in the shared fixture folder, not in a test's copy, so tests must only read it.
// The path is empty if the card has no such file.
fs::path card_video() { return card_file("_V01."); }

// A shell line, for the tests that feed standard input.
test::CommandResult shell(const std::string& line) { return run_command({"/bin/sh", "-c", line}); }

// Single quotes make the shell take spaces and special characters in a path literally. The path
// must not contain a single quote itself, as that would end the quoting.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Every row expects text on exactly one stream: exit status 0 goes with standard output, 2 with
// standard error. Help that was asked for is therefore a success, while the usage text shown for a
// missing command is an error.
TEST(CliConventions, HelpVersionAndUsageErrors) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int exit_status;
        std::string in_out;  // expected in standard output ("" = output empty)
        std::string in_err;  // expected in standard error ("" = nothing written there)
    };
    // The rows cover option values given as a separate word ("--mode bad") and joined by an equals
    // sign ("--slash-mode=up"), and help asked for before or after other arguments.
    const Case cases[] = {
        {{"--help"}, 0, "usage: vesk-cli [--help] [--version] COMMAND", ""},
        {{"-h"}, 0, "  inspect [--files-from LIST]", ""},
        {{"inspect", "--help"}, 0, "usage: vesk-cli inspect [--files-from LIST] [-0] [FILE...]", ""},
        {{"plan", dir.path().string(), "-h"}, 0, "--slash-mode combine|left|right", ""},
        {{"undo", "--help"}, 0, "usage: vesk-cli undo FOLDER --to N | --file PATH", ""},
        {{"help", "analyze"}, 0, "Exit status 1 when a folder does not exist", ""},
        {{"--version"}, 0, "vesk-cli ", ""},
        {{}, 2, "", "usage: vesk-cli"},
        {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
        {{"help", "frobnicate"}, 2, "", "unknown command"},
        {{"inspect"}, 2, "", "vesk-cli inspect: no file given"},
        {{"inspect", "--bogus", "x.mxf"}, 2, "", "unknown option --bogus"},
        {{"inspect", "--files-from"}, 2, "", "--files-from: missing value"},
        {{"analyze"}, 2, "", "no folder given"},
        {{"analyze", "--bogus", dir.path().string()}, 2, "", "unknown option --bogus"},
        {{"plan", "--mode"}, 2, "", "--mode: missing value"},
        {{"plan", "--mode", "bad", dir.path().string()}, 2, "", "--mode: expected package_name or variables, not 'bad'"},
        {{"plan", "--slash-mode=up", dir.path().string()}, 2, "", "--slash-mode: expected combine, left or right"},
        {{"rename", "--dest", dir.path().string(), "--operation=swap", dir.path().string()},
         2, "", "--operation: expected copy or move, not 'swap'"},
        {{"undo", dir.path().string(), "--to=last"}, 2, "", "--to: not a run number: last"},
        {{"help"}, 0, "  undo FOLDER --to N | --file PATH", ""},
        {{"undo", dir.path().string()}, 2, "", "give either FOLDER --to N or --file PATH"},
    };
    for (const auto& c : cases) {
        // The rows leave out the program itself, so its path is put in front of their arguments.
        std::vector<std::string> argv{cli_path().string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = run_command(argv);
        // All rows run in one test, so this label tells which command line a failure belongs to.
        const std::string what = c.args.empty() ? "(no arguments)" : c.args.front() + " …";
        EXPECT_EQ(r.exit_status, c.exit_status) << what << "\n" << r.out << r.err;
        // An empty expectation needs its own branch: find("") succeeds at position 0 in any text,
        // so the search alone would accept unwanted output.
        if (c.in_out.empty())
            EXPECT_EQ(r.out, "") << what;
        else
            EXPECT_NE(r.out.find(c.in_out), std::string::npos) << what << ": " << r.out;
        if (c.in_err.empty())
            EXPECT_EQ(r.err, "") << what;
        else
            EXPECT_NE(r.err.find(c.in_err), std::string::npos) << what << ": " << r.err;
    }
}

// A folder argument that does not exist, or is a file, fails the command instead of reading as
// an empty job.
TEST(CliConventions, FolderThatIsNoFolderFailsWithTheErrorInTheJson) {
    test::TempDir dir;
    test::write_file(dir / "plain.txt", "x");
    const struct {
        fs::path path;
        std::string error;
    } folders[] = {
        {dir / "missing", "IO error: No such file or directory (os error 2)"},
        {dir / "plain.txt", "IO error: Not a directory (os error 20)"},
    };
    for (const auto& folder : folders) {
        for (const char* command : {"analyze", "plan", "rename"}) {
            // The good card folder comes first, so this also shows that one bad folder fails the
            // command even when another one is usable.
            const auto r = run_command({cli_path(), command, (fixtures_dir() / "card").string(), folder.path.string()});
            EXPECT_EQ(r.exit_status, 1) << command << " " << folder.path;
            // parse throws on anything but white space after the document, so the output must be
            // this one JSON object and nothing else.
            const auto out = ordered_json::parse(r.out);
            EXPECT_EQ(out["format"], 2);
            EXPECT_EQ(out["error"], folder.error) << command;
            EXPECT_EQ(out["path"], folder.path.string()) << command;
        }
    }
    // rename was handed the shared fixture folder itself rather than a copy; this checks that the
    // folder is still there.
    EXPECT_TRUE(fs::exists(fixtures_dir() / "card"));
}

TEST(CliConventions, EveryDocumentStartsWithItsFormat) {
    test::TempDir dir;
    // rename and undo act on the files, so the commands get a copy of the card.
    fs::copy(fixtures_dir() / "card", dir / "card");
    const std::string card = (dir / "card").string();
    // The order matters: analyze and plan see the card as copied, and history and undo come after
    // rename so that there is a run for them to read. The last row names a folder that does not
    // exist and still expects a document.
    const std::vector<std::vector<std::string>> commands = {
        {"inspect", card_video().string()},
        {"analyze", card},
        {"plan", card},
        {"rename", card},
        {"history", card},
        {"undo", card, "--to", "0"},
        {"history", (dir / "nothing-here").string()},
    };
    for (const auto& args : commands) {
        std::vector<std::string> argv{cli_path().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = run_command(argv);
        ASSERT_FALSE(r.out.empty()) << args.front();
        // Only the first line is parsed, as a command may print one document per line. Without a
        // newline, find returns npos and substr takes the whole output.
        const auto out = ordered_json::parse(r.out.substr(0, r.out.find('\n')));
        // The key() call below throws for anything but an object, so the type is settled first.
        ASSERT_TRUE(out.is_object()) << args.front();
        // begin() is the first key printed only because ordered_json keeps the order. Plain
        // nlohmann::json would sort the keys and put "error" ahead of "format".
        EXPECT_EQ(out.begin().key(), "format") << args.front() << ": " << r.out;
        EXPECT_EQ(out["format"], 2) << args.front();
    }
}

TEST(CliConventions, HeaderAndJournalTimesAreIso8601) {
    test::TempDir dir;
    fs::copy(fixtures_dir() / "card", dir / "card");
    const auto inspected = json_lines(run_command({cli_path(), "inspect", card_video().string()}).out);
    ASSERT_EQ(inspected.size(), 1u);
    // MXF timestamps carry no zone, so none is claimed.
    EXPECT_EQ(inspected[0]["metadata"]["last_modified"], "2024-03-14T10:22:33.000");
    // The history read below has a run at index 0 only if this rename succeeded, so the test stops
    // here otherwise.
    ASSERT_EQ(run_command({cli_path(), "rename", (dir / "card").string()}).exit_status, 0);
    const auto history = ordered_json::parse(run_command({cli_path(), "history", (dir / "card").string()}).out);
    const std::string created = history["runs"][0]["created_utc"];
    // A time such as 2024-03-14T10:22:33Z has 10 characters of date, the T at index 10, 8 of time
    // and the Z, 20 in all. The length is asserted first because the next lines index into the
    // text.
    ASSERT_EQ(created.size(), 20u) << created;
    EXPECT_EQ(created[10], 'T');
    EXPECT_EQ(created.back(), 'Z');
}

TEST(CliConventions, InspectReadsListsFromFilesAndStandardInput) {
    test::TempDir dir;
    const fs::path video = card_video();
    const fs::path missing = dir / "gone_V01.mxf";
    // The list holds a blank line between the two paths, which must be skipped: the loop below
    // expects two results, not three.
    test::write_file(dir / "list.txt", video.string() + "\n\n" + missing.string() + "\n");
    // The NUL is built as a one-character string because the literal "\0" would be read as an
    // empty C string. The last path has no NUL after it and must still be read.
    test::write_file(dir / "list0", video.string() + std::string(1, '\0') + missing.string());

    // Four routes to the same two paths: a list file split at newlines, one split at NULs,
    // standard input, and a list from find with one more file as a plain argument. All must give
    // the same two lines in the same order.
    const auto from_file = run_command({cli_path(), "inspect", "--files-from", (dir / "list.txt").string()});
    const auto from_file0 = run_command({cli_path(), "inspect", "-0", "--files-from=" + (dir / "list0").string()});
    const auto from_stdin = shell("cat " + quoted(dir / "list.txt") + " | " + quoted(cli_path()) + " inspect -");
    // Here the "-" after --files-from stands for standard input. find supplies only the video, and
    // the missing file follows as an argument, so its result must come after those of the list.
    const auto from_find = shell("find " + quoted(fixtures_dir() / "card") + " -name '*_V01.*' -print0 | " +
                                 quoted(cli_path()) + " inspect -0 --files-from - " + quoted(missing));
    for (const auto* r : {&from_file, &from_file0, &from_stdin, &from_find}) {
        // One missing file sets the exit status to 1, yet the video before it is still reported in
        // full.
        EXPECT_EQ(r->exit_status, 1) << "the missing file fails: " << r->out << r->err;
        const auto lines = json_lines(r->out);
        ASSERT_EQ(lines.size(), 2u) << r->out;
        EXPECT_EQ(lines[0]["path"], video.string());
        EXPECT_EQ(lines[0]["metadata"]["package_name"], "A001_C003_0314_10h22m33s");
        EXPECT_EQ(lines[1]["path"], missing.string());
        EXPECT_EQ(lines[1]["error"], "IO error: No such file or directory (os error 2)");
    }

    const auto all_good = shell("echo " + quoted(video) + " | " + quoted(cli_path()) + " inspect -");
    EXPECT_EQ(all_good.exit_status, 0) << all_good.err;
    // An empty list differs from giving no file at all, which is a usage error with status 2. Here
    // a list was given and nothing in it failed, so a script whose search finds nothing still gets
    // status 0.
    const auto empty_list = shell(quoted(cli_path()) + " inspect - </dev/null");
    EXPECT_EQ(empty_list.exit_status, 0);
    EXPECT_EQ(empty_list.out, "");

    // An unreadable list counts as failed work, not as a usage error: status 1, with the error in
    // a JSON line under the path of the list itself.
    const auto no_list = run_command({cli_path(), "inspect", "--files-from", (dir / "no-list").string()});
    EXPECT_EQ(no_list.exit_status, 1);
    const auto lines = json_lines(no_list.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["path"], (dir / "no-list").string());
    EXPECT_EQ(lines[0]["error"], "cannot read the list of files: No such file or directory");

    // After "--" a "-" is a file of that name, not standard input.
    const auto literal = shell("cd " + quoted(dir.path()) + " && echo ignored | " + quoted(cli_path()) + " inspect -- -");
    // The folder holds only list.txt and list0, so a file named "-" cannot be found. Had standard
    // input been read as the list, the reported path would be "ignored".
    EXPECT_EQ(literal.exit_status, 1);
    EXPECT_EQ(json_lines(literal.out).at(0)["path"], "-");
}

// Rebuilds a path from a JSON array of byte values; the number 228, for example, becomes the
// single byte 0xE4.
std::string from_bytes(const ordered_json& bytes) {
    std::string text;
    for (const auto& b : bytes) text += static_cast<char>(b.get<int>());
    return text;
}

// A folder named in Latin-1 ("Säule" as 0xE4): the text form has U+FFFD, the bytes are exact and
// name the real files; valid paths carry no byte form. (The journal refuses such paths, so a
// rename there fails before any file is touched; history and undo only ever see UTF-8.)
TEST(CliConventions, PathsThatAreNotUtf8AreAlsoGivenByteExact) {
    test::TempDir dir;
    // The hex escape ends at the u, which is not a hex digit, so the name holds the one byte 0xE4
    // followed by "ule".
    const fs::path latin1 = dir / "S\xe4ule";
    fs::copy(fixtures_dir() / "card", latin1);
    const fs::path video = latin1 / card_video().filename();

    // One path that is not UTF-8 and one that is go into the same call, to show that the byte form
    // is decided for each file separately.
    const auto inspected = json_lines(run_command({cli_path(), "inspect", video.string(), card_video().string()}).out);
    ASSERT_EQ(inspected.size(), 2u);
    // The bytes EF BF BD are U+FFFD in UTF-8, standing in for the single byte 0xE4.
    EXPECT_EQ(inspected[0]["path"], (dir / "S\xef\xbf\xbdule" / video.filename()).string());
    ASSERT_TRUE(inspected[0].contains("path_bytes"));
    EXPECT_EQ(from_bytes(inspected[0]["path_bytes"]), video.string());
    EXPECT_FALSE(inspected[1].contains("path_bytes"));

    const auto analysis = ordered_json::parse(run_command({cli_path(), "analyze", latin1.string()}).out);
    ASSERT_FALSE(analysis["files"].empty());
    // Looking the rebuilt path up on disk proves that the bytes are exact, since the text form
    // with U+FFFD names no existing file.
    for (const auto& file : analysis["files"]) EXPECT_TRUE(fs::exists(from_bytes(file["path_bytes"])));
    const auto& group = analysis["groups"].at(0);
    // files_bytes goes alongside files, so both need the same length for an index to mean the same
    // file in each.
    ASSERT_EQ(group["files_bytes"].size(), group["files"].size());
    EXPECT_TRUE(fs::exists(from_bytes(group["files_bytes"][0])));

    const auto plan = ordered_json::parse(run_command({cli_path(), "plan", latin1.string()}).out);
    ASSERT_FALSE(plan["plan"].empty());
    const auto& item = plan["plan"][0];
    EXPECT_TRUE(fs::exists(from_bytes(item["source_bytes"])));
    // The target is a planned name that need not exist yet, so its folder is compared instead of
    // looking the file up on disk.
    EXPECT_EQ(fs::path(from_bytes(item["target_bytes"])).parent_path(), latin1);
}

}  // namespace
}  // namespace vesk
