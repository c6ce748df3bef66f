#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/analysis/analysis.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    test::write_file(p, "x");
}

// Paths relative to root, as generic strings, in the order given.
std::vector<std::string> relative(const std::vector<fs::path>& paths, const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.lexically_relative(root).generic_string());
    return out;
}

TEST(CollectMxfFiles, SortsComponentByComponentAsBytes) {
    TempDir dir;
    for (const char* name : {"B/x.mxf", "A/z.mxf", "A/y.mxf", "a.mxf", "Z.mxf", "A-b/c.mxf", "A/sub/q.mxf", "\xc3\xa9.mxf"})
        touch(dir / name);
    // "A" sorts before "A-b" as a component even though '/' (0x2F) > '-' (0x2D) in a plain
    // string comparison of the whole path.
    EXPECT_EQ(relative(collect_mxf_files(dir.path()), dir.path()),
              (std::vector<std::string>{"A/sub/q.mxf", "A/y.mxf", "A/z.mxf", "A-b/c.mxf", "B/x.mxf", "Z.mxf", "a.mxf",
                                        "\xc3\xa9.mxf"}));
}

TEST(CollectMxfFiles, ExtensionRule) {
    TempDir dir;
    for (const char* name : {"CLIP.MXF", "clip.Mxf", "._clip.mxf", "..mxf", ".hidden/in.mxf", "bad\xff.mxf",
                             ".mxf", "clip.mxf.old", "clip.mxf2", "clip.mx", "clipmxf", "clip.", "a.b\xff"})
        touch(dir / name);
    fs::create_directories(dir / "folder.mxf");
    EXPECT_EQ(relative(collect_mxf_files(dir.path()), dir.path()),
              (std::vector<std::string>{"..mxf", "._clip.mxf", ".hidden/in.mxf", "CLIP.MXF", "bad\xff.mxf", "clip.Mxf"}));
}

TEST(CollectMxfFiles, FollowsLinksAndSkipsLoops) {
    TempDir dir, elsewhere;
    touch(elsewhere / "outside.mxf");
    touch(elsewhere / "shared/s.mxf");
    touch(dir / "card/v.mxf");
    fs::create_symlink(elsewhere / "outside.mxf", dir / "card/link.mxf");
    fs::create_symlink(elsewhere / "shared", dir / "card/shared_link");
    fs::create_symlink(dir.path(), dir / "card/loop");        // back to an ancestor
    fs::create_symlink(dir / "missing.mxf", dir / "broken.mxf");
    fs::create_symlink(dir / "card", dir / "again");          // a second route to card
    EXPECT_EQ(relative(collect_mxf_files(dir.path()), dir.path()),
              (std::vector<std::string>{"again/link.mxf", "again/shared_link/s.mxf", "again/v.mxf", "card/link.mxf",
                                        "card/shared_link/s.mxf", "card/v.mxf"}));
}

TEST(CollectMxfFiles, StartingPoints) {
    TempDir dir;
    touch(dir / "one.mxf");
    EXPECT_EQ(collect_mxf_files(dir / "one.mxf"), std::vector<fs::path>{dir / "one.mxf"});
    EXPECT_TRUE(collect_mxf_files(dir / "nothing here").empty());
    EXPECT_TRUE(collect_mxf_files("").empty());
    fs::create_symlink(dir.path(), dir.path().string() + "-link");
    EXPECT_EQ(collect_mxf_files(dir.path().string() + "-link"),
              std::vector<fs::path>{fs::path(dir.path().string() + "-link") / "one.mxf"});
    fs::remove(dir.path().string() + "-link");
}

TEST(CollectMxfFiles, OnlyRegularFiles) {
    TempDir dir;
    touch(dir / "ok.mxf");
    ASSERT_EQ(mkfifo((dir / "pipe.mxf").c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (dir / "sock.mxf").string();
    if (socket_path.size() < sizeof address.sun_path) {
        socket_path.copy(address.sun_path, socket_path.size());
        ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    close(sock);
    EXPECT_EQ(relative(collect_mxf_files(dir.path()), dir.path()), std::vector<std::string>{"ok.mxf"});
}

TEST(CollectMxfFiles, UnreadableFolderIsSkippedSilently) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    TempDir dir;
    touch(dir / "locked/hidden.mxf");
    touch(dir / "open/seen.mxf");
    fs::permissions(dir / "locked", fs::perms::none);
    EXPECT_EQ(relative(collect_mxf_files(dir.path()), dir.path()), std::vector<std::string>{"open/seen.mxf"});
    fs::permissions(dir / "locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace vesk
