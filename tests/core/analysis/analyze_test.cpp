/*
 * Runs the analysis over real MXF fixtures and scratch folders and checks what comes back: parsed
 * files, failures and progress calls. Each file found ends up either in the files or in the
 * failures, and progress advances by one for it in both cases. The tests pin down collection
 * order, reading a file once however often its folder is given, and results that do not depend on
 * the number of readers. Two tests pass the parsed files on to grouping and the search for missing
 * essences, to show that the stages fit together on real headers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include <unistd.h>

#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::fixtures_dir;
using test::TempDir;

using Calls = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Records each progress call as a (done, total) pair, appending to the caller's list without
// clearing it. The reader count is left at its default.
Analysis run(const std::vector<fs::path>& folders, Calls& calls) {
    return analyze(folders, [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); });
}

// Covers no folders at all, a folder without MXF files and a folder that does not exist. All give
// an empty result without a failure, and not even a (0, 0) progress call is made.
TEST(Analyze, NothingToReadMeansNoProgress) {
    TempDir dir;
    test::write_file(dir / "notes.txt", "x");
    Calls calls;
    EXPECT_EQ(run({}, calls), Analysis{});
    EXPECT_EQ(run({dir.path(), dir / "gone"}, calls), Analysis{});
    EXPECT_TRUE(calls.empty());
}

TEST(Analyze, EveryFileLandsInOneListAndReportsProgress) {
    TempDir dir;
    // Five files in collection order; the second is a resource-fork companion, not MXF.
    const fs::path card = fixtures_dir() / "card";
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(card)) sources.push_back(entry.path());
    // directory_iterator promises no order, so sorting is what makes sources[2] the video file on
    // every file system.
    std::sort(sources.begin(), sources.end());
    ASSERT_EQ(sources.size(), 3u);
    // The leading letters a to e fix the collection order that the indexes below rely on.
    fs::copy_file(sources[0], dir / "a_A01.11111111.mxf");
    test::write_file(dir / "b._A02.mxf", "resource fork");
    fs::copy_file(sources[1], dir / "c_A02.22222222.mxf");
    fs::copy_file(sources[2], dir / "d_V01.33333333.mxf");
    fs::copy_file(sources[2], dir / "e_V01.44444444.mxf");

    Calls calls;
    const Analysis analysis = run({dir.path()}, calls);
    // The companion that fails to parse still counts, both in the total of five and as a step of
    // its own.
    EXPECT_EQ(calls, (Calls{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    ASSERT_EQ(analysis.files.size(), 4u);
    EXPECT_EQ(analysis.files[0].path, dir / "a_A01.11111111.mxf");
    // Index 3 is the fifth file on disk: "b._A02.mxf" went to the failures, so the later files
    // move up by one while keeping their order.
    EXPECT_EQ(analysis.files[3].path, dir / "e_V01.44444444.mxf");
    EXPECT_EQ(analysis.files[3].metadata.package_name, "A001_C003_0314_10h22m33s");
    ASSERT_EQ(analysis.failures.size(), 1u);
    EXPECT_EQ(analysis.failures[0].first, dir / "b._A02.mxf");
    EXPECT_TRUE(analysis.failures[0].second.starts_with("MXF native parse failed: MXF to RegXML conversion: "))
        << analysis.failures[0].second;
}

// A folder dropped twice reaches the same files by two routes; they are read once, where the
// folder first appears.
TEST(Analyze, FoldersKeepTheirOrderAndEachFileIsReadOnce) {
    Calls calls;
    const fs::path fixtures = fixtures_dir();
    const Analysis analysis = run({fixtures / "two", fixtures / "card", fixtures / "two"}, calls);
    EXPECT_TRUE(analysis.failures.empty());
    // Four files from "two" and three from "card". Naming "two" again adds nothing to the list or
    // to the progress total, which stays at 7.
    ASSERT_EQ(analysis.files.size(), 4u + 3u);
    EXPECT_EQ(analysis.files[0].path.parent_path(), fixtures / "two");
    EXPECT_EQ(analysis.files[4].path.parent_path(), fixtures / "card");
    EXPECT_EQ(calls.back(), (std::pair<std::uint64_t, std::uint64_t>{7, 7}));
}

TEST(Analyze, MixedJobGroupsCameraOriginalAndProxyApart) {
    Calls calls;
    const Analysis analysis = run({fixtures_dir() / "mixed"}, calls);
    ASSERT_TRUE(analysis.failures.empty());
    const auto groups = group_files(analysis.files, 100);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].package_name, "SHOW_CAMA_0316_120000");
    EXPECT_EQ(groups[0].resolution, Resolution::HiRes);
    EXPECT_EQ(groups[1].resolution, Resolution::LoRes);
    for (const auto& group : groups) {
        ASSERT_EQ(group.files.size(), 2u);
        // Both members of a group share a folder, so the audio went with the video beside it and
        // not with the other version of the clip.
        EXPECT_EQ(group.files[0]->path.parent_path(), group.files[1]->path.parent_path());
    }
    EXPECT_TRUE(missing_essences(groups, analysis.files).empty());
}

TEST(Analyze, ReadersAheadChangeNothingObservable) {
    // Readable files, unreadable ones, companions that are not MXF and names without a track,
    // interleaved so that slow and fast files alternate among the readers.
    TempDir dir;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(fixtures_dir() / "mixed" / "hires")) sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    ASSERT_FALSE(sources.empty());
    // Of the 60 files, 30 are sound copies (remainders 0 and 1), 15 are companions that are not
    // MXF (2) and 15 are sound MXF under names without a track (3). The last two kinds make up the
    // 30 failures expected below.
    for (int i = 0; i < 60; ++i) {
        char name[64];
        switch (i % 4) {
            case 0:
            case 1: {
                // Named for the track each holds (the header's essence kind must agree).
                const fs::path& source = sources[static_cast<std::size_t>(i) % sources.size()];
                const bool video = source.filename().string().find("_V01.") != std::string::npos;
                std::snprintf(name, sizeof name, "A%03dC001_240314_R1AB.%s.%08X.mxf", i, video ? "V01" : "A01", i);
                fs::copy_file(source, dir / name);
                break;
            }
            case 2:
                std::snprintf(name, sizeof name, "._A%03dC001.mxf", i);
                test::write_file(dir / name, "resource fork");
                break;
            default:
                std::snprintf(name, sizeof name, "clip_%03d.mxf", i);
                fs::copy_file(sources[0], dir / name);
        }
    }
    // One that cannot be opened (unless the tests run as root) in the middle of the list.
    const fs::path locked = dir / "A030C001_240314_R1AB.A01.0000DEAD.mxf";  // sources[0] is the sound file
    fs::copy_file(sources[0], locked);
    // The mode is cleared only after the copy, which needs to write the file.
    fs::permissions(locked, fs::perms::none);
    // Root can read the file whatever its mode, so it then counts among the files instead of the
    // failures. The total is 64 either way.
    const bool root = ::geteuid() == 0;
    const auto caller = std::this_thread::get_id();
    // The callback must run on the thread that called analyze, even with several readers, so a
    // caller needs no locking in it.
    auto read_with = [&](std::size_t readers, Calls& calls) {
        return analyze({dir.path(), fixtures_dir() / "card"}, [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            calls.emplace_back(done, total);
        }, readers);
    };
    Calls one_calls, many_calls;
    const Analysis one = read_with(1, one_calls);
    // The single reader gives the reference. Eight readers may finish files in another order, yet
    // files, failures and progress must come out in the same sequence.
    const Analysis many = read_with(8, many_calls);
    EXPECT_EQ(many, one);
    EXPECT_EQ(many_calls, one_calls);
    // 60 generated files, the locked one and the three of the card make 64.
    ASSERT_EQ(one_calls.size(), 64u);
    for (std::size_t k = 0; k < one_calls.size(); ++k) EXPECT_EQ(one_calls[k], (std::pair<std::uint64_t, std::uint64_t>{k + 1, 64}));
    EXPECT_EQ(one.files.size(), 30u + 3u + (root ? 1u : 0u));
    EXPECT_EQ(one.failures.size(), 30u + (root ? 0u : 1u));

    // Handed over as records instead: the same files, failures, order and progress.
    Calls record_calls;
    const RecordAnalysis records = analyze_records({dir.path(), fixtures_dir() / "card"},
                                                   [&](std::uint64_t done, std::uint64_t total) {
                                                       EXPECT_EQ(std::this_thread::get_id(), caller);
                                                       record_calls.emplace_back(done, total);
                                                   });
    EXPECT_EQ(record_calls, one_calls);
    EXPECT_EQ(records.failures, one.failures);
    ASSERT_EQ(records.files.size(), one.files.size());
    // Dereferenced so that the contents of the records are compared, not their identity.
    for (std::size_t k = 0; k < one.files.size(); ++k) EXPECT_EQ(*records.files[k], one.files[k]) << k;
    EXPECT_GE(default_analysis_readers(), 1u);
    EXPECT_LE(default_analysis_readers(), kMaxAnalysisReaders);
}

TEST(Analyze, IncompleteCopyOfACardIsAGap) {
    // ffmpeg gives every file its own material package referring to its own essence only, so
    // the clip-wide references an Avid header carries are added by hand before one audio file
    // is left out.
    Calls calls;
    const Analysis full = run({fixtures_dir() / "card"}, calls);
    ASSERT_EQ(full.files.size(), 3u);
    std::vector<MxfFile> files = full.files;
    // The video now refers to both audio files. This must precede the erase, which removes
    // files[1] and moves the video from index 2 to 1.
    files[2].metadata.referenced_package_ids.push_back(*files[0].metadata.file_package_id);
    files[2].metadata.referenced_package_ids.push_back(*files[1].metadata.file_package_id);
    files.erase(files.begin() + 1);
    const auto gaps = missing_essences(group_files(files, 100), files);
    ASSERT_EQ(gaps.size(), 1u);
    // The expected ID is taken from the full analysis, since the shortened list no longer holds
    // that file.
    EXPECT_EQ(gaps[0].missing, std::vector<std::string>{full.files[1].metadata.file_package_id->text()});
    // Three essences are referred to, the video's own and two audio; only the video and the first
    // audio file are still there.
    EXPECT_EQ(gaps[0].expected, 3u);
    EXPECT_EQ(gaps[0].present, 2u);
}

}  // namespace
}  // namespace vesk
