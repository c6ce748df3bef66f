#pragma once
// Real drives of the kinds media lives on, mounted for one test: an exFAT shuttle drive, a
// FAT32 camera card, an NTFS drive and a network share. Each is an image file (or, for the
// share, a folder served by an sshd on 127.0.0.1) under a temporary folder, mounted with the
// FUSE drivers a Linux desktop uses (exfat-fuse, fusefat, ntfs-3g, sshfs). These drivers
// refuse much that ext4 offers (RENAME_NOREPLACE, hard links, O_TMPFILE, fallocate, owners,
// case-sensitive names), which is exactly what the tests on them are for.
//
//   auto drive = VESK_MOUNT_OR_SKIP(DriveKind::Exfat);
//   write_file(drive->path() / "A001C003_240314_R1AB.V01.DF338FB9.mxf", ...);
//
// The drive is unmounted when the object goes (also when the test failed), with a lazy
// unmount as the last resort, so no mount outlives its test.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"

namespace vesk::test {

enum class DriveKind { Exfat, Fat32, Ntfs, Sshfs };

// "exfat", "fat32", "ntfs", "sshfs": for test names and messages.
std::string_view drive_kind_name(DriveKind kind);
std::vector<DriveKind> all_drive_kinds();
// Names the instances of a test suite parametrised by drive kind ("EveryDrive/…/exfat").
struct DriveKindName {
    std::string operator()(const ::testing::TestParamInfo<DriveKind>& info) const {
        return std::string(drive_kind_name(info.param));
    }
};

// Why a drive could not be had. `skip` is set where the machine lacks what mounting needs (no
// root, no /dev/fuse, a driver not installed): the test is skipped with the text. Otherwise the
// mount itself failed, which the test reports as a failure.
struct MountProblem {
    bool skip = false;
    std::string text;
};

class MountedDrive {
public:
    // A new, empty drive of that kind and size (the share's size is its host's).
    static std::expected<std::unique_ptr<MountedDrive>, MountProblem> mount(
        DriveKind kind, std::uint64_t bytes = std::uint64_t{64} << 20);

    ~MountedDrive();
    MountedDrive(const MountedDrive&) = delete;
    MountedDrive& operator=(const MountedDrive&) = delete;

    DriveKind kind() const { return kind_; }
    // The mounted drive's root folder.
    const std::filesystem::path& path() const { return mount_point_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return mount_point_ / p; }

    // Takes the drive away at once, as an unplugged drive or a lazy unmount does: the mount
    // point becomes an empty folder of the disk beneath, while open descriptors stay on the
    // drive. Safe to call more than once.
    void detach();
    // Unmounts in order (the driver writes what it holds); false when it would not go.
    bool unmount();
    // Whether the mount point still shows this drive.
    bool mounted() const;

private:
    MountedDrive(DriveKind kind) : kind_(kind) {}

    DriveKind kind_;
    TempDir scratch_;  // image, keys, sshd files and the mount point
    std::filesystem::path mount_point_;
    std::string loop_device_;  // exFAT's FUSE driver takes only a block device
    pid_t sshd_ = -1;
    dev_t mounted_dev_ = 0;
    bool attached_ = false;

    friend struct DriveMounter;
};

}  // namespace vesk::test

// Evaluates to the std::unique_ptr<MountedDrive>, or skips / fails the current test with the
// reason. For use inside a TEST body (it returns from the function).
#define VESK_MOUNT_OR_SKIP(...)                                                            \
    ({                                                                                    \
        auto vesk_drive_ = ::vesk::test::MountedDrive::mount(__VA_ARGS__);                \
        if (!vesk_drive_) {                                                               \
            if (vesk_drive_.error().skip) GTEST_SKIP() << vesk_drive_.error().text;       \
            else GTEST_FAIL() << vesk_drive_.error().text;                                \
        }                                                                                 \
        std::move(*vesk_drive_);                                                          \
    })
