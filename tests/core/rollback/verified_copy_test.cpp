// Copies of a run hashed while they stream, read back from the drive they landed on, recorded in
// the destination's journal and checked against that record by undo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/offload/mhl_generation.h"
#include "core/offload/multi_hasher.h"
#include "core/rollback/execute_plan.h"
#include "core/rollback/history_file.h"
#include "core/rollback/undo.h"
#include "core/unique_fd.h"
#include "tests/core/offload/scratch_drive.h"
#include "tests/core/rollback/rollback_test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using offload::HashFormat;
using test::plan_item;
using test::read_file;
using test::run_command;
using test::TempDir;
using test::write_file;

// What a second program prints for the file: the first word of `xxhsum -H64` or `md5sum`.
std::string second_opinion(const std::string& tool, const fs::path& file) {
    std::vector<std::string> argv{tool};
    if (tool == "xxhsum") argv.push_back("-H64");
    argv.push_back(file.string());
    auto out = run_command(argv);
    EXPECT_EQ(out.exit_status, 0) << out.err;
    return out.out.substr(0, out.out.find(' '));
}

std::string pattern(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 131 + (i >> 12));
    return bytes;
}

const RollbackEntry& entry_on_disk(const fs::path& dest, std::size_t k) {
    static RollbackHistory history;
    history = rollback::load_history(dest).value();
    return history.runs.back().entries.at(k);
}

// Camera names, sizes around the copy buffer's edge (empty, one byte, exactly and just past a
// buffer), every hash asked for in one read; each recorded hash agrees with another program's.
TEST(VerifiedCopy, EachCopyIsHashedAsItStreamsAndTheJournalRecordsIt) {
    TempDir dir;
    const fs::path card = dir / "CARD", dest = dir / "D";
    fs::create_directories(card);
    fs::create_directories(dest);
    const std::vector<std::pair<std::string, std::size_t>> files{
        {"A001C003_240314_R1AB.V01.4A3F2B.mxf", 0},
        {"A001C003_240314_R1AB.A01.4A3F2C.mxf", 1},
        {"A001C003_240314_R1ABV01.DF338FB9_1F15001F15094V.mxf", std::size_t{8} << 20},
        {"A002C001_240314_R1AB.V01.5B4C3D.mxf", (std::size_t{8} << 20) + 4097},
    };
    std::vector<PlanItem> plan;
    for (std::size_t k = 0; k < files.size(); ++k) {
        write_file(card / files[k].first, pattern(files[k].second, static_cast<char>('a' + k)));
        plan.push_back(plan_item(card / files[k].first, dest / ("DAY1_" + std::to_string(k) + ".mxf")));
    }
    auto report = execute_plan(plan, Operation::Copy, dest, {}, CopyChecking{{HashFormat::md5, HashFormat::xxh64}});
    ASSERT_TRUE(report) << report.error().display();
    ASSERT_TRUE(report->failed.empty()) << report->failed.front().second;
    ASSERT_EQ(report->copies.size(), files.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        const fs::path copy = plan[k].target.path();
        EXPECT_EQ(read_file(copy), read_file(card / files[k].first));
        const RollbackEntry& entry = entry_on_disk(dest, k);
        ASSERT_TRUE(entry.copy) << copy;
        EXPECT_EQ(entry.copy->hashes, (offload::Digests{{HashFormat::md5, second_opinion("md5sum", copy)},
                                                        {HashFormat::xxh64, second_opinion("xxhsum", copy)}}));
        EXPECT_TRUE(entry.copy->read_back == "direct" || entry.copy->read_back == "evicted" ||
                    entry.copy->read_back == "cache");
        EXPECT_EQ(entry.copy->outcome, entry.copy->read_back == "cache" ? "unverified" : "verified");
        EXPECT_EQ(report->copies[k].check, *entry.copy);
    }
}

// An original and its copy both replaced by the same other clip are equal to each other, yet
// the copy is not the one this run made: the recorded hash tells, and nothing is deleted.
TEST(VerifiedCopy, UndoDeletesACopyOnlyWhileItHasTheRecordedHash) {
    TempDir dir;
    const fs::path card = dir / "CARD", dest = dir / "D";
    fs::create_directories(card);
    fs::create_directories(dest);
    write_file(card / "A001C001.mxf", "DAY1 clip 1");
    write_file(card / "A001C002.mxf", "DAY1 clip 2");
    auto report = execute_plan({plan_item(card / "A001C001.mxf", dest / "DAY1_C001.mxf"),
                                plan_item(card / "A001C002.mxf", dest / "DAY1_C002.mxf")},
                               Operation::Copy, dest, {});
    ASSERT_TRUE(report && report->failed.empty());
    write_file(card / "A001C002.mxf", "DAY2 clip 2 after reformat");
    fs::remove(dest / "DAY1_C002.mxf");
    write_file(dest / "DAY1_C002.mxf", "DAY2 clip 2 after reformat");

    auto outcomes = rollback::execute(dest / "rollback.vesk");
    ASSERT_TRUE(outcomes) << outcomes.error().display();
    ASSERT_EQ(outcomes->size(), 2u);
    std::vector<std::string> texts;
    for (const auto& o : *outcomes) texts.push_back(o.outcome ? "ok" : o.outcome.error().display());
    std::ranges::sort(texts);
    ASSERT_EQ(texts[0].find((dest / "DAY1_C002.mxf").string() + " is not the copy this run made (its xxh64 is "), 0u)
        << texts[0];
    EXPECT_EQ(texts[1], "ok");
    EXPECT_FALSE(fs::exists(dest / "DAY1_C001.mxf"));
    EXPECT_EQ(read_file(dest / "DAY1_C002.mxf"), "DAY2 clip 2 after reformat");
}

// Flips a byte of `damaged` on the ext4 image, beneath the page cache, each time a new file
// stands at `watched` (the copy, which the run then waits to read back): `times` times, then
// the thread stops.
class Corrupter {
public:
    Corrupter(const test::ScratchDrive& drive, fs::path target, int times) : Corrupter(drive, target, target, times) {}
    Corrupter(const test::ScratchDrive& drive, fs::path target, fs::path damaged, int times)
        : worker_([&drive, target = std::move(target), damaged = std::move(damaged), times, this] {
              // A copy made again may get the inode number of the one deleted: told apart by its
              // change time as well.
              std::pair<ino_t, long> last{};
              int done = 0;
              while (!stop_ && done < times) {
                  struct stat st {};
                  if (::stat(target.c_str(), &st) == 0 && st.st_size > 0 &&
                      std::pair<ino_t, long>{st.st_ino, st.st_ctim.tv_nsec} != last) {
                      const auto offset = drive.image_offset_of(damaged, 4096);
                      drive.write_into_image(offset, "\x5a");
                      last = {st.st_ino, st.st_ctim.tv_nsec};
                      ++done;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~Corrupter() {
        stop_ = true;
        worker_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

TEST(VerifiedCopy, ACopyDamagedOnTheDriveIsMadeOnceMoreThenFailedWithBothHashes) {
    struct Case {
        int damaged_copies;
        bool succeeds;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.damaged_copies);
        test::ScratchDrive drive("ext4", 32);
        if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
        TempDir card;
        const std::string clip = pattern(std::size_t{1} << 20, 'q');
        write_file(card / "A001C003_240314_R1AB.V01.4A3F2B.mxf", clip);
        const fs::path target = drive.mount_point() / "DAY1_C003.mxf";
        ::setenv("VESK_TEST_READ_BACK_DELAY_MS", "300", 1);
        std::optional<Result<ExecutionReport>> report;
        {
            Corrupter corrupter(drive, target, c.damaged_copies);
            report = execute_plan({plan_item(card / "A001C003_240314_R1AB.V01.4A3F2B.mxf", target)},
                                  Operation::Copy, drive.mount_point(), {});
        }
        ::unsetenv("VESK_TEST_READ_BACK_DELAY_MS");
        ASSERT_TRUE(*report) << (*report).error().display();
        if (c.succeeds) {
            ASSERT_TRUE((*report)->failed.empty()) << (*report)->failed.front().second;
            EXPECT_EQ(entry_on_disk(drive.mount_point(), 0).copy->outcome, "verified");
            ::posix_fadvise(UniqueFd{::open(target.c_str(), O_RDONLY)}.get(), 0, 0, POSIX_FADV_DONTNEED);
            auto out = run_command({"cmp", target.string(), (card / "A001C003_240314_R1AB.V01.4A3F2B.mxf").string()});
            EXPECT_EQ(out.exit_status, 0) << out.out;
        } else {
            ASSERT_EQ((*report)->failed.size(), 1u);
            const std::string& text = (*report)->failed[0].second;
            const std::string written = offload::hash_bytes({HashFormat::xxh64}, clip)[0].text;
            EXPECT_NE(text.find("read back as xxh64 "), std::string::npos) << text;
            EXPECT_NE(text.find("but xxh64 " + written + " was written"), std::string::npos) << text;
            EXPECT_FALSE(fs::exists(target));
            EXPECT_EQ(entry_on_disk(drive.mount_point(), 0).status, EntryStatus::Failed);
        }
    }
}

// A card that returns other bytes the second time it is read: the copy reads back as it was
// written, but the source does not, and --verify-source fails the file and removes the copy.
TEST(VerifiedCopy, ASourceThatReadsBackOtherwiseFailsTheFile) {
    test::ScratchDrive card("ext4", 32);
    if (!card.mounted()) GTEST_SKIP() << card.why_not();
    TempDir dest;
    const fs::path clip = card.mount_point() / "A001C003_240314_R1AB.V01.4A3F2B.mxf";
    write_file(clip, pattern(std::size_t{1} << 20, 'k'));
    ::sync();
    const fs::path target = dest / "DAY1_C003.mxf";
    ::setenv("VESK_TEST_READ_BACK_DELAY_MS", "300", 1);
    std::optional<Result<ExecutionReport>> report;
    {
        Corrupter corrupter(card, target, clip, 1);
        report = execute_plan({plan_item(clip, target)}, Operation::Copy, dest.path(), {},
                              CopyChecking{{HashFormat::xxh64}, true});
    }
    ::unsetenv("VESK_TEST_READ_BACK_DELAY_MS");
    ASSERT_TRUE(*report) << (*report).error().display();
    ASSERT_EQ((*report)->failed.size(), 1u);
    const std::string& text = (*report)->failed[0].second;
    EXPECT_NE(text.find(clip.string() + " read back as xxh64 "), std::string::npos) << text;
    EXPECT_NE(text.find("returns other bytes each time"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(target));
}

struct SealedRun {
    std::vector<PlanItem> plan;
    Result<ExecutionReport> report;
};

SealedRun copy_card(const fs::path& card, const fs::path& dest, const std::string& day) {
    fs::create_directories(card);
    std::vector<PlanItem> plan;
    for (const std::string clip : {"A001C003_240314_R1AB.V01.4A3F2B.mxf", "A001C003_240314_R1AB.A01.4A3F2C.mxf"}) {
        write_file(card / clip, pattern(std::size_t{1} << 16, clip[21]) + day);
        plan.push_back(plan_item(card / clip, dest / (day + "_" + clip)));
    }
    auto report = execute_plan(plan, Operation::Copy, dest, {});
    return {std::move(plan), std::move(report)};
}

std::vector<std::string> failures_of(const Result<std::vector<rollback::UndoOutcome>>& outcomes) {
    std::vector<std::string> texts;
    for (const auto& o : *outcomes) texts.push_back(o.outcome ? "ok" : o.outcome.error().display());
    return texts;
}

// A run whose copies were all verified from the media seals the destination with an ASC MHL
// generation that Vesk's own folder check accepts; its undo takes the generation back with the
// copies, unless another tool wrote a generation after it: then nothing there is touched.
TEST(VerifiedCopy, AVerifiedRunSealsItsDestinationAndItsUndoTakesTheSealBack) {
    test::ScratchDrive drive("ext4", 32);
    if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
    TempDir dir;
    const fs::path dest = drive.mount_point();
    auto first = copy_card(dir / "CARD", dest, "DAY1");
    ASSERT_TRUE(first.report) << first.report.error().display();
    ASSERT_TRUE(first.report->mhl_generation) << first.report->not_sealed.value_or("");
    const auto& g = *first.report->mhl_generation;
    EXPECT_EQ(g.number, 1u);
    EXPECT_TRUE(fs::exists(dest / "ascmhl" / g.file_name)) << g.file_name;
    EXPECT_EQ(rollback::load_history(dest).value().runs.back().mhl_generation, g);
    auto verify = run_command({test::cli_path().string(), "verify", dest.string()});
    EXPECT_EQ(verify.exit_status, 0) << verify.out << verify.err;

    auto undone = rollback::execute(dest / "rollback.vesk");
    ASSERT_TRUE(undone) << undone.error().display();
    EXPECT_EQ(failures_of(undone), (std::vector<std::string>{"ok", "ok"}));
    EXPECT_FALSE(fs::exists(dest / "ascmhl" / g.file_name));
    for (const auto& item : first.plan) EXPECT_FALSE(fs::exists(item.target.path()));

    auto second = copy_card(dir / "CARD2", dest, "DAY2");
    ASSERT_TRUE(second.report && second.report->mhl_generation);
    offload::GenerationRequest later{.started = offload::utc_now() + std::chrono::seconds(5),
                                     .tool_version = "1.0",
                                     .source_folders = {dir.path()},
                                     .files = {}};
    auto other = offload::write_generation(dest, later);
    ASSERT_TRUE(other) << other.error().display();
    auto refused = rollback::execute(dest / "rollback.vesk");
    ASSERT_TRUE(refused) << refused.error().display();
    for (const std::string& text : failures_of(refused))
        EXPECT_NE(text.find(other->file_name), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(dest / "ascmhl" / second.report->mhl_generation->file_name));
    for (const auto& item : second.plan) EXPECT_TRUE(fs::exists(item.target.path()));
}

// Copies read back only through a cache (a drive that lives in memory) are not proven: the
// destination is not sealed, and the report says why.
TEST(VerifiedCopy, CopiesNotProvenFromTheMediaSealNothing) {
    test::ScratchDrive drive("tmpfs");
    if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
    TempDir dir;
    auto run = copy_card(dir / "CARD", drive.mount_point(), "DAY1");
    ASSERT_TRUE(run.report) << run.report.error().display();
    EXPECT_FALSE(run.report->mhl_generation);
    EXPECT_EQ(run.report->not_sealed,
              "no ASC MHL generation was written: 2 copies were not verified from the media");
    EXPECT_FALSE(fs::exists(drive.mount_point() / "ascmhl"));
}

// The verdict on the card, from what the run found: one sealed drive is enough only when one is
// asked for, and a clip that was still being written to meanwhile keeps the card unsafe.
TEST(VerifiedCopy, TheReportSaysWhetherTheCardIsSafeToFormat) {
    struct Case {
        unsigned safe_copies;
        bool touch_a_source;
        std::vector<std::string> reasons;
    };
    for (const Case& c : {Case{1, false, {}}, Case{2, false, {"only 1 verified copy of 2 files"}},
                          Case{1, true, {"1 source file changed since the analysis"}}}) {
        SCOPED_TRACE(c.safe_copies);
        test::ScratchDrive drive("ext4", 32);
        if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
        TempDir card;
        std::vector<PlanItem> plan;
        for (const std::string clip : {"A001C003_240314_R1AB.V01.4A3F2B.mxf", "A001C003_240314_R1AB.A01.4A3F2C.mxf"}) {
            write_file(card / clip, pattern(4096, clip[21]));
            plan.push_back(plan_item(card / clip, drive.mount_point() / clip));
        }
        const ProgressCallback touch = [&](const FileProgress& p) {
            if (c.touch_a_source && p.done == 2 && !p.copying) write_file(plan[0].file->path.path(), "grown");
        };
        CopyChecking checking;
        checking.safe_copies = c.safe_copies;
        auto report = execute_plan(plan, Operation::Copy, drive.mount_point(), touch, checking);
        ASSERT_TRUE(report) << report.error().display();
        ASSERT_TRUE(report->safe_to_format);
        EXPECT_EQ(report->safe_to_format->reasons, c.reasons);
        EXPECT_EQ(report->safe_to_format->safe, c.reasons.empty());
    }
}

}  // namespace
}  // namespace vesk
