#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/rollback/run_folder.h"
#include "tests/core/rollback/rollback_test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The directory a descriptor leads to, by device and inode.
std::pair<dev_t, ino_t> identity_of_fd(int fd) {
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    return {st.st_dev, st.st_ino};
}

std::pair<dev_t, ino_t> identity_of_path(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return {st.st_dev, st.st_ino};
}

// Every file is done in the folder its path names, whichever folder was asked for just before:
// a sibling folder or a file beside it whose name begins with the last folder's, a folder inside it, a step up with "..".
TEST(RunFolders, EachFileGetsTheFolderItsPathNamesWhateverWasAskedBefore) {
    TempDir dir;
    const fs::path root = dir.path();
    for (const char* folder : {"A001", "A0011", "A001/PROXY", "A002"}) fs::create_directories(root / folder);
    const fs::path card = root / "A001";
    struct Case {
        fs::path asked_before, file, folder;
    };
    const std::vector<Case> cases = {
        {card / "A001C003_240314_R1AB.V01.mxf", card / "A001C004_240314_R1AB.V01.mxf", card},
        {card / "A001C003_240314_R1AB.V01.mxf", root / "A0011" / "A0011C001_240314_R1AB.V01.mxf", root / "A0011"},
        {card / "A001C003_240314_R1AB.V01.mxf", root / "A001C007_240314_R1AB.V01.mxf", root},
        {card / "A001C003_240314_R1AB.V01.mxf", card / "PROXY" / "A001C003_240314_R1AB.V01.mxf", card / "PROXY"},
        {card / "PROXY" / "A001C003_240314_R1AB.V01.mxf", card / "A001C005_240314_R1AB.A01.mxf", card},
        {card / "A001C003_240314_R1AB.V01.mxf", card / ".." / "A002" / "A002C001_240314_R1AB.V01.mxf", root / "A002"},
        {card / "A001C003_240314_R1AB.V01.mxf", card / ".." / "A002C001_240314_R1AB.V01.mxf", root},
        {root / "A002" / "A002C001_240314_R1AB.V01.mxf", card / "A001C006_240314_R1AB.V01.mxf", card},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked_before.native() + " then " + c.file.native());
        RunFolders folders;
        ASSERT_TRUE(folders.folder_of(c.asked_before));
        auto folder = folders.folder_of(c.file);
        ASSERT_TRUE(folder);
        EXPECT_EQ(identity_of_fd((*folder)->fd()), identity_of_path(c.folder));
        EXPECT_EQ((*folder)->path(), c.file.parent_path());
    }
}

}  // namespace
}  // namespace vesk
