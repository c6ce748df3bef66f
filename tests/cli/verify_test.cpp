// vesk-cli verify on a destination sealed with an ASC MHL history whose hashes come from the
// checksum tools themselves (xxhsum, md5sum), then changed in each of the ways a drive or a
// person changes media.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/offload/mhl_generation.h"
#include "tests/core/offload/scratch_drive.h"
#include "tests/support/test_support.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Takes the arguments by value so the binary's path can go in front as argv[0] without touching
// the caller's list.
CommandResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), cli_path().string());
    return run_command(args);
}

// Returns the digest from the usual "digest, space, file name" line by cutting at the first space.
// Without a space, find gives npos and the whole output comes back. EXPECT is used because gtest's
// ASSERT macros only compile in functions returning void, so a failed tool is reported but the
// test goes on with whatever text it printed.
std::string tool_hash(const std::vector<std::string>& argv) {
    const auto r = run_command(argv);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return r.out.substr(0, r.out.find(' '));
}

const std::vector<std::string> clips = {"Clips/A001C003_240314_R1AB.V01.DF338FB9.mxf",
                                        "Clips/A001C003_240314_R1AB.A01.DF338FB9.mxf",
                                        "A001C003_240314_R1ABV01.DF338FB9_1F15001F15094V.mxf"};

// A destination holding the clips and a history recording each with xxh64 and md5.
fs::path sealed_destination(const DiskFolder& dir) {
    const fs::path dest = dir / "D1";
    fs::create_directories(dest / "Clips");
    offload::GenerationRequest request{offload::utc_now(), "test", {dir / "CARD"}, {}, {}};
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const fs::path file = dest / clips[i];
        // Each clip gets its own length and letter: 100000 times 'a', 104099 times 'b', 108198
        // times 'c'. No two therefore share a size or a digest, and a mix-up between clips would
        // show.
        write_file(file, std::string(100000 + i * 4099, static_cast<char>('a' + i)));
        // Size and digests are taken from the file on disk, so the file must be written first. The
        // digests come from outside tools, which keeps an error in Vesk's own hashing from
        // confirming itself.
        request.files.push_back({clips[i], fs::file_size(file), offload::utc_now(),
                                 {{offload::HashFormat::md5, tool_hash({"md5sum", file.string()})},
                                  {offload::HashFormat::xxh64, tool_hash({"xxhsum", "-H1", file.string()})}},
                                 offload::utc_now()});
    }
    auto written = offload::write_generation(dest, request);
    EXPECT_TRUE(written) << written.error();
    return dest;
}

TEST(CliVerify, ASoundDestinationMatchesAndAChangedOneIsListed) {
    if (run_command({"sh", "-c", "command -v xxhsum"}).exit_status != 0)
        GTEST_SKIP() << "xxhsum is not installed (package xxhash)";
    DiskFolder dir;
    if (!dir.ready()) GTEST_SKIP() << dir.why_not();
    const fs::path dest = sealed_destination(dir);
    write_file(dest / "rollback.vesk", "{}");  // Vesk's journal is no media of the history

    auto sound = cli({"verify", dest.string()});
    ASSERT_EQ(sound.exit_status, 0) << sound.out << sound.err;
    json report = json::parse(sound.out);
    EXPECT_EQ(report["generations"], 1);
    EXPECT_EQ(report["matched"], clips.size());
    // Each clip must also be counted as read back by the direct route, not merely as matched.
    EXPECT_EQ(report["read_back"]["direct"], clips.size());
    EXPECT_EQ(report["mismatches"], json::array());
    EXPECT_EQ(report["problems"], json::array());

    // One byte changed in place (same size), one clip gone, one file nobody recorded, and a
    // recorded name that now leads out of the folder.
    std::string changed = read_file(dest / clips[0]);
    // Flipping the lowest bit turns 'a' (0x61) into 0x60 and leaves the length at 100000, so a
    // comparison of sizes alone would miss it.
    changed[5000] ^= 0x01;
    write_file(dest / clips[0], changed);
    fs::remove(dest / clips[1]);
    write_file(dest / "Clips/A001C004_240314_R1AB.V01.DF338FB9.mxf", "new");
    // The name has to be freed first, because create_symlink fails on an existing one.
    fs::remove(dest / clips[2]);
    fs::create_symlink("/etc/hostname", dest / clips[2]);

    auto damaged = cli({"verify", dest.string()});
    ASSERT_EQ(damaged.exit_status, 1) << damaged.out << damaged.err;
    report = json::parse(damaged.out);
    // None of the three recorded clips may count as matched: one differs, one is gone and one is
    // not followed through its link.
    EXPECT_EQ(report["matched"], 0);
    std::map<std::string, std::string> status;
    // Keyed by path, so the comparison does not depend on the order in which the report lists its
    // entries.
    for (const auto& m : report["mismatches"]) status[m["path"]] = m["status"];
    EXPECT_EQ(status, (std::map<std::string, std::string>{{clips[0], "changed"},
                                                          {clips[1], "missing"},
                                                          {clips[2], "not_checked"},
                                                          {"Clips/A001C004_240314_R1AB.V01.DF338FB9.mxf", "unrecorded"}}));
    for (const auto& m : report["mismatches"]) {
        const std::string detail = m["detail"];
        if (m["path"] == clips[0]) {
            // The history holds two digests for this clip, and the detail must name both formats.
            EXPECT_NE(detail.find("md5 "), std::string::npos) << detail;
            EXPECT_NE(detail.find("xxh64 "), std::string::npos) << detail;
        }
        if (m["path"] == clips[2]) {
            EXPECT_NE(detail.find("outside the folder"), std::string::npos) << detail;
        }
    }
}

TEST(CliVerify, ABlockGoneBadBehindThePageCacheIsFound) {
    if (run_command({"sh", "-c", "command -v xxhsum"}).exit_status != 0)
        GTEST_SKIP() << "xxhsum is not installed (package xxhash)";
    ScratchDrive drive("ext4");
    if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
    TempDir dir;
    const fs::path dest = drive.mount_point() / "D1";
    fs::create_directories(dest / "Clips");
    const fs::path file = dest / clips[0];
    std::string bytes(3 << 20, '\0');
    // The multiplication scatters the index and the cast keeps eight bits of the shifted product,
    // so the content varies from byte to byte and a block of one repeated value cannot equal it.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    write_file(file, bytes);
    // Forces the data onto the drive before its image is altered. Pages still waiting to be
    // written could otherwise replace the altered block later and undo the damage.
    run_command({"sync", file.string()});
    offload::GenerationRequest request{offload::utc_now(), "test", {dir / "CARD"}, {}, {}};
    request.files.push_back({clips[0], bytes.size(), offload::utc_now(),
                             {{offload::HashFormat::xxh64, tool_hash({"xxhsum", "-H1", file.string()})}},
                             offload::utc_now()});
    ASSERT_TRUE(offload::write_generation(dest, request));
    // Verification has to pass before the damage, so that the failures below can only come from
    // the altered block.
    ASSERT_EQ(cli({"verify", dest.string()}).exit_status, 0);

    // The drive's copy of one block changes while the kernel still holds the pages as written.
    drive.write_into_image(drive.image_offset_of(file, 2 << 20), std::string(4096, '\x5A'));
    // An ordinary read still returns the original bytes, which proves the page cache hides the
    // damage from anything that reads through it.
    ASSERT_EQ(read_file(file), bytes);
    for (const char* route : {"--direct", "--no-direct"}) {
        std::vector<std::string> args{"verify", dest.string()};
        // The flag goes between "verify" and the folder. The other pass adds no flag and so
        // exercises the default route; there the name only labels failures.
        if (std::string(route) == "--no-direct") args.insert(args.begin() + 1, route);
        auto r = cli(args);
        EXPECT_EQ(r.exit_status, 1) << route << r.out << r.err;
        const json report = json::parse(r.out);
        // Exactly one entry is required before the next line indexes it.
        ASSERT_EQ(report["mismatches"].size(), 1u) << route;
        EXPECT_EQ(report["mismatches"][0]["status"], "changed") << route;
    }
}

TEST(CliVerify, AFolderWithoutAHistoryFails) {
    TempDir dir;
    auto r = cli({"verify", dir.path().string()});
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_NE(json::parse(r.out)["error"].get<std::string>().find("holds no ASC MHL history"), std::string::npos);
    // A missing folder argument is a usage error with status 2, distinct from the 1 of a
    // verification that failed.
    EXPECT_EQ(cli({"verify"}).exit_status, 2);
}

}  // namespace
}  // namespace vesk::test
