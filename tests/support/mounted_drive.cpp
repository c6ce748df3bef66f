/*
 * Gives a test a real mounted file system and takes it down again. MountedDrive::mount checks what
 * the machine offers, creates the object and lets DriveMounter format an image or start an sshd
 * and run the FUSE driver. The loop device and the sshd process are recorded in the object as soon
 * as they are known, so its destructor can release them after a failure at a later step. Comparing
 * device numbers from before and after shows whether anything was really mounted. Teardown goes
 * from the mount to the loop device and then to sshd.
 */
#include "tests/support/mounted_drive.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fstream>
#include <thread>

// Passed to posix_spawn, so a started program inherits this process's environment.
extern char** environ;

namespace vesk::test {

namespace fs = std::filesystem;

namespace {

// The first field decides the outcome in VESK_MOUNT_OR_SKIP: true skips the test, false fails it.
std::unexpected<MountProblem> skip(std::string text) { return std::unexpected(MountProblem{true, std::move(text)}); }
std::unexpected<MountProblem> failure(std::string text) { return std::unexpected(MountProblem{false, std::move(text)}); }

// The full path of a program, looked up in PATH and the system folders (root's tools live in
// /sbin, which an ordinary PATH may lack); empty when it is not installed.
std::string find_program(std::string_view name) {
    // PATH folders are tried first, so a program found there wins over one in the system folders.
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            auto colon = rest.find(':');
            folders.emplace_back(rest.substr(0, colon));
            // For "/a:/b" the first pass adds "/a" and leaves "/b"; with no colon left, the rest
            // becomes empty and the loop ends.
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    for (const char* f : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) folders.emplace_back(f);
    for (const auto& folder : folders) {
        const fs::path candidate = fs::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

std::string command_text(const std::vector<std::string>& argv) {
    std::string text;
    for (const auto& a : argv) text += (text.empty() ? "" : " ") + a;
    return text;
}

// Runs a tool; the failure text names the command and what it said.
std::expected<std::string, std::string> run_tool(const std::vector<std::string>& argv) {
    // The error text carries both streams, stderr first, as a tool may explain itself on either.
    // On success stdout is the result, which is how the loop device name comes back.
    auto result = run_command(argv);
    if (result.exit_status == 0) return result.out;
    return std::unexpected(command_text(argv) + " exited " + std::to_string(result.exit_status) + ": " + result.err +
                           result.out);
}

// The views point at string literals, so a returned copy stays valid for as long as the program
// runs.
struct Driver {
    std::string_view name;
    std::vector<std::string_view> programs;  // what must be installed
    std::string_view packages;               // where they come from
};

// A kind without a case here gets an empty name and no programs, so the program check finds
// nothing missing and mount_image reports the unknown kind.
Driver driver_of(DriveKind kind) {
    switch (kind) {
        case DriveKind::Exfat: return {"exfat", {"mkfs.exfat", "mount.exfat-fuse", "losetup"}, "exfatprogs exfat-fuse"};
        case DriveKind::Fat32: return {"fat32", {"mkfs.fat", "fusefat"}, "dosfstools fusefat"};
        case DriveKind::Ntfs: return {"ntfs", {"mkntfs", "ntfs-3g"}, "ntfs-3g"};
        case DriveKind::Sshfs: return {"sshfs", {"sshd", "ssh-keygen", "sshfs"}, "openssh-server openssh-client sshfs"};
    }
    return {};
}

// Returns the first obstacle found, or nothing when mounting can be tried. The text becomes the
// reason the test is skipped.
std::optional<std::string> missing_prerequisite(DriveKind kind) {
    const Driver driver = driver_of(kind);
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse is not there or not usable by this user (" + std::string(std::strerror(errno)) +
               "): a " + std::string(driver.name) + " drive cannot be mounted";
    if (kind == DriveKind::Exfat && ::geteuid() != 0)
        return std::string("an exFAT image is mounted through a loop device, which needs root");
    for (auto program : driver.programs)
        if (find_program(program).empty())
            return std::string(program) + " is not installed (packages " + std::string(driver.packages) +
                   ", installed by scripts/deps.sh)";
    return std::nullopt;
}

// 0 stands for a failed stat; mount() and mounted() both treat it as no drive.
dev_t device_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

// A port on 127.0.0.1 that nothing listens on right now.
int free_loopback_port() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    // The port stays 0 here, which makes the kernel pick a free one at bind; getsockname then
    // reads which it was. The socket is closed before returning so that sshd can bind the same
    // port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// A successful connection is closed at once; it only shows that sshd has begun to listen.
bool accepts_connections(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

// Starts a program without waiting for it; its output goes to `log`.
pid_t spawn(const std::vector<std::string>& argv, const fs::path& log) {
    // The child applies these actions in order: stdout is opened on the log first, then stderr is
    // made a copy of it, so both end up in one file.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The pointers refer to the strings in argv, which must outlive the posix_spawn call. The
    // array has to end with a null pointer.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a full path, as find_program gives. It
    // returns an error number, and the pid means something only when that is 0.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A log that cannot be opened reads as empty text.
std::string read_log(const fs::path& log) {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Mounting, one step per kind; the drive object owns everything made on the way, so a failure
// half-way is cleaned up by its destructor.
struct DriveMounter {
    // Not owned: the drive must outlive the mounter. Being a friend of MountedDrive lets these
    // steps fill in its private fields.
    MountedDrive& drive;

    std::expected<void, MountProblem> make_image(const std::vector<std::string>& mkfs, std::uint64_t bytes,
                                                 const fs::path& image) {
        {
            // resize_file needs an existing file, so an empty one is created and closed first.
            std::ofstream create(image);
        }
        // Sets the length without writing the contents, so where the file system supports sparse
        // files the image takes little space until it is used.
        fs::resize_file(image, bytes);
        std::vector<std::string> argv = mkfs;
        argv.push_back(image.string());
        if (auto made = run_tool(argv); !made) return failure(made.error());
        return {};
    }

    // Formats and then mounts, returning at the first step that fails. The size matters only to
    // the image kinds; the share ignores it.
    std::expected<void, MountProblem> mount_image(DriveKind kind, std::uint64_t bytes) {
        const fs::path image = drive.scratch_ / "drive.img";
        switch (kind) {
            case DriveKind::Exfat: {
                if (auto made = make_image({find_program("mkfs.exfat")}, bytes, image); !made) return made;
                // exfat-fuse run by root insists on a block device.
                auto device = run_tool({find_program("losetup"), "--find", "--show", image.string()});
                if (!device) return failure(device.error());
                // Stored before the mount is tried, so that the destructor frees the device even
                // if the mount fails. losetup prints the name with a newline, such as
                // "/dev/loop0\n", which would not work as a path until stripped.
                drive.loop_device_ = *device;
                while (!drive.loop_device_.empty() && drive.loop_device_.back() == '\n') drive.loop_device_.pop_back();
                if (auto mounted = run_tool({find_program("mount.exfat-fuse"), drive.loop_device_,
                                             drive.mount_point_.string()});
                    !mounted)
                    return failure(mounted.error());
                return {};
            }
            case DriveKind::Fat32: {
                // Without "-F 32" mkfs.fat picks the FAT width itself from the size, and a small
                // image could become FAT16.
                if (auto made = make_image({find_program("mkfs.fat"), "-F", "32"}, bytes, image); !made) return made;
                // rw+ is fusefat's read-write mode (it mounts read-only otherwise).
                if (auto mounted = run_tool({find_program("fusefat"), "-o", "rw+", image.string(),
                                             drive.mount_point_.string()});
                    !mounted)
                    return failure(mounted.error());
                return {};
            }
            case DriveKind::Ntfs: {
                // "-F" makes mkntfs accept a regular file in place of a block device, and "-f"
                // skips zeroing the whole image.
                if (auto made = make_image({find_program("mkntfs"), "-F", "-f", "-q"}, bytes, image); !made) return made;
                if (auto mounted = run_tool({find_program("ntfs-3g"), image.string(), drive.mount_point_.string()});
                    !mounted)
                    return failure(mounted.error());
                return {};
            }
            case DriveKind::Sshfs: return mount_share();
        }
        return failure("unknown drive kind");
    }

    // A folder of the scratch space served by an sshd of its own on 127.0.0.1 with throwaway
    // keys, mounted with sshfs: the network share as Linux desktops reach one.
    std::expected<void, MountProblem> mount_share() {
        const fs::path& dir = drive.scratch_.path();
        const fs::path shared = dir / "share";
        fs::create_directories(shared);
        // One pair identifies the server, the other logs the user in. The empty passphrase lets
        // both be used with nobody there to type one.
        for (const char* key : {"host_key", "user_key"})
            if (auto made = run_tool({find_program("ssh-keygen"), "-q", "-t", "ed25519", "-N", "", "-f",
                                      (dir / key).string()});
                !made)
                return failure(made.error());
        // Listing the public half here is what lets user_key log in.
        fs::copy_file(dir / "user_key.pub", dir / "authorized_keys");
        const int port = free_loopback_port();
        if (port < 0) return failure("no free port on 127.0.0.1");
        // sshfs logs in as the user running the test, so the name is needed for the user@host
        // argument below.
        const passwd* user = ::getpwuid(::geteuid());
        if (!user) return failure("this user has no name to log in with");
        {
            // The inner block closes the file, so the whole configuration is written before sshd
            // reads it. StrictModes is off because sshd would otherwise refuse keys below a folder
            // others can write to, as the system temp folder usually is. internal-sftp avoids
            // depending on where the separate sftp server program is installed.
            std::ofstream config(dir / "sshd_config");
            config << "ListenAddress 127.0.0.1\n"
                   << "Port " << port << "\n"
                   << "HostKey " << (dir / "host_key").string() << "\n"
                   << "AuthorizedKeysFile " << (dir / "authorized_keys").string() << "\n"
                   << "PidFile none\n"
                   << "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                   << "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                   << "Subsystem sftp internal-sftp\n";
        }
        // The privilege-separation folder sshd insists on when it runs as root.
        if (::geteuid() == 0) ::mkdir("/run/sshd", 0755);
        const fs::path log = dir / "sshd.log";
        // "-D" keeps sshd in the foreground, so the pid stored here is the server itself and not a
        // parent that exits; "-e" sends its messages to stderr and so into the log. sshd also
        // insists on being started by absolute path.
        drive.sshd_ = spawn({find_program("sshd"), "-D", "-e", "-f", (dir / "sshd_config").string()}, log);
        if (drive.sshd_ < 0) return failure("sshd could not be started");
        // Waits 10 ms between tries, at most 500 times, so about five seconds. If sshd is still
        // not listening, sshfs runs anyway and its error is reported together with the log.
        for (int i = 0; i < 500 && !accepts_connections(port); ++i) {
            int status = 0;
            // An sshd that has exited is reaped here, so the pid is cleared: the destructor must
            // not signal a number the system may have given to another process.
            if (::waitpid(drive.sshd_, &status, WNOHANG) == drive.sshd_) {
                drive.sshd_ = -1;
                return failure("sshd stopped: " + read_log(log));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The host key was made moments ago and is in no known hosts file, so checking it is
        // turned off. BatchMode makes ssh fail instead of waiting at a prompt, and "-F /dev/null"
        // below keeps the user's own ssh settings out.
        const std::string options = "IdentityFile=" + (dir / "user_key").string() +
                                    ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,port=" +
                                    std::to_string(port);
        if (auto mounted = run_tool({find_program("sshfs"), "-F", "/dev/null", "-o", options,
                                     std::string(user->pw_name) + "@127.0.0.1:" + shared.string(),
                                     drive.mount_point_.string()});
            !mounted)
            return failure(mounted.error() + "\nsshd: " + read_log(log));
        return {};
    }
};

std::string_view drive_kind_name(DriveKind kind) { return driver_of(kind).name; }

std::vector<DriveKind> all_drive_kinds() { return {DriveKind::Exfat, DriveKind::Fat32, DriveKind::Ntfs, DriveKind::Sshfs}; }

std::expected<std::unique_ptr<MountedDrive>, MountProblem> MountedDrive::mount(DriveKind kind, std::uint64_t bytes) {
    // Checked before anything is created, so a skipped test has nothing to clean up.
    if (auto missing = missing_prerequisite(kind)) return skip(*missing);
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<MountedDrive> drive(new MountedDrive(kind));
    drive->mount_point_ = drive->scratch_ / "drive";
    fs::create_directories(drive->mount_point_);
    // Taken while the folder is still an ordinary part of the disk beneath. A mounted file system
    // has its own device number, so an unchanged number afterwards means that the driver mounted
    // nothing.
    const dev_t beneath = device_of(drive->mount_point_);
    DriveMounter mounter{*drive};
    // Marked attached before mounting, so a driver that mounted and then reported failure is
    // still taken down.
    drive->attached_ = true;
    if (auto mounted = mounter.mount_image(kind, bytes); !mounted)
        return std::unexpected(mounted.error());
    drive->mounted_dev_ = device_of(drive->mount_point_);
    // Returning here destroys the drive, and its destructor undoes whatever was set up.
    if (drive->mounted_dev_ == beneath || drive->mounted_dev_ == 0)
        return failure(std::string(drive_kind_name(kind)) + " driver returned but nothing is mounted at " +
                       drive->mount_point_.string());
    return drive;
}

// Also turns false when the drive went away by other means, since the path then gives the number
// of the disk beneath, or 0 if it cannot be read.
bool MountedDrive::mounted() const { return attached_ && mounted_dev_ != 0 && device_of(mount_point_) == mounted_dev_; }

// A drive already gone counts as success. The attached flag is cleared only when the unmount
// worked, so a failed call can be repeated.
bool MountedDrive::unmount() {
    if (!attached_) return true;
    const bool root = ::geteuid() == 0;
    // umount2 needs root; other users, and root when this call fails, go through the fusermount
    // helper.
    bool gone = root && ::umount2(mount_point_.c_str(), 0) == 0;
    if (!gone) {
        // FUSE 3 installs the helper as fusermount3, FUSE 2 as fusermount.
        const std::string fusermount = find_program("fusermount3").empty() ? "fusermount" : "fusermount3";
        gone = run_command({find_program(fusermount), "-u", mount_point_.string()}).exit_status == 0;
    }
    if (gone) attached_ = false;
    return gone;
}

// Takes the same two routes as unmount(), but with the lazy flags, so files still open do not hold
// it up. If both fail, the drive still counts as attached.
void MountedDrive::detach() {
    if (!attached_) return;
    if (::geteuid() == 0 && ::umount2(mount_point_.c_str(), MNT_DETACH) == 0) {
        attached_ = false;
        return;
    }
    const std::string fusermount = find_program("fusermount3").empty() ? "fusermount" : "fusermount3";
    if (run_command({find_program(fusermount), "-u", "-z", mount_point_.string()}).exit_status == 0) attached_ = false;
}

// Tries unmount() up to 20 times, 50 ms apart, so about a second, and stops at the first success.
// The mount goes first because the driver still needs its loop device or sshd to write out what it
// holds. The scratch folder, a member, is removed only after this body, when the mount point
// inside it should no longer lead into the drive.
MountedDrive::~MountedDrive() {
    // In order first; a driver still busy (a file left open by a failed test) is detached.
    for (int attempt = 0; attached_ && attempt < 20 && !unmount(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Does nothing when one of the tries above worked.
    detach();
    if (!loop_device_.empty()) {
        // The driver may still hold the device a moment after the unmount; a busy device is
        // freed by the kernel when it is closed.
        run_command({find_program("losetup"), "-d", loop_device_});
    }
    // The test for a positive pid matters: kill with -1 would signal all the processes this user
    // may signal. Waiting afterwards reaps the child so that no zombie is left.
    if (sshd_ > 0) {
        ::kill(sshd_, SIGTERM);
        ::waitpid(sshd_, nullptr, 0);
    }
}

}  // namespace vesk::test
