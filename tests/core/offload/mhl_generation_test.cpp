// ASC MHL generations as Vesk writes them into a destination, read back with a plain XML
// reader, beside a history another tool began; and their removal on undo.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <thread>

#include "core/offload/c4_id.h"
#include "core/offload/durable_file.h"
#include "core/offload/ignore_rules.h"
#include "core/offload/mhl_generation.h"
#include "core/offload/mhl_history.h"
#include "tests/support/test_support.h"

namespace vesk::offload {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test::TempDir;

// 10:22:33 UTC on 14 March 2024, which appears in manifest names as "2024-03-14_102233Z".
const UtcSeconds run_start = sys_days{2024y / 3 / 14} + 10h + 22min + 33s;
const std::string video = "Clips/A001C003_240314_R1AB.V01.DF338FB9.mxf";
const std::string audio = "Clips/A001C003_240314_R1AB.A01.DF338FB9.mxf";

// The fields are filled by position: path, size, modification time, digests, hashing time. The
// file was last modified an hour before the run (09:22:33Z) and hashed five minutes into it
// (10:27:33Z), so the three times can be told apart in the manifest.
CopiedFile copied(const std::string& path, Digests digests, std::uint64_t size = 1234) {
    return {path, size, run_start - 1h, std::move(digests), run_start + 5min};
}

// A run with one source folder and a fixed version and host name, so that the manifest's text can
// be compared exactly.
GenerationRequest request_of(std::vector<CopiedFile> files) {
    return {run_start, "0.1.0", {"/media/CARD_01"}, std::move(files), "edit-bay-3"};
}

// Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value. A
// file that doesn't parse is reported here, and the caller goes on with whatever was read.
pugi::xml_document parsed(const fs::path& file) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(file.c_str())) << file;
    return document;
}

// Copies the texts out of the nodes, so the result stays valid after the document is gone.
std::vector<std::string> texts(const pugi::xpath_node_set& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.emplace_back(n.node().text().as_string());
    return out;
}

TEST(MhlGeneration, TheFirstGenerationOfADestination) {
    TempDir dir;
    const fs::path dest = dir / "D1";
    fs::create_directories(dest / "Clips");
    // Given with xxh64 first, while the manifest must list md5 first.
    const Digests digests = {{HashFormat::xxh64, "0123456789abcdef"}, {HashFormat::md5, "d41d8cd98f00b204e9800998ecf8427e"}};

    // The second path is absolute but lies under the destination, so it is accepted and recorded
    // relative to it.
    auto written = write_generation(dest, request_of({copied(video, digests), copied(dest / audio, digests, 99)}));
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written->number, 1u);
    // The name is made of the number in four digits, the destination folder's name and the start
    // of the run in UTC.
    EXPECT_EQ(written->file_name, "0001_D1_2024-03-14_102233Z.mhl");
    const fs::path manifest = dest / "ascmhl" / written->file_name;
    // The returned C4 id covers the manifest's bytes exactly as they are on disk, so the file is
    // read back rather than built again here.
    EXPECT_EQ(written->c4, c4_id_of(test::read_file(manifest)));
    EXPECT_TRUE(test::read_file(manifest).starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hashlist"));

    const auto doc = parsed(manifest);
    const auto root = doc.document_element();
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(root.name(), "hashlist");
    EXPECT_STREQ(root.attribute("version").value(), "2.0");
    EXPECT_STREQ(root.attribute("xmlns").value(), "urn:ASC:MHL:v2.0");
    EXPECT_STREQ(doc.select_node("/hashlist/creatorinfo/creationdate").node().text().get(), "2024-03-14T10:22:33Z");
    EXPECT_STREQ(doc.select_node("/hashlist/creatorinfo/hostname").node().text().get(), "edit-bay-3");
    const auto tool = doc.select_node("/hashlist/creatorinfo/tool").node();
    EXPECT_STREQ(tool.text().get(), "Vesk");
    EXPECT_STREQ(tool.attribute("version").value(), "0.1.0");
    EXPECT_EQ(std::string(doc.select_node("/hashlist/creatorinfo/comment").node().text().get()),
              "source: /media/CARD_01\ndestination: " + dest.string());
    EXPECT_STREQ(doc.select_node("/hashlist/processinfo/process").node().text().get(), "transfer");
    // The destination has no earlier history to take patterns from, so the list is exactly the
    // defaults.
    EXPECT_EQ(texts(doc.select_nodes("/hashlist/processinfo/ignore/pattern")), default_ignore_patterns());

    const auto hashes = doc.select_nodes("/hashlist/hashes/hash");
    // An ASSERT, since the lines below index into the result.
    ASSERT_EQ(hashes.size(), 2u);
    const auto first = hashes[0].node();
    EXPECT_STREQ(first.child("path").text().get(), video.c_str());
    EXPECT_STREQ(first.child("path").attribute("size").value(), "1234");
    EXPECT_STREQ(first.child("path").attribute("lastmodificationdate").value(), "2024-03-14T09:22:33Z");
    // Formats in the schema's order, whatever order they were hashed in.
    std::vector<std::string> order;
    // Goes through everything after the path element, so an extra, missing or misplaced hash shows
    // up in the order. Each hash is "original" because no earlier generation knows the file, and
    // its date is that of hashing, not of the run's start.
    for (auto child = first.child("path").next_sibling(); child; child = child.next_sibling()) {
        order.emplace_back(child.name());
        EXPECT_STREQ(child.attribute("action").value(), "original");
        EXPECT_STREQ(child.attribute("hashdate").value(), "2024-03-14T10:27:33Z");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"md5", "xxh64"}));
    EXPECT_STREQ(hashes[1].node().child("path").text().get(), audio.c_str());  // made relative

    const auto chain = parsed(dest / "ascmhl" / "ascmhl_chain.xml");
    EXPECT_STREQ(chain.document_element().name(), "ascmhldirectory");
    EXPECT_STREQ(chain.document_element().attribute("xmlns").value(), "urn:ASC:MHL:DIRECTORY:v2.0");
    const auto entries = chain.select_nodes("/ascmhldirectory/hashlist");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].node().attribute("sequencenr").value(), "1");
    // The chain must name the manifest and carry the same C4 id that the caller was given, as
    // later loads compare the file with it.
    EXPECT_EQ(entries[0].node().child("path").text().get(), written->file_name);
    EXPECT_EQ(entries[0].node().child("c4").text().get(), written->c4);
}

// A history another tool began: generation 3 (its numbers need not start at 1), a namespace
// prefix, its own ignore pattern, an xxh32 hash Vesk cannot compute.
const std::string other_tool_manifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<m:hashlist version="2.0" xmlns:m="urn:ASC:MHL:v2.0">
  <m:creatorinfo><m:creationdate>2024-03-13T08:00:00+01:00</m:creationdate><m:hostname>dit-cart</m:hostname>
    <m:tool version="1.2">OtherTool</m:tool></m:creatorinfo>
  <m:processinfo><m:process>transfer</m:process>
    <m:ignore><m:pattern>.DS_Store</m:pattern><m:pattern>*.tmp</m:pattern></m:ignore></m:processinfo>
  <m:hashes>
    <m:hash><m:path size="1234">Clips/A001C003_240314_R1AB.V01.DF338FB9.mxf</m:path>
      <m:xxh64 action="original">
        0123456789ABCDEF
      </m:xxh64><m:xxh32 action="original">01234567</m:xxh32></m:hash>
    <m:hash><m:path size="99">Clips/A001C003_240314_R1AB.A01.DF338FB9.mxf</m:path>
      <m:xxh64 action="original">1111111111111111</m:xxh64></m:hash>
  </m:hashes>
</m:hashlist>
)";

// Lays down a folder whose history holds just generation 3. The chain's C4 id is computed from the
// manifest text itself, so editing that text keeps the two in agreement. The returned path lies
// inside the caller's TempDir and is usable only as long as that exists.
fs::path other_tool_history(const TempDir& dir) {
    const fs::path dest = dir / "RAID";
    fs::create_directories(dest / "ascmhl");
    test::write_file(dest / "ascmhl" / "0003_RAID_2024-03-13_070000Z.mhl", other_tool_manifest);
    test::write_file(dest / "ascmhl" / "ascmhl_chain.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ascmhldirectory xmlns=\"urn:ASC:MHL:DIRECTORY:v2.0\">\n"
                     "  <hashlist sequencenr=\"3\">\n    <path>0003_RAID_2024-03-13_070000Z.mhl</path>\n"
                     "    <c4>" + c4_id_of(other_tool_manifest) + "</c4>\n  </hashlist>\n</ascmhldirectory>\n");
    return dest;
}

TEST(MhlGeneration, TheNextGenerationOfAnotherToolsHistoryComparesWithIt) {
    TempDir dir;
    const fs::path dest = other_tool_history(dir);

    // Three cases in one run: the video has the recorded xxh64 and an md5 the history lacks, the
    // audio has another xxh64 than the recorded one, and the third file is new to the history. The
    // recorded video hash is in capitals with line breaks around it and must still count as equal.
    auto written = write_generation(
        dest, request_of({copied(video, {{HashFormat::md5, "00"}, {HashFormat::xxh64, "0123456789abcdef"}}),
                          copied(audio, {{HashFormat::xxh64, "2222222222222222"}}, 99),
                          copied("Clips/A001C004_240314_R1AB.V01.DF338FB9.mxf", {{HashFormat::xxh64, "3333333333333333"}})}));
    ASSERT_TRUE(written) << written.error();
    // The number follows the highest one present, 3, and not the count of manifests, which would
    // give 2.
    EXPECT_EQ(written->file_name, "0004_RAID_2024-03-14_102233Z.mhl");
    // The earlier manifest has to stay the same byte for byte, or its C4 id would no longer match
    // the chain.
    EXPECT_EQ(test::read_file(dest / "ascmhl" / "0003_RAID_2024-03-13_070000Z.mhl"), other_tool_manifest);

    const auto doc = parsed(dest / "ascmhl" / written->file_name);
    const auto hashes = doc.select_nodes("/hashlist/hashes/hash");
    ASSERT_EQ(hashes.size(), 3u);
    // Same xxh64 as recorded: verified, and the md5 the history lacks follows it.
    EXPECT_STREQ(hashes[0].node().child("xxh64").attribute("action").value(), "verified");
    EXPECT_STREQ(hashes[0].node().child("md5").attribute("action").value(), "verified");
    // A hash that differs is written down as "failed" and doesn't make the call fail: the
    // generation is still written and the result still holds a value.
    EXPECT_STREQ(hashes[1].node().child("xxh64").attribute("action").value(), "failed");
    EXPECT_STREQ(hashes[2].node().child("xxh64").attribute("action").value(), "original");
    auto patterns = texts(doc.select_nodes("/hashlist/processinfo/ignore/pattern"));
    EXPECT_EQ(patterns[0], ".DS_Store");
    EXPECT_EQ(patterns[1], "*.tmp");
    // The patterns from the history come first and the defaults follow without repeats. One of the
    // two recorded patterns is already a default, so the list is only one longer than the
    // defaults.
    EXPECT_EQ(patterns.size(), default_ignore_patterns().size() + 1);

    // The chain keeps the other tool's entry as it was and lists the new one after it.
    const std::string chain = test::read_file(dest / "ascmhl" / "ascmhl_chain.xml");
    // Searches the raw text, because a parsed chain wouldn't show whether the entry is still
    // spelled as it was.
    EXPECT_NE(chain.find("<hashlist sequencenr=\"3\">"), std::string::npos) << chain;
    const auto entries = parsed(dest / "ascmhl" / "ascmhl_chain.xml").select_nodes("/ascmhldirectory/hashlist");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[1].node().attribute("sequencenr").value(), "4");
    EXPECT_EQ(entries[1].node().child("c4").text().get(), written->c4);

    // Undo takes back Vesk's generation and leaves the other tool's history as it found it.
    ASSERT_TRUE(remove_generation(dest, *written));
    EXPECT_FALSE(fs::exists(dest / "ascmhl" / written->file_name));
    EXPECT_TRUE(fs::exists(dest / "ascmhl" / "0003_RAID_2024-03-13_070000Z.mhl"));
    auto after = load_mhl_history(dest);
    ASSERT_TRUE(after) << after.error();
    // The chain is back to its single entry with the old C4 id, and the remaining manifest still
    // matches it.
    EXPECT_EQ(after->chain, (std::vector<MhlChainEntry>{{3, "0003_RAID_2024-03-13_070000Z.mhl", c4_id_of(other_tool_manifest)}}));
    EXPECT_TRUE(after->problems.empty());
}

TEST(MhlGeneration, UndoOfAnOlderGenerationIsRefusedWhileALaterOneExists) {
    TempDir dir;
    const fs::path dest = dir / "D2";
    fs::create_directory(dest);
    auto first = write_generation(dest, request_of({copied(video, {{HashFormat::xxh64, "0123456789abcdef"}})}));
    ASSERT_TRUE(first) << first.error();
    GenerationRequest later = request_of({copied(video, {{HashFormat::xxh64, "0123456789abcdef"}})});
    // An hour later changes the time in the file name from 102233Z to 112233Z, which the expected
    // messages below rely on.
    later.started += 1h;
    auto second = write_generation(dest, later);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->file_name, "0002_D2_2024-03-14_112233Z.mhl");

    // Taking out generation 1 while 2 exists would leave a gap in the chain, so the call fails and
    // names the generation that has to be undone first.
    auto refused = remove_generation(dest, *first);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "IO error: ascmhl/0002_D2_2024-03-14_112233Z.mhl was written after "
                                         "ascmhl/0001_D2_2024-03-14_102233Z.mhl in " + dest.string() +
                                         "; undo that generation first");
    EXPECT_TRUE(fs::exists(dest / "ascmhl" / first->file_name));
    // The refusal must come before any change: the file is still there and the chain still has
    // both entries.
    EXPECT_EQ(load_mhl_history(dest)->chain.size(), 2u);

    // Newest first, and then the whole history Vesk began is gone; a second undo is harmless.
    ASSERT_TRUE(remove_generation(dest, *second));
    ASSERT_TRUE(remove_generation(dest, *first));
    // Removing the last generation takes the ascmhl folder with it, so the destination is as it
    // was before the first run.
    EXPECT_FALSE(fs::exists(dest / "ascmhl"));
    // With no history left the call still reports success, which lets an interrupted undo simply
    // be repeated.
    EXPECT_TRUE(remove_generation(dest, *first));
}

TEST(MhlGeneration, AManifestChangedSinceItWasWrittenIsNeitherTrustedNorRemoved) {
    TempDir dir;
    const fs::path dest = dir / "D1";
    fs::create_directory(dest);
    auto written = write_generation(dest, request_of({copied(video, {{HashFormat::xxh64, "0123456789abcdef"}})}));
    ASSERT_TRUE(written) << written.error();
    const fs::path manifest = dest / "ascmhl" / written->file_name;
    std::string text = test::read_file(manifest);
    // Swaps 16 digits for 16 others. The manifest stays well-formed and keeps its length, so only
    // the C4 id gives the change away.
    text.replace(text.find("0123456789abcdef"), 16, "fedcba9876543210");
    test::write_file(manifest, text);

    auto history = load_mhl_history(dest);
    ASSERT_TRUE(history) << history.error();
    // A changed manifest doesn't stop the history from loading; it is listed under problems, and
    // the caller has to look there.
    EXPECT_EQ(history->problems, std::vector<std::string>{"ascmhl/" + written->file_name +
                                                          " was changed after it was written (its C4 id differs from the chain's)"});
    auto refused = remove_generation(dest, *written);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().display().find("is not the manifest this run wrote"), std::string::npos);
    // The refused undo leaves the changed file exactly as it found it.
    EXPECT_EQ(test::read_file(manifest), text);
}

TEST(MhlGeneration, PathsThatCannotBeRecordedFaithfullyAreRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const fs::path dest = dir / "D1";
    fs::create_directory(dest);
    // The four paths fail for different reasons: one climbs out of the destination, one is
    // absolute and outside it, one holds a byte that isn't valid UTF-8, and one has a carriage
    // return, which an XML reader turns into a line feed, so the name would read back differently.
    for (const fs::path& path : {fs::path("../D2/A001.mxf"), fs::path("/elsewhere/A001.mxf"), fs::path("bad\xff.mxf"),
                                 fs::path("line\rbreak.mxf")}) {
        auto written = write_generation(dest, request_of({copied(path, {{HashFormat::xxh64, "0123456789abcdef"}})}));
        ASSERT_FALSE(written) << path;
        EXPECT_NE(written.error().display().find("cannot be recorded in an ASC MHL manifest"), std::string::npos);
    }
    // All paths are checked before the first write, so not even the ascmhl folder was made.
    EXPECT_FALSE(fs::exists(dest / "ascmhl"));
}

TEST(MhlGeneration, ALongFolderNameIsShortenedToFitAFileName) {
    TempDir dir;
    // 240 letters and three two-byte characters make 246 bytes. With "0001_" in front and the 23
    // bytes of time and extension behind, the manifest's name would be 274 bytes, so at most 227
    // are left for the folder.
    const std::string long_name = std::string(240, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9";  // ends in é
    const fs::path dest = dir / long_name;
    fs::create_directory(dest);
    auto written = write_generation(dest, request_of({copied(video, {{HashFormat::xxh64, "0123456789abcdef"}})}));
    ASSERT_TRUE(written) << written.error();
    EXPECT_LE(written->file_name.size(), 255u);
    EXPECT_TRUE(written->file_name.starts_with("0001_xxx"));
    // Only the folder part may be cut. The generation number is read back from the front of the
    // name, and a lost ".mhl" would stop the file from counting as a manifest.
    EXPECT_TRUE(written->file_name.ends_with("_2024-03-14_102233Z.mhl"));
    EXPECT_TRUE(fs::exists(dest / "ascmhl" / written->file_name));
}

TEST(MhlGeneration, RunsSealingOneDestinationAtOnceTakeTurns) {
    TempDir dir;
    const fs::path dest = dir / "RAID";
    fs::create_directory(dest);
    constexpr int runs = 6;
    // Every slot starts as a failure, so a thread that stored nothing would show up below. The
    // vector already has its full size and each thread writes only its own slot, so no lock is
    // needed here.
    std::vector<Result<WrittenGeneration>> written(runs, fail(Error::io(EINVAL)));
    std::vector<std::thread> threads;
    for (int i = 0; i < runs; ++i)
        threads.emplace_back([&, i] {
            written[i] = write_generation(dest, request_of({copied(video, {{HashFormat::xxh64, "0123456789abcdef"}})}));
        });
    // All threads must have finished before the results are read.
    for (auto& t : threads) t.join();
    std::set<unsigned long> numbers;
    for (const auto& w : written) {
        ASSERT_TRUE(w) << w.error();
        numbers.insert(w->number);
    }
    // All runs share one start time and one folder, so only the number keeps their manifests
    // apart. Two runs that took the same number would leave fewer than six in the set.
    EXPECT_EQ(numbers, (std::set<unsigned long>{1, 2, 3, 4, 5, 6}));
    auto history = load_mhl_history(dest);
    ASSERT_TRUE(history) << history.error();
    EXPECT_EQ(history->chain.size(), 6u);
    // Six chain entries and six manifests: no run has overwritten the chain entry that another one
    // added.
    EXPECT_EQ(history->generations.size(), 6u);
    EXPECT_TRUE(history->problems.empty());
}

TEST(DurableFile, ANewFileNeverReplacesOneThere) {
    TempDir dir;
    const fs::path target = dir / "0001_D1_2024-03-14_102233Z.mhl";
    ASSERT_TRUE(write_new_file_durably(target, "first"));
    auto again = write_new_file_durably(target, "second");
    ASSERT_FALSE(again);
    // The caller gets the system's own error code and can tell a name already in use from other
    // failures.
    EXPECT_EQ(again.error().os_error(), EEXIST);
    EXPECT_EQ(test::read_file(target), "first");
    // The replacing variant is the one for a file that is meant to change; it overwrites the same
    // target without complaint.
    ASSERT_TRUE(replace_file_durably(target, "third"));
    EXPECT_EQ(test::read_file(target), "third");
    // No temporary file is left beside it either way.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A process killed at any moment while it seals a destination: no manifest is ever torn, the
// chain never names a manifest that is missing or other than written, and the next run seals
// the destination after whatever the killed one finished.
TEST(MhlGeneration, AKillAtAnyMomentLeavesASoundHistory) {
    TempDir dir;
    const fs::path dest = dir / "D1";
    fs::create_directory(dest);
    std::vector<CopiedFile> files;
    for (int i = 0; i < 300; ++i)
        files.push_back(copied("Clips/A001C" + std::to_string(100 + i) + "_240314_R1AB.V01.DF338FB9.mxf",
                               {{HashFormat::md5, "d41d8cd98f00b204e9800998ecf8427e"}, {HashFormat::xxh64, "0123456789abcdef"}}));
    // The seed is fixed, so the waits are the same in each run of the test. Where the kill lands
    // in the child's work still depends on scheduling.
    std::mt19937 random(22);
    for (int round = 0; round < 25; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child writes generation after generation until it is killed, so it never returns
            // into the test code it shares with the parent.
            for (;;) (void)write_generation(dest, request_of(files));
        }
        // Waits between 0 and 19,999 microseconds. The child must then be killed and waited for
        // before the history is read, or it could still be writing during the checks.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        auto history = load_mhl_history(dest);
        ASSERT_TRUE(history) << "round " << round << ": " << history.error();
        // The folder is kept from round to round, so each round also starts on whatever the
        // previous kill left behind.
        EXPECT_EQ(history->problems, std::vector<std::string>{}) << "round " << round;
    }
    auto before = load_mhl_history(dest);
    ASSERT_TRUE(before);
    auto next = write_generation(dest, request_of(files));
    ASSERT_TRUE(next) << next.error();
    // Nothing left by a killed writer may block the next run or use up a number: it gets exactly
    // one more than the newest generation found.
    EXPECT_EQ(next->number, before->newest_number() + 1);
    // What a killed writer left half made is only ever a hidden temporary file.
    for (const auto& entry : fs::directory_iterator(dest / "ascmhl")) {
        const std::string name = entry.path().filename().string();
        // Each name in the folder must be a numbered manifest, the chain or a temporary file; a
        // half-written manifest under its final name would already have been reported when the
        // history was loaded.
        EXPECT_TRUE(generation_number_of(name) || name == "ascmhl_chain.xml" || name.starts_with(".vesk-tmp-")) << name;
    }
}

// An undo killed at any moment: the chain never names a manifest that is gone, and the undo
// run again finishes the work.
TEST(MhlGeneration, AKilledUndoLeavesASoundHistoryAndCanBeRunAgain) {
    std::mt19937 random(23);
    for (int round = 0; round < 15; ++round) {
        TempDir dir;
        const fs::path dest = dir / "D1";
        fs::create_directory(dest);
        std::vector<CopiedFile> files(2000, copied(video, {{HashFormat::xxh64, "0123456789abcdef"}}));
        // The 2,000 entries start as copies of one file and get paths of their own here,
        // "Clips/0.mxf" to "Clips/1999.mxf".
        for (std::size_t i = 0; i < files.size(); ++i) files[i].path = "Clips/" + std::to_string(i) + ".mxf";
        // This first generation is there to survive: undoing the second must leave exactly this
        // one, however far the killed attempt got.
        ASSERT_TRUE(write_generation(dest, request_of({copied(audio, {{HashFormat::xxh64, "1111111111111111"}})})));
        GenerationRequest later = request_of(files);
        later.started += 1h;
        auto written = write_generation(dest, later);
        ASSERT_TRUE(written) << written.error();

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // _exit ends the child without running destructors or exit handlers, which belong to the
        // parent's copy of the test. The exit status isn't looked at, since the child may have
        // been killed before it got that far.
        if (child == 0) ::_exit(remove_generation(dest, *written) ? 0 : 1);
        // Up to 7,999 microseconds, so the kill may come before the undo begins, during it or
        // after it is done. The checks below must hold in all three cases.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        auto history = load_mhl_history(dest);
        ASSERT_TRUE(history) << "round " << round << ": " << history.error();
        EXPECT_EQ(history->problems, std::vector<std::string>{}) << "round " << round;
        // The repeated undo must succeed even if the first attempt had already removed the
        // manifest or the chain entry.
        ASSERT_TRUE(remove_generation(dest, *written)) << "round " << round;
        history = load_mhl_history(dest);
        ASSERT_TRUE(history);
        EXPECT_EQ(history->generations.size(), 1u);
        EXPECT_EQ(history->chain.size(), 1u);
    }
}

TEST(MhlHistory, TheNewestGoodHashOfEachFormatCounts) {
    TempDir dir;
    const fs::path dest = other_tool_history(dir);
    // Writes one file with one hash and no size attribute, so that each manifest below shows only
    // what matters to its case.
    auto hash_entry = [](const std::string& path, const std::string& format, const std::string& value,
                         const std::string& action) {
        return "<hash><path>" + path + "</path><" + format + " action=\"" + action + "\">" + value + "</" + format +
               "></hash>";
    };
    // The smallest manifest that still loads. It uses a default namespace where the other tool's
    // has the "m:" prefix, and both must be read alike.
    auto manifest = [](const std::string& hashes) {
        return "<hashlist version=\"2.0\" xmlns=\"urn:ASC:MHL:v2.0\"><creatorinfo/><processinfo/><hashes>" + hashes +
               "</hashes></hashlist>";
    };
    // Generation 4 found the video changed; generation 5 recorded a new good hash of the audio.
    test::write_file(dest / "ascmhl" / "0004_RAID_2024-03-14_070000Z.mhl",
                     manifest(hash_entry(video, "xxh64", "badbadbadbadbad0", "failed") +
                              hash_entry("../../etc/passwd", "md5", "00", "original")));
    // A number with nothing after it is a valid manifest name. Manifests 4 and 5 aren't in the
    // chain, yet they are read and not reported as problems.
    test::write_file(dest / "ascmhl" / "0005.mhl", manifest(hash_entry(audio, "xxh64", "5555555555555555", "verified")));
    test::write_file(dest / "ascmhl" / "notes.txt", "not a manifest");
    test::write_file(dest / "ascmhl" / "._0006_RAID.mhl", "macOS resource fork");

    auto history = load_mhl_history(dest);
    ASSERT_TRUE(history) << history.error();
    // Numbers 3, 4 and 5. The text file and the "._" file aren't taken for manifests, so the
    // newest number is 5 and not 6.
    ASSERT_EQ(history->generations.size(), 3u);
    EXPECT_EQ(history->newest_number(), 5u);
    // The "failed" value of generation 4 is passed over, and the one from generation 3 still
    // counts. It comes back in lower case without the line breaks around it.
    EXPECT_EQ(history->recorded(video, HashFormat::xxh64), "0123456789abcdef");
    // A "verified" hash counts as good, so generation 5 replaces the value 1111111111111111 from
    // generation 3.
    EXPECT_EQ(history->recorded(audio, HashFormat::xxh64), "5555555555555555");
    // A format that can't be computed is kept by name only, so a caller can still see that the
    // history has such a hash.
    EXPECT_EQ(history->find(video)->other_formats, std::vector<std::string>{"xxh32"});
    // The path that climbs out of the folder isn't stored as a file; the problem expected below is
    // its only trace.
    EXPECT_EQ(history->find("../../etc/passwd"), nullptr);
    EXPECT_EQ(history->ignore_patterns, (std::vector<std::string>{".DS_Store", "*.tmp"}));
    ASSERT_EQ(history->problems.size(), 1u);
    EXPECT_EQ(history->problems[0], "ascmhl/0004_RAID_2024-03-14_070000Z.mhl names a path outside the folder, not checked: "
                                    "../../etc/passwd");

    // The elements are left unclosed. Unlike a changed manifest, one that can't be parsed makes
    // the whole load fail, and the error names the file.
    test::write_file(dest / "ascmhl" / "0007_RAID.mhl", "<hashlist><hashes>");
    auto broken = load_mhl_history(dest);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().display().find("0007_RAID.mhl"), std::string::npos) << broken.error();
}

TEST(MhlHistory, GenerationNumbersComeFromTheNamesOfManifests) {
    // A manifest name starts with at least four digits, followed directly by ".mhl" or by "_" and
    // some text. So "12345_x.mhl" counts, while three digits, a "-" after the number, nothing
    // after the "_", another extension or a leading "._" don't.
    const std::vector<std::pair<std::string, std::optional<unsigned long>>> cases = {
        {"0001_D1_2024-03-14_102233Z.mhl", 1}, {"0012.mhl", 12}, {"12345_x.mhl", 12345},
        {"001_D1.mhl", std::nullopt}, {"0001-D1.mhl", std::nullopt}, {"0001_.mhl", std::nullopt},
        {"0001_D1.xml", std::nullopt}, {"._0001_D1.mhl", std::nullopt}, {"ascmhl_chain.xml", std::nullopt}};
    for (const auto& [name, number] : cases) EXPECT_EQ(generation_number_of(name), number) << name;
}

TEST(IgnoreRules, PatternsMatchAsTheMhlToolsDo) {
    // A pattern without a slash matches at any depth. One with a slash at the front or in the
    // middle is tied to the top folder, and its "*" doesn't cross into a subfolder. A slash at the
    // end limits it to directories and what is below them.
    const IgnoreRules rules({".DS_Store", "ascmhl/", "rollback-*.vesk", "Clips/*.xml", "/Proxy", "cache/"});
    // Each case is a path, whether it is a directory, and whether it must be ignored. "ascmhl"
    // appears twice: the directory is ignored and a plain file of that name isn't. "Clips/cache/x"
    // is ignored as a file because the cache above it must be a directory.
    const std::vector<std::tuple<std::string, bool, bool>> cases = {
        {".DS_Store", false, true},          {"Clips/.DS_Store", false, true},
        {"ascmhl", true, true},              {"ascmhl/0001_D1.mhl", false, true},
        {"ascmhl", false, false},            {"rollback-2024.vesk", false, true},
        {"Clips/rollback-a.vesk", false, true}, {"rollback.vesk.bak", false, false},
        {"Clips/A001.xml", false, true},     {"Other/Clips/A001.xml", false, false},
        {"Clips/Sub/A001.xml", false, false}, {"Proxy/A001.mxf", false, true},
        {"Clips/Proxy", false, false},       {"Clips/cache/x", false, true},
        {"Clips/A001C003_240314_R1AB.V01.DF338FB9.mxf", false, false}};
    for (const auto& [path, is_directory, ignored] : cases)
        EXPECT_EQ(rules.ignores(path, is_directory), ignored) << path;
    const IgnoreRules defaults(default_ignore_patterns());
    // The journal comes with lock, temporary and reserved files beside it, and the default
    // patterns must cover each of these forms.
    for (const char* journal : {"rollback.vesk", ".rollback.vesk.lock", ".rollback.vesk.tmp-Ab12Cd", ".rollback.vesk.reserved-x1"})
        EXPECT_TRUE(defaults.ignores(journal, false)) << journal;
}

}  // namespace
}  // namespace vesk::offload
