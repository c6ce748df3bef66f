// The mounting harness itself: each kind mounts a drive that holds what is written to it, and
// the drive is gone again once the object is, also while a file on it is still open.
#include "tests/support/mounted_drive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

class MountedDriveTest : public ::testing::TestWithParam<DriveKind> {};

bool listed_in_mounts(const fs::path& mount_point) {
    std::ifstream mounts("/proc/self/mounts");
    std::string device, where;
    std::string rest;
    while (mounts >> device >> where && std::getline(mounts, rest))
        if (where == mount_point.string()) return true;
    return false;
}

TEST_P(MountedDriveTest, HoldsWhatIsWrittenAndGoesAwayAfterwards) {
    fs::path mount_point;
    int held_open = -1;
    {
        auto drive = VESK_MOUNT_OR_SKIP(GetParam());
        mount_point = drive->path();
        ASSERT_TRUE(drive->mounted());
        ASSERT_TRUE(listed_in_mounts(mount_point));
        const auto clip = drive->path() / "A001C003_240314_R1AB.V01.DF338FB9.mxf";
        const std::string content(300000, 'v');
        write_file(clip, content);
        EXPECT_EQ(read_file(clip), content);
        // A test that fails with a file open must not leave the drive mounted.
        held_open = ::open(clip.c_str(), O_RDONLY);
        ASSERT_GE(held_open, 0);
    }
    EXPECT_FALSE(listed_in_mounts(mount_point));
    ::close(held_open);
}

TEST_P(MountedDriveTest, DetachLeavesAnEmptyFolderWhereTheDriveWas) {
    auto drive = VESK_MOUNT_OR_SKIP(GetParam());
    write_file(drive->path() / "A001C003_240314_R1AB.A01.DF338FB9.mxf", "a");
    drive->detach();
    EXPECT_FALSE(drive->mounted());
    EXPECT_TRUE(fs::is_empty(drive->path()));
}

INSTANTIATE_TEST_SUITE_P(EveryDrive, MountedDriveTest, ::testing::ValuesIn(all_drive_kinds()), DriveKindName{});

}  // namespace
}  // namespace vesk::test
