#pragma once
// File systems mounted for a test: a RAM-backed one (tmpfs, ramfs) or an ext4 image on a loop
// device, whose blocks the test can change behind the kernel's page cache. Mounting needs root;
// a drive that could not be mounted says why, for GTEST_SKIP.
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"

namespace vesk::test {

// A scratch folder on a file system backed by a drive: the system's temporary folder, unless it
// lives in memory (tmpfs, as /tmp is on many systems), then one in the build tree beside the
// fixtures. Removed with everything in it.
class DiskFolder {
public:
    DiskFolder() {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (in_memory(base)) base = fixtures_dir().parent_path();
        if (in_memory(base)) {
            why_not_ = "neither the temporary folder nor the build tree is on a drive (both in memory)";
            return;
        }
        std::string templ = (base / "vesk-disk-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path_ = templ;
    }
    ~DiskFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    DiskFolder(const DiskFolder&) = delete;
    DiskFolder& operator=(const DiskFolder&) = delete;

    bool ready() const { return !path_.empty(); }
    const std::string& why_not() const { return why_not_; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    static bool in_memory(const std::filesystem::path& folder) {
        struct statfs fs {};
        if (::statfs(folder.c_str(), &fs) != 0) return false;
        return fs.f_type == 0x01021994 /* tmpfs */ || static_cast<unsigned long>(fs.f_type) == 0x858458f6 /* ramfs */;
    }

    std::filesystem::path path_;
    std::string why_not_;
};

class ScratchDrive {
public:
    // type "tmpfs" or "ramfs", "ext4" for an image of `megabytes` on a loop device, or "fuse" for
    // a folder of the system's temporary file system seen through bindfs.
    explicit ScratchDrive(const std::string& type, int megabytes = 64) : type_(type) {
        std::filesystem::create_directory(mount_point());
        if (type != "fuse" && ::geteuid() != 0) {
            why_not_ = "mounting a " + type + " file system needs root";
            return;
        }
        if (type == "fuse") {
            std::filesystem::create_directory(dir_ / "under");
            if (::access("/dev/fuse", R_OK | W_OK) != 0) {
                why_not_ = "no /dev/fuse to mount a FUSE file system with";
                return;
            }
            auto bindfs = run_command({"bindfs", (dir_ / "under").string(), mount_point().string()});
            if (bindfs.exit_status != 0) {
                why_not_ = "bindfs (package bindfs) could not mount a FUSE file system: " + bindfs.err;
                return;
            }
        } else if (type == "ext4") {
            const std::string image = (dir_ / "drive.img").string();
            std::filesystem::resize_file(create(image), std::uintmax_t(megabytes) << 20);
            auto mkfs = run_command({"mkfs.ext4", "-q", "-F", image});
            if (mkfs.exit_status != 0) {
                why_not_ = "mkfs.ext4 is not available: " + mkfs.err;
                return;
            }
            auto mount = run_command({"mount", "-o", "loop", image, mount_point().string()});
            if (mount.exit_status != 0) {
                why_not_ = "no loop device to mount an ext4 image on: " + mount.err;
                return;
            }
        } else if (::mount(type.c_str(), mount_point().c_str(), type.c_str(), 0, nullptr) != 0) {
            why_not_ = "could not mount " + type;
            return;
        }
        mounted_ = true;
    }
    ~ScratchDrive() {
        if (!mounted_) return;
        if (type_ == "fuse")
            run_command({"fusermount", "-u", "-z", mount_point().string()});
        else
            ::umount2(mount_point().c_str(), MNT_DETACH);
    }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }
    std::filesystem::path mount_point() const { return dir_ / "mnt"; }
    std::filesystem::path image() const { return dir_ / "drive.img"; }

    // Where byte `offset` of `file` lies in the ext4 image (a file may lie in several extents).
    std::uint64_t image_offset_of(const std::filesystem::path& file, std::uint64_t offset = 0) const {
        int fd = ::open(file.c_str(), O_RDONLY);
        // A fiemap header followed by room for one extent.
        alignas(struct fiemap) unsigned char storage[sizeof(struct fiemap) + sizeof(struct fiemap_extent)] = {};
        auto* map = reinterpret_cast<struct fiemap*>(storage);
        map->fm_start = offset;
        map->fm_length = 1;
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = 1;
        const int asked = ::ioctl(fd, FS_IOC_FIEMAP, map);
        ::close(fd);
        if (asked != 0 || map->fm_mapped_extents != 1) throw std::runtime_error("FIEMAP failed");
        const auto& extent = map->fm_extents[0];
        return extent.fe_physical + (offset - extent.fe_logical);
    }

    // Overwrites bytes of the image itself, beneath the mounted file system and its page cache,
    // as a failing drive or cable would.
    void write_into_image(std::uint64_t offset, const std::string& bytes) const {
        int fd = ::open(image().c_str(), O_WRONLY);
        const bool written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                             static_cast<ssize_t>(bytes.size());
        ::fsync(fd);
        ::close(fd);
        if (!written) throw std::runtime_error("could not write into the drive image");
    }

private:
    static std::filesystem::path create(const std::filesystem::path& p) {
        write_file(p, "");
        return p;
    }

    TempDir dir_;
    std::string type_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace vesk::test
