// The write check a job's folder and destination get before anything is planned: it says why a
// folder refuses new files, and asking leaves nothing behind.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "core/writable_folder.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A default-constructed iterator is the end iterator, so equality means the first read found no
// entry. Hidden files count as entries; "." and ".." do not.
bool holds_nothing(const fs::path& folder) { return fs::directory_iterator(folder) == fs::directory_iterator(); }

TEST(WritableFolder, AWritableFolderPassesAndKeepsNoTrace) {
    TempDir dir;
    ASSERT_TRUE(check_writable_folder(dir.path()).has_value());
    // Appending an empty path adds a trailing slash, so the folder is checked in both spellings.
    ASSERT_TRUE(check_writable_folder(dir.path() / "").has_value());
    EXPECT_TRUE(holds_nothing(dir.path()));
}

TEST(WritableFolder, WhatIsNotAWritableFolderIsSaidWithTheSystemsWordsAndTheFolder) {
    TempDir dir;
    const fs::path file = dir / "A001C003_240314_R1AB.V01.DF338FB9.mxf";
    std::ofstream(file) << "x";
    struct Case {
        fs::path folder;
        int error;
    };
    const Case cases[] = {
        {dir / "CARD_B" / "Avid MediaFiles", ENOENT},
        {file, ENOTDIR},
    };
    for (const Case& c : cases) {
        auto result = check_writable_folder(c.folder);
        ASSERT_FALSE(result.has_value()) << c.folder;
        EXPECT_EQ(result.error().os_error(), c.error) << c.folder;
        EXPECT_EQ(result.error().path(), c.folder);
    }
}

// A write-protected card: the file system is mounted read-only, whatever the modes say.
TEST(WritableFolder, AReadOnlyCardIsRefusedAsReadOnly) {
    TempDir dir;
    const fs::path card = dir / "CARD_A";
    fs::create_directory(card);
    // Mode 0777 rules out permission bits as the cause of a refusal, which leaves the read-only
    // flag.
    if (::mount("tmpfs", card.c_str(), "tmpfs", MS_RDONLY, "size=1m,mode=0777") != 0)
        GTEST_SKIP() << "needs root to mount a read-only file system (tmpfs): skipped";
    // The answer is kept and the card unmounted before anything is asserted: a failing ASSERT
    // returns at once and would leave the mount inside the temporary folder.
    auto result = check_writable_folder(card);
    ::umount2(card.c_str(), MNT_DETACH);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().os_error(), EROFS);
    EXPECT_EQ(result.error().path(), card);
}

TEST(WritableFolder, AFolderWithoutWritePermissionIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder whatever its mode: skipped";
    TempDir dir;
    const fs::path locked = dir / "MXF";
    fs::create_directory(locked);
    // Read and execute stay on so that holds_nothing() can still list the folder afterwards; write
    // is the one permission the owner lacks.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    auto result = check_writable_folder(locked);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().os_error(), EACCES);
    EXPECT_TRUE(holds_nothing(locked));
}

}  // namespace
}  // namespace vesk
