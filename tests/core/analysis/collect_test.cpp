#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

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

// Links are followed, but a file is listed once, under a route without links when there is
// one and otherwise under its real path: a link never makes a file elsewhere look as if it were
// in the dropped folder, and a loop or a second route never lists a file twice.
TEST(CollectMxfFiles, EachFileOnceAndLinkedFilesByTheirRealPath) {
    TempDir dir, elsewhere;
    touch(elsewhere / "outside.mxf");
    touch(elsewhere / "shared/s.mxf");
    touch(dir / "card/v.mxf");
    fs::create_symlink(elsewhere / "outside.mxf", dir / "card/link.mxf");
    fs::create_symlink(elsewhere / "shared", dir / "card/shared_link");
    fs::create_symlink(elsewhere / "shared", dir / "card/shared_again");  // two links, one folder
    fs::create_symlink(dir.path(), dir / "card/loop");                     // back to an ancestor
    fs::create_symlink(".", dir / "card/self");
    fs::create_symlink(dir / "missing.mxf", dir / "broken.mxf");
    fs::create_symlink(dir / "card", dir / "again");                       // a second route to card
    fs::create_symlink("v.mxf", dir / "card/v_link.mxf");                  // a second name, by link
    fs::create_hard_link(dir / "card/v.mxf", dir / "card/hard.mxf");       // a second name, by hard link
    const fs::path real_elsewhere = fs::canonical(elsewhere.path());
    // The two scratch folders have random names: the expected lists are sorted like the result.
    const auto sorted = [](std::vector<fs::path> paths) {
        std::ranges::sort(paths);
        return paths;
    };
    EXPECT_EQ(collect_mxf_files(dir.path()),
              sorted({real_elsewhere / "outside.mxf", real_elsewhere / "shared/s.mxf", dir / "card/hard.mxf",
                      dir / "card/v.mxf"}));
    // Started through a link, the folder's own files keep the spelling the user gave.
    EXPECT_EQ(collect_mxf_files(dir / "again"),
              sorted({real_elsewhere / "outside.mxf", real_elsewhere / "shared/s.mxf", dir / "again/hard.mxf",
                      dir / "again/v.mxf"}));
    // A link given as the file to collect names the file it leads to.
    EXPECT_EQ(collect_mxf_files(dir / "card/link.mxf"), std::vector<fs::path>{real_elsewhere / "outside.mxf"});
}

// The folders of one job: a file reached from two of them (a link into the other, or a folder
// and its own subfolder) is collected once, under the direct route.
TEST(CollectJobFiles, AFileReachedFromTwoDroppedFoldersIsCollectedOnce) {
    TempDir dir;
    touch(dir / "A/a.mxf");
    touch(dir / "B/sub/b.mxf");
    fs::create_symlink("../B/sub", dir / "A/to_b");
    const fs::path a = dir / "A", b = dir / "B";
    const fs::path real_b = fs::canonical(b);
    EXPECT_EQ(collect_job_files({a}), (std::vector<fs::path>{a / "a.mxf", real_b / "sub/b.mxf"}));
    EXPECT_EQ(collect_job_files({a, b}), (std::vector<fs::path>{a / "a.mxf", b / "sub/b.mxf"}));
    EXPECT_EQ(collect_job_files({b, b / "sub", a, b}), (std::vector<fs::path>{b / "sub/b.mxf", a / "a.mxf"}));
}

TEST(CollectMxfFiles, StartingPoints) {
    TempDir dir;
    touch(dir / "one.mxf");
    EXPECT_EQ(collect_mxf_files(dir / "one.mxf"), std::vector<fs::path>{dir / "one.mxf"});
    // The start keeps the spelling given; a trailing slash is not doubled before a name.
    for (const std::string& start : {dir.path().string() + "/", dir.path().string() + "/./"}) {
        const auto found = collect_mxf_files(start);
        ASSERT_EQ(found.size(), 1u) << start;
        EXPECT_EQ(found.front().native(), start + "one.mxf");
    }
    EXPECT_TRUE(collect_mxf_files(dir / "nothing here").empty());
    EXPECT_TRUE(collect_mxf_files("").empty());
    fs::create_symlink(dir.path(), dir.path().string() + "-link");
    EXPECT_EQ(collect_mxf_files(dir.path().string() + "-link"),
              std::vector<fs::path>{fs::path(dir.path().string() + "-link") / "one.mxf"});
    fs::remove(dir.path().string() + "-link");
}

// A tree deeper than the descriptors the process may hold is walked to the bottom.
TEST(CollectMxfFiles, DepthCostsNoDescriptors) {
    TempDir dir;
    fs::path deep = dir.path();
    for (int level = 0; level < 200; ++level) deep /= "d";
    touch(deep / "bottom.mxf");
    touch(dir / "top.mxf");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const auto found = collect_mxf_files(dir.path());
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(found, (std::vector<fs::path>{deep / "bottom.mxf", dir / "top.mxf"}));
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

// Runs `work` where permissions count: in a child that, when this test runs as root, gives up
// root for the unprivileged user nobody (root reads every folder whatever its mode). The child's
// text comes back; a child that could not drop its rights says so in it.
std::string without_root(const TempDir& dir, const std::function<std::string()>& work) {
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string text;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            text = "could not drop root";
        else
            text = work();
        const bool sent = ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

// A folder that cannot be read, or can be listed but not searched, leaves its files out: they
// are not collected, and the walk names the folder and why, so the analysis can report it
// instead of a job that silently lacks those clips. A broken link is no folder and is not noted.
TEST(CollectMxfFiles, UnreadableFoldersAreLeftOutAndNamed) {
    TempDir dir;
    touch(dir / "locked/hidden.mxf");
    touch(dir / "listable/unreachable.mxf");
    touch(dir / "listable/sub/deeper.mxf");
    touch(dir / "open/seen.mxf");
    fs::create_symlink(dir / "gone", dir / "open/broken_link");
    fs::permissions(dir / "locked", fs::perms::none);
    fs::permissions(dir / "listable", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string seen = without_root(dir, [&] {
        std::vector<UnreadFolder> unread;
        std::string text;
        for (const auto& path : relative(collect_mxf_files(dir.path(), &unread), dir.path())) text += path + "\n";
        for (const auto& u : unread)
            text += u.folder.lexically_relative(dir.path()).generic_string() + " " + std::to_string(u.error) + "\n";
        return text;
    });
    EXPECT_EQ(seen, "open/seen.mxf\nlistable " + std::to_string(EACCES) + "\nlocked " + std::to_string(EACCES) + "\n");
}

// The analysis reports each unreadable folder as a failure naming it, before the files' own.
TEST(Analyze, AnUnreadableFolderIsAFailureNamingIt) {
    TempDir dir;
    touch(dir / "card/CLIPS/locked/A001C003_240314_R1AB.V01.3F2A1B7C.mxf");
    touch(dir / "card/CLIPS/A001C004_240314_R1AB.V01.4B3C2D8E.mxf");
    fs::permissions(dir / "card/CLIPS/locked", fs::perms::none);
    const std::string seen = without_root(dir, [&] {
        const Analysis analysis = analyze({dir / "card"}, {}, 1);
        std::string text;
        for (const auto& [path, error] : analysis.failures) text += path.string() + ": " + error + "\n";
        return text;
    });
    EXPECT_EQ(seen.find((dir / "card/CLIPS/locked").string() +
                        ": IO error: folder cannot be read: Permission denied (os error 13)\n"),
              0u)
        << seen;
    // The readable clip is still there (it fails only as the one-byte file it is).
    EXPECT_NE(seen.find("A001C004_240314_R1AB.V01.4B3C2D8E.mxf"), std::string::npos) << seen;
}

}  // namespace
}  // namespace vesk
