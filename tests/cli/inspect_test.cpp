#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <algorithm>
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


// ordered_json keeps the keys in the order they were parsed, so comparing this list checks the
// order of the fields as well as their names. Plain json would sort them and hide a change of
// order.
std::vector<std::string> keys(const ordered_json& object) {
    std::vector<std::string> out;
    for (const auto& [key, value] : object.items()) out.push_back(key);
    return out;
}

TEST(CliInspect, OneJsonLinePerFileWithEveryField) {
    const fs::path video = card_file("_V01."), audio = card_file("_A01.");
    const auto result = run_command({cli_path(), "inspect", video.string(), audio.string()});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    const auto lines = json_lines(result.out);
    ASSERT_EQ(lines.size(), 2u);

    const auto& v = lines[0];
    EXPECT_EQ(keys(v), (std::vector<std::string>{"format", "path", "file_name", "track", "metadata", "complete",
                                                  "incomplete_reason"}));
    EXPECT_EQ(v["complete"], true);
    EXPECT_TRUE(v["incomplete_reason"].is_null());
    EXPECT_EQ(v["format"], 2);
    EXPECT_EQ(v["path"], video.string());
    EXPECT_EQ(v["file_name"], video.filename().string());
    EXPECT_EQ(v["track"]["track_type"], "Video");  // "A001C003_V01…": not the "A00" of the clip name
    EXPECT_EQ(v["track"]["track_number"], 1);
    EXPECT_TRUE(v["track"]["uuid"].is_string());
    const auto& m = v["metadata"];
    EXPECT_EQ(keys(m), (std::vector<std::string>{"package_name", "operational_pattern", "bit_rate", "audio_bit_rate",
                                                 "picture", "codec", "last_modified", "timecode", "material_package_id",
                                                 "source_package_ids", "file_package_id", "referenced_package_ids",
                                                 "audio_sample_rate", "audio_quantization_bits", "essence_duration"}));
    EXPECT_EQ(m["package_name"], "A001_C003_0314_10h22m33s");
    EXPECT_EQ(m["codec"], "DNxHD 120");  // compression id 1237 at 25 fps
    EXPECT_EQ(m["timecode"], "10223300");
    EXPECT_TRUE(m["audio_bit_rate"].is_null());
    EXPECT_EQ(keys(m["picture"]),
              (std::vector<std::string>{"sample_rate", "width", "height", "component_depth", "frame_layout"}));
    EXPECT_EQ(m["picture"]["frame_layout"], "FullFrame");
    EXPECT_EQ(m["picture"]["sample_rate"], 25.0);
    EXPECT_EQ(m["picture"]["width"], 1920);

    const auto& a = lines[1]["metadata"];
    EXPECT_TRUE(a["picture"].is_null());
    EXPECT_TRUE(a["codec"].is_null());
    EXPECT_TRUE(a["bit_rate"].is_null());
    EXPECT_EQ(a["audio_bit_rate"], 1152000);
    EXPECT_EQ(a["source_package_ids"].size(), 1u);
    // What a user checks of a sound file before renaming it; absent for the picture file.
    EXPECT_EQ(a["audio_sample_rate"], 48000.0);
    EXPECT_EQ(a["audio_quantization_bits"], 24);
    EXPECT_TRUE(m["audio_sample_rate"].is_null());
    EXPECT_TRUE(m["audio_quantization_bits"].is_null());
}

TEST(CliInspect, AnIncompleteFileSaysWhy) {
    test::TempDir dir;
    const fs::path source = card_file("_V01.");
    const std::string bytes = test::read_file(source);
    test::write_file(dir / source.filename(), bytes.substr(0, bytes.size() / 2));
    const auto result = run_command({cli_path(), "inspect", (dir / source.filename()).string()});
    EXPECT_EQ(result.exit_status, 0) << result.err;  // read, and can still be renamed
    const auto lines = json_lines(result.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["complete"], false);
    EXPECT_EQ(lines[0]["incomplete_reason"], "the file ends without its random index pack");
}

TEST(CliInspect, FailuresAreReportedPerFileAndExitOne) {
    test::TempDir dir;
    // The byte 0xff never occurs in UTF-8, yet Linux accepts it in a file name. The content is a
    // copy of good media, so the error expected for this file comes from its name alone.
    fs::copy_file(card_file("_V01."), dir / "bad\xff_V01.mxf");
    const auto result = run_command(
        {cli_path(), "inspect", (dir / "missing.mxf").string(), card_file("_A02.").string(), (dir / "bad\xff_V01.mxf").string()});
    EXPECT_EQ(result.exit_status, 1);
    const auto lines = json_lines(result.out);
    // Three inputs give three lines in argument order: the missing file does not end the run, and
    // the good file between the two failures still gets its metadata.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(keys(lines[0]), (std::vector<std::string>{"format", "path", "error"}));
    EXPECT_EQ(lines[0]["error"], "IO error: No such file or directory (os error 2)");
    EXPECT_EQ(lines[1]["metadata"]["package_name"], "A001_C003_0314_10h22m33s");
    EXPECT_EQ(lines[2]["error"], "Failed to parse metadata: Invalid filename");
    // The invalid byte is written as U+FFFD, so the line stays valid JSON.
    EXPECT_EQ(lines[2]["path"], (dir / "bad\xef\xbf\xbd_V01.mxf").string());
}

TEST(CliInspect, NoFileIsAUsageError) {
    const auto result = run_command({cli_path(), "inspect"});
    // Status 2 sets a wrong command line apart from status 1, a file that failed. Standard output
    // stays empty, so a reader of JSON lines never meets the usage text.
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find("usage: vesk-cli inspect [--files-from LIST] [-0] [FILE...]"), std::string::npos)
        << result.err;
    EXPECT_TRUE(result.out.empty());
}

TEST(CliRegxml, WritesTheHeaderDocument) {
    const auto result = run_command({cli_path(), "regxml", card_file("_V01.").string()});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("<?xml")) << result.out.substr(0, 100);
    EXPECT_NE(result.out.find("A001_C003_0314_10h22m33s"), std::string::npos);
    EXPECT_TRUE(result.err.empty());
}

TEST(CliRegxml, FailureTextOnStandardError) {
    test::TempDir dir;
    test::write_file(dir / "text.mxf", "plain text");
    const auto missing = run_command({cli_path(), "regxml", (dir / "missing.mxf").string()});
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_EQ(missing.err, "IO error: No such file or directory (os error 2): " + (dir / "missing.mxf").string() + "\n");
    EXPECT_TRUE(missing.out.empty());
    const auto text = run_command({cli_path(), "regxml", (dir / "text.mxf").string()});
    EXPECT_EQ(text.exit_status, 1);
    EXPECT_TRUE(text.err.starts_with("MXF native parse failed: MXF to RegXML conversion: ")) << text.err;
    // regxml takes exactly one file. The test creates neither a.mxf nor b.mxf, and a missing file
    // alone would give 1, so the 2 shows that the arguments are counted before a file is opened.
    for (const auto& args : {std::vector<std::string>{cli_path(), "regxml"},
                             std::vector<std::string>{cli_path(), "regxml", "a.mxf", "b.mxf"}})
        EXPECT_EQ(run_command(args).exit_status, 2);
}

// A FIFO or a device under a media name is refused at once: opening a FIFO waits for a writer
// and a device never ends. `timeout` turns a hang into a failure instead of a stuck test.
TEST(CliInspect, FifosDevicesAndFoldersAreRefusedWithoutBlocking) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.mxf").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.mxf");
    fs::create_directory(dir / "folder.mxf");
    struct Case {
        fs::path path;
        const char* kind;
    } cases[] = {{dir / "pipe.mxf", "a FIFO"}, {dir / "zero.mxf", "a character device"}, {dir / "folder.mxf", "a directory"}};
    for (const auto& c : cases) {
        // Beside its path on an inspect line; naming it on its own in regxml's message.
        const std::string text = std::string("not a regular file (it is ") + c.kind + ")";
        const auto inspected = run_command({"/usr/bin/timeout", "10", cli_path(), "inspect", c.path.string()});
        EXPECT_EQ(inspected.exit_status, 1) << c.kind;
        const auto lines = json_lines(inspected.out);
        ASSERT_EQ(lines.size(), 1u) << c.kind;
        EXPECT_EQ(lines[0]["error"], text);
        const auto regxml = run_command({"/usr/bin/timeout", "10", cli_path(), "regxml", c.path.string()});
        EXPECT_EQ(regxml.exit_status, 1) << c.kind;
        EXPECT_EQ(regxml.err, text + ": " + c.path.string() + "\n");
    }
}

std::vector<fs::path> fixture_media() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(fixtures_dir()))
        if (entry.is_regular_file() && entry.path().extension() == ".mxf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Read ahead on several threads, the lines still come out in the order given, each exactly
// what inspecting that path alone prints, failures in their places: a table of camera files
// of every rate in the fixtures, missing files, a folder and a FIFO, given several times over.
TEST(CliInspect, ManyFilesGiveTheLinesOfEachAloneInTheOrderGiven) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe_V01.mxf").c_str(), 0600), 0);
    fs::create_directory(dir / "folder_V01.mxf");
    std::vector<fs::path> distinct = fixture_media();
    ASSERT_GE(distinct.size(), 20u);
    distinct.resize(std::min<std::size_t>(distinct.size(), 40));
    distinct.insert(distinct.begin() + 3, dir / "gone_V01.mxf");
    distinct.insert(distinct.begin() + 7, dir / "pipe_V01.mxf");
    distinct.insert(distinct.begin() + 11, dir / "folder_V01.mxf");
    std::vector<std::string> alone;
    for (const auto& path : distinct)
        alone.push_back(run_command({"/usr/bin/timeout", "20", cli_path(), "inspect", path.string()}).out);

    std::vector<std::string> args = {"/usr/bin/timeout", "60", cli_path(), "inspect"};
    std::string list, expected;
    for (int round = 0; round < 8; ++round)
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            // Each round in another order, so that neighbours differ from round to round.
            const std::size_t k = (i * (2 * round + 1)) % distinct.size();
            args.push_back(distinct[k].string());
            list += distinct[k].string() + '\n';
            expected += alone[k];
        }
    const auto named = run_command(args);
    EXPECT_EQ(named.exit_status, 1);
    EXPECT_EQ(named.out, expected);
    test::write_file(dir / "list.txt", list);
    const auto listed = run_command({"/usr/bin/timeout", "60", cli_path(), "inspect", "--files-from", (dir / "list.txt").string()});
    EXPECT_EQ(listed.exit_status, 1);
    EXPECT_EQ(listed.out, expected);
}

// A list that trickles in streams through: the first file's line is out before the second
// entry is even written (the writer waits for it, so a reader that held lines back would
// leave it waiting until the shell gives up).
TEST(CliInspect, AListThatTricklesInStreamsThrough) {
    test::TempDir dir;
    const std::string script =
        "d=" + dir.path().string() + "; mkfifo $d/in; \"" + cli_path().string() + "\" inspect - <$d/in >$d/out & pid=$!; " +
        "exec 3>$d/in; echo '" + card_file("_V01.").string() + "' >&3; " +
        "i=0; while [ ! -s $d/out ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; " +
        "echo \"seen $(wc -l <$d/out)\"; echo '" + card_file("_A01.").string() + "' >&3; exec 3>&-; wait $pid; " +
        "echo \"status $?\"; wc -l <$d/out";
    const auto result = run_command({"/bin/sh", "-c", script});
    EXPECT_EQ(result.out, "seen 1\nstatus 0\n2\n") << result.err;
}

}  // namespace
}  // namespace vesk
