#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "core/rollback/file_operation.h"
#include "tests/core/rollback/rollback_test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::read_file;
using test::TempDir;
using test::write_file;

std::string random_bytes(std::size_t n) {
    std::mt19937 engine(42);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(engine());
    return s;
}

TEST(FileOperation, MoveRenamesAndCopyDuplicatesWithPermissions) {
    TempDir dir;
    write_file(dir / "a.mxf", "video");
    ASSERT_TRUE(execute_file_operation(dir / "a.mxf", dir / "b.mxf", Operation::Move));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"b.mxf"});

    const std::string content = random_bytes(3 << 20);
    write_file(dir / "big.mxf", content);
    fs::permissions(dir / "big.mxf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(execute_file_operation(dir / "big.mxf", dir / "copy.mxf", Operation::Copy));
    EXPECT_EQ(read_file(dir / "copy.mxf"), content);
    EXPECT_EQ(read_file(dir / "big.mxf"), content);
    EXPECT_EQ(fs::status(dir / "copy.mxf").permissions(), fs::status(dir / "big.mxf").permissions());

    write_file(dir / "empty.mxf", "");
    ASSERT_TRUE(execute_file_operation(dir / "empty.mxf", dir / "empty-copy.mxf", Operation::Copy));
    EXPECT_EQ(fs::file_size(dir / "empty-copy.mxf"), 0u);
}

// A file that appeared at the target after the conflict check belongs to someone: a move must
// not replace it and a copy must not truncate it.
TEST(FileOperation, NeitherOperationEverReplacesAnExistingFile) {
    TempDir dir;
    for (Operation operation : {Operation::Move, Operation::Copy}) {
        write_file(dir / "source.mxf", "source");
        write_file(dir / "taken.mxf", "someone else's media");
        auto result = execute_file_operation(dir / "source.mxf", dir / "taken.mxf", operation);
        ASSERT_FALSE(result) << to_text(operation);
        EXPECT_EQ(result.error().payload(), "File exists (os error 17)");
        EXPECT_EQ(read_file(dir / "taken.mxf"), "someone else's media") << to_text(operation);
        EXPECT_EQ(read_file(dir / "source.mxf"), "source") << to_text(operation);
    }
    // A dangling link at the target passes an existence check that follows links; it is
    // neither replaced (move) nor written through (copy).
    fs::create_symlink(dir / "nowhere", dir / "link.mxf");
    for (Operation operation : {Operation::Move, Operation::Copy}) {
        EXPECT_FALSE(execute_file_operation(dir / "source.mxf", dir / "link.mxf", operation)) << to_text(operation);
        EXPECT_TRUE(fs::is_symlink(dir / "link.mxf")) << to_text(operation);
        EXPECT_FALSE(fs::exists(dir / "nowhere")) << to_text(operation);
        EXPECT_EQ(read_file(dir / "source.mxf"), "source") << to_text(operation);
    }
}

TEST(FileOperation, ATargetThatIsTheSourceItselfIsLeftAlone) {
    TempDir dir;
    write_file(dir / "a.mxf", "keep me");
    const fs::path other_spelling = dir.path() / "." / ".." / dir.path().filename() / "a.mxf";
    for (Operation operation : {Operation::Move, Operation::Copy}) {
        EXPECT_TRUE(execute_file_operation(dir / "a.mxf", dir / "a.mxf", operation)) << to_text(operation);
        EXPECT_EQ(read_file(dir / "a.mxf"), "keep me") << to_text(operation);
    }
    // Another spelling of the same file: a move onto itself changes nothing, a copy is refused
    // rather than truncating its own source.
    EXPECT_TRUE(execute_file_operation(dir / "a.mxf", other_spelling, Operation::Move));
    auto copied = execute_file_operation(dir / "a.mxf", other_spelling, Operation::Copy);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().payload(), "File exists (os error 17)");
    EXPECT_EQ(read_file(dir / "a.mxf"), "keep me");
}

TEST(FileOperation, FailuresAreTheSystemsText) {
    TempDir dir;
    struct Case {
        fs::path source, target;
        Operation operation;
        const char* text;
    } cases[] = {
        {dir / "missing", dir / "b", Operation::Move, "No such file or directory (os error 2)"},
        {dir / "missing", dir / "b", Operation::Copy, "No such file or directory (os error 2)"},
        {dir / "a", dir / "no" / "b", Operation::Move, "No such file or directory (os error 2)"},
        {dir / "a", dir / "no" / "b", Operation::Copy, "No such file or directory (os error 2)"},
    };
    write_file(dir / "a", "x");
    for (const auto& c : cases) {
        auto result = execute_file_operation(c.source, c.target, c.operation);
        ASSERT_FALSE(result) << to_text(c.operation) << " " << c.target;
        EXPECT_EQ(result.error().payload(), c.text);
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a"});
}

// A copy that fails part way must not leave a truncated file under the new name, where it
// would pass for the media.
TEST(FileOperation, AFailedCopyRemovesItsPartialTarget) {
    TempDir dir;
    write_file(dir / "big.mxf", random_bytes(1 << 20));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file size limit makes the copy fail after its first 64 KiB.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 << 10, 64 << 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        auto result = execute_file_operation(dir / "big.mxf", dir / "copy.mxf", Operation::Copy);
        _exit(!result && result.error().payload() == "File too large (os error 27)" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"big.mxf"});
}

// Between plan and run the source was swapped for a link to the very file at its target. The
// no-overwrite rename sees the target taken; comparing the two names through the link would
// call them one file and rename the link over the real media, leaving no regular file at all.
TEST(FileOperation, ASourceSwappedForALinkToItsTargetNeverReplacesTheTarget) {
    TempDir dir;
    write_file(dir / "A001C003_240314_R1AB.V01.mxf", "the only copy of the media");
    fs::create_symlink("A001C003_240314_R1AB.V01.mxf", dir / "clip_A01.mxf");
    EXPECT_EQ(rename_no_replace(dir / "clip_A01.mxf", dir / "A001C003_240314_R1AB.V01.mxf").error().os_error(), EEXIST);
    for (Operation operation : {Operation::Move, Operation::Copy}) {
        auto result = execute_file_operation(dir / "clip_A01.mxf", dir / "A001C003_240314_R1AB.V01.mxf", operation);
        ASSERT_FALSE(result) << to_text(operation);
        EXPECT_EQ(result.error().payload(), (dir / "clip_A01.mxf").string() +
                                      " is no longer a regular file (it is a symbolic link); left untouched");
        EXPECT_FALSE(fs::is_symlink(dir / "A001C003_240314_R1AB.V01.mxf")) << to_text(operation);
        EXPECT_EQ(read_file(dir / "A001C003_240314_R1AB.V01.mxf"), "the only copy of the media") << to_text(operation);
        EXPECT_TRUE(fs::is_symlink(dir / "clip_A01.mxf")) << to_text(operation);
    }
}

// A source that has become something other than a regular file since it was analysed is
// refused by both operations, without opening it (a FIFO would block, a device act).
TEST(FileOperation, ASourceThatChangedKindIsRefused) {
    TempDir dir;
    write_file(dir / "elsewhere.mxf", "media");
    fs::create_directory(dir / "folder.mxf");
    ASSERT_EQ(::mkfifo((dir / "pipe.mxf").c_str(), 0600), 0);
    fs::create_symlink(dir / "elsewhere.mxf", dir / "link.mxf");
    fs::create_symlink(dir / "gone.mxf", dir / "dangling.mxf");
    struct Case {
        const char* name;
        const char* kind;
    };
    std::vector<Case> cases = {{"folder.mxf", "a directory"}, {"pipe.mxf", "a FIFO"},
                               {"link.mxf", "a symbolic link"}, {"dangling.mxf", "a symbolic link"}};
    if (::mknod((dir / "null.mxf").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0)
        cases.push_back({"null.mxf", "a character device"});
    for (const auto& c : cases) {
        for (Operation operation : {Operation::Move, Operation::Copy}) {
            auto result = execute_file_operation(dir / c.name, dir / "NEW_V01.mxf", operation);
            ASSERT_FALSE(result) << c.name << " " << to_text(operation);
            EXPECT_EQ(result.error().payload(), (dir / c.name).string() + " is no longer a regular file (it is " + c.kind +
                                          "); left untouched");
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "NEW_V01.mxf"))) << c.name << " " << to_text(operation);
            EXPECT_TRUE(fs::exists(fs::symlink_status(dir / c.name))) << c.name << " " << to_text(operation);
        }
    }
    EXPECT_EQ(read_file(dir / "elsewhere.mxf"), "media");
}

}  // namespace
}  // namespace vesk
