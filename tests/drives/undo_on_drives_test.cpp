// Undo on real drives of the kinds media lives on (exFAT, FAT32, NTFS, an sshfs share): an undo
// killed part-way across several runs is finished by the next one, a card folder copied with its
// journal undoes the copy and never the folder it came from, and a large copy's undo reports the
// bytes it compares. Contents are compared with cmp against copies kept on the local disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/drives/drive_test_support.h"
#include "tests/support/mounted_drive.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A camera card's clip under the names cameras give, written plainly (FAT refuses chmod, which
// std::filesystem's copy makes).
void make_card(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path card = fixtures_dir() / "card";
    write_file(folder / "A001C003_240314_R1AB.V01.9F17E26A.mxf", read_file(card / "A001C003_V01.9F17E26A.mxf"));
    write_file(folder / "A001C003_240314_R1AB.A01.6B0A5105.mxf", read_file(card / "A001C003_A01.6B0A5105.mxf"));
}

// As `cp -a` does: content and modification time (by which undo knows a copied file for the one
// a run recorded, its inode being new).
void copy_folder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const fs::path copy = to / entry.path().filename();
        write_file(copy, read_file(entry.path()));
        fs::last_write_time(copy, fs::last_write_time(entry.path()));
    }
}

class UndoOnDrives : public ::testing::TestWithParam<DriveKind> {};

// Three runs over the card, then an undo killed once every file was back under its first name
// (the journal still says Done everywhere): one more undo settles every run and exits 0.
TEST_P(UndoOnDrives, AnUndoKilledAcrossSeveralRunsIsFinishedByTheNextOne) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    make_card(local / "original");
    const fs::path card = *drive / "A001";
    make_card(card);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"--mode", "variables", "--pattern", "DAY1_{track}"},
          {"--mode", "variables", "--pattern", "SC12_T3_{track}"}}) {
        std::vector<std::string> args{"rename"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(card.string());
        auto r = cli(args);
        ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    }
    const json history = parsed(cli({"history", card.string()}));
    ASSERT_EQ(history["runs"].size(), 3u);
    // What the killed undo had done: every file back under its name before the first run.
    for (const auto& last : history["runs"][2]["entries"]) {
        fs::path name = last["new_path"].get<std::string>();
        for (int r = 2; r >= 0; --r)
            for (const auto& e : history["runs"][r]["entries"])
                if (e["new_path"] == name.string()) {
                    fs::rename(name, e["original_path"].get<std::string>());
                    name = e["original_path"].get<std::string>();
                    break;
                }
    }
    expect_same_media(local / "original", card);

    auto undo = cli({"undo", card.string(), "--to", "0"});
    EXPECT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    EXPECT_EQ(parsed(undo)["outcomes"].size(), 2u) << undo.out;  // each file once
    expect_same_media(local / "original", card);
    const json after = parsed(cli({"history", card.string()}));
    for (const auto& run : after["runs"])
        for (const auto& e : run["entries"]) EXPECT_EQ(e["status"], "RolledBack") << e.dump();
}

// `cp -a A001 A001_backup` of a renamed card on the drive: undo of the backup renames the
// backup's files back, says how it read the journal, and leaves the card itself renamed.
TEST_P(UndoOnDrives, AJournalCopiedWithItsCardUndoesTheCopy) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    make_card(local / "original");
    const fs::path card = *drive / "A001", backup = *drive / "A001_backup";
    make_card(card);
    auto r = cli({"rename", card.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const auto renamed = media_in(card);
    copy_folder(card, backup);

    auto undo = cli({"undo", backup.string(), "--to", "0"});
    EXPECT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    const json document = parsed(undo);
    ASSERT_TRUE(document.contains("notes")) << undo.out;
    EXPECT_NE(document["notes"][0].get<std::string>().find("but it is now in " + backup.string()), std::string::npos);
    expect_same_media(local / "original", backup);
    EXPECT_EQ(media_in(card), renamed);
}

// A copy onto the drive of a file large enough to take a while to compare: the undo's progress
// counts the compared bytes up to the file's size, and the copy goes.
TEST_P(UndoOnDrives, UndoOfALargeCopyReportsTheBytesCompared) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    TempDir local;
    const fs::path card = local / "A001";
    make_card(card);
    // The video file made larger than one chunk of the comparison: zeros after its last
    // partition are not read by the header reader.
    const fs::path video = card / "A001C003_240314_R1AB.V01.9F17E26A.mxf";
    const std::uint64_t size = std::uint64_t{20} << 20;
    fs::resize_file(video, size);
    const fs::path dest = *drive / "Media";
    fs::create_directories(dest);
    auto r = cli({"rename", "--dest", dest.string(), card.string()});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;

    auto undo = cli({"undo", dest.string(), "--to", "0", "--progress"});
    ASSERT_EQ(undo.exit_status, 0) << undo.out << undo.err;
    std::uint64_t most = 0;
    std::istringstream lines(undo.err);
    for (std::string line; std::getline(lines, line);) {
        const json p = json::parse(line);
        if (p["comparing"].get<bool>() && p["bytes_total"] == size) most = std::max(most, p["bytes_compared"].get<std::uint64_t>());
    }
    EXPECT_GT(most, 0u) << undo.err;
    EXPECT_TRUE(media_in(dest).empty());
    EXPECT_EQ(media_in(card).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(EveryDrive, UndoOnDrives, ::testing::ValuesIn(all_drive_kinds()), DriveKindName{});

}  // namespace
}  // namespace vesk::test
