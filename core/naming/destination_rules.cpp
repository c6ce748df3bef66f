#include "core/naming/destination_rules.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <wctype.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/unique_fd.h"
#include "core/utf8.h"

namespace vesk {

namespace {

// statfs() f_type values of the kernel's drivers (linux/magic.h and the drivers' own).
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kNtfsMagic = 0x5346544e;
constexpr long kNtfs3Magic = 0x7366746e;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = static_cast<long>(0xFF534D42u);
constexpr long kSmb2Magic = static_cast<long>(0xFE534D42u);
constexpr long kFuseMagic = 0x65735546;
// Local file systems that tell case apart; ext4 and f2fs only outside folders marked to ignore
// case (FS_CASEFOLD_FL), which the folder itself says without a probe.
constexpr long kExt4Magic = 0xEF53;
constexpr long kF2fsMagic = static_cast<long>(0xF2F52010u);
constexpr long kCaseSensitiveMagics[] = {0x9123683E /* btrfs */, 0x58465342 /* xfs */, 0x01021994 /* tmpfs */,
                                         0x2FC12FC1 /* zfs */, 0x794c7630 /* overlay */, 0x3434 /* nilfs */,
                                         static_cast<long>(0xCA451A4Eu) /* bcachefs */};

struct Family {
    std::string_view name;
    bool windows_names = false;
    bool usually_case_insensitive = false;
    // Whether case counts is known without a probe.
    std::optional<bool> known_case_insensitive;
};

Family fat() { return {"FAT", true, true}; }
Family exfat() { return {"exFAT", true, true}; }
// NTFS keeps case apart for names written from Linux, but Windows cannot tell them apart.
Family ntfs() { return {"NTFS", true, false}; }
Family smb() { return {"SMB share", true, true}; }

// "\040" and the like in a mountinfo field.
std::string unescape_mount_field(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                out.push_back(static_cast<char>(std::stoi(std::string(digits), nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// A FUSE driver's own name: the subtype in "fuse.fusefat", or what the boot sector of the
// mount's source says (exfat-fuse and ntfs-3g mount as plain "fuseblk"/"fuse").
std::optional<Family> fuse_family(dev_t device) {
    std::ifstream mountinfo("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string line, type, source;
    bool found = false;
    while (std::getline(mountinfo, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != wanted) continue;
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream tail(line.substr(dash + 3));
        tail >> type >> source;
        found = true;  // the last mount of the device is the one in sight
    }
    if (!found) return std::nullopt;
    const std::size_t dot = type.find('.');
    const std::string subtype = dot == std::string::npos ? "" : type.substr(dot + 1);
    if (subtype == "fusefat" || subtype == "vfat" || subtype == "msdos") return fat();
    if (subtype == "exfat" || subtype == "exfat-fuse") return exfat();
    if (subtype == "ntfs" || subtype == "ntfs-3g" || subtype == "ntfs3") return ntfs();
    if (!subtype.empty()) return Family{};
    source = unescape_mount_field(source);
    if (source.empty() || source.front() != '/') return std::nullopt;
    const UniqueFd fd{::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (!fd) return std::nullopt;
    std::array<char, 512> sector{};
    if (::pread(fd.get(), sector.data(), sector.size(), 0) != static_cast<ssize_t>(sector.size())) return std::nullopt;
    const std::string_view boot(sector.data(), sector.size());
    if (boot.substr(3, 8) == "EXFAT   ") return exfat();
    if (boot.substr(3, 8) == "NTFS    ") return ntfs();
    if (boot.substr(82, 5) == "FAT32" || boot.substr(54, 4) == "FAT1") return fat();
    return std::nullopt;
}

bool casefold_flag(int folder) {
    long flags = 0;
    return ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
}

std::optional<Family> family_of(int folder, dev_t device) {
    struct statfs info {};
    if (::fstatfs(folder, &info) != 0) return std::nullopt;
    const long type = static_cast<long>(info.f_type);
    if (type == kExt4Magic || type == kF2fsMagic) return Family{.known_case_insensitive = casefold_flag(folder)};
    for (const long magic : kCaseSensitiveMagics)
        if (type == magic) return Family{.known_case_insensitive = false};
    switch (type) {
        case kMsdosMagic: return fat();
        case kExfatMagic: return exfat();
        case kNtfsMagic:
        case kNtfs3Magic: return ntfs();
        case kSmbMagic:
        case kCifsMagic:
        case kSmb2Magic: return smb();
        case kFuseMagic: return fuse_family(device);
        default: return Family{};
    }
}

std::string probe_name() {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    char text[64];
    std::snprintf(text, sizeof text, ".vesk-probe-%x-%x-%llx", static_cast<unsigned>(::getpid()), counter++,
                  static_cast<unsigned long long>(now));
    return text;
}

std::string ascii_upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Whether the folder finds a file it just made under the upper-case form of its name; nothing
// when no probe could be made there. The probe goes again whatever happens.
std::optional<bool> probe_case_insensitive(int folder) {
    const std::string name = probe_name();
    const UniqueFd probe{::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600)};
    if (!probe) return std::nullopt;
    // The upper-case name is one nobody writes, so finding it at all means finding the probe
    // (inode numbers are no help: some FUSE drivers number them per lookup).
    struct stat looked_up {};
    const bool found = ::fstatat(folder, ascii_upper(name).c_str(), &looked_up, AT_SYMLINK_NOFOLLOW) == 0;
    ::unlinkat(folder, name.c_str(), 0);
    return found;
}

locale_t utf8_locale() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

DestinationRules learn_destination_rules(const std::string& folder) {
    DestinationRules rules;
    const UniqueFd fd{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (!fd) return rules;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return rules;
    const Family family = family_of(fd.get(), info.st_dev).value_or(Family{});
    rules.file_system = family.name;
    rules.windows_names = family.windows_names;
    rules.case_insensitive = family.known_case_insensitive
                                 ? *family.known_case_insensitive
                                 : probe_case_insensitive(fd.get()).value_or(family.usually_case_insensitive);
    return rules;
}

std::optional<std::string> refused_name_reason(std::string_view name, const DestinationRules& rules) {
    if (!rules.windows_names || name.empty()) return std::nullopt;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            char text[48];
            std::snprintf(text, sizeof text, "holds the control character 0x%02X", byte);
            return text;
        }
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return std::string("holds '") + c + "'";
    }
    if (name.back() == '.') return "ends in a dot";
    if (name.back() == ' ') return "ends in a space";
    // CON, PRN, AUX, NUL, COM1-9 and LPT1-9, with or without an extension, name devices.
    std::string stem = ascii_upper(std::string(name.substr(0, name.find('.'))));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    const bool device = stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" ||
                        (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
                         stem[3] >= '1' && stem[3] <= '9');
    if (device) return "is a device name on Windows";
    return std::nullopt;
}

std::string fold_case(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    const locale_t locale = utf8_locale();
    std::size_t i = 0;
    while (i < name.size()) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x80) {
            out.push_back(byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : static_cast<char>(byte));
            ++i;
            continue;
        }
        const Utf8Unit unit = utf8_unit_at(name, i);
        if (!unit.valid || !locale) {
            out.append(name.substr(i, unit.length));
        } else {
            append_utf8(out, static_cast<char32_t>(::towupper_l(static_cast<wint_t>(unit.code_point), locale)));
        }
        i += unit.length;
    }
    return out;
}

}  // namespace vesk
