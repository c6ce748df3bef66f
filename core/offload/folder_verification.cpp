/*
 * Checks the files of a folder against its ASC MHL history and reports one result per file.
 * verify_folder loads the history, opens the folder once and runs check_file on each recorded
 * file, which opens it relative to that descriptor, compares the size and then the hashes read
 * back. add_unrecorded then walks the folder for files the history does not list. A file that
 * cannot be opened or read becomes a result of its own, while a missing history or an unopenable
 * folder fails the whole call.
 */
#include "core/offload/folder_verification.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "core/offload/ignore_rules.h"
#include "core/offload/mhl_history.h"
#include "core/utf8.h"

namespace vesk::offload {

namespace fs = std::filesystem;

std::string_view file_check_name(FileCheck check) {
    switch (check) {
        case FileCheck::matched: return "matched";
        case FileCheck::changed: return "changed";
        case FileCheck::missing: return "missing";
        case FileCheck::unrecorded: return "unrecorded";
        case FileCheck::not_checked: return "not_checked";
    }
    return "";
}

// Stricter than "nothing changed": a single unrecorded or not_checked file, or a problem in the
// history itself, makes this false.
bool FolderVerification::all_match() const {
    return problems.empty() &&
           std::ranges::all_of(files, [](const FileCheckResult& f) { return f.check == FileCheck::matched; });
}

std::size_t FolderVerification::count(FileCheck check) const {
    return static_cast<std::size_t>(std::ranges::count(files, check, &FileCheckResult::check));
}

namespace {

// Closes a descriptor on every path out of a function.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens `relative` for reading without leaving `folder_fd`: no absolute path, no "..", no
// symbolic link that points outside. -errno on failure (EXDEV or ELOOP for an escape).
// Kernels before 5.6 have no openat2: there every component is opened in turn and no symbolic
// link is followed at all (ELOOP), which is stricter but never leads out.
int open_without_links(int folder_fd, const std::string& relative) {
    // Walks down one component at a time: for "a/b/c" it opens a, then b relative to a, then c
    // relative to b, so no more than one intermediate descriptor is held.
    int at = folder_fd;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = relative.find('/', start);
        const std::string component = relative.substr(start, slash == std::string::npos ? slash : slash - start);
        const bool last = slash == std::string::npos;
        // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; check_file turns
        // away what is not a regular file afterwards.
        const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | (last ? 0 : O_DIRECTORY);
        const int fd = ::openat(at, component.c_str(), flags);
        // Saved before the close below, which may overwrite errno.
        const int e = errno;
        // The caller's folder_fd stays open, as it serves the files still to be checked.
        if (at != folder_fd) ::close(at);
        if (fd < 0) return -e;
        if (last) return fd;
        at = fd;
        start = slash + 1;
    }
}

int open_beneath(int folder_fd, const std::string& relative) {
    // Zeroed because openat2 refuses a non-zero mode when no file is being created.
    struct open_how how {};
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, folder_fd, relative.c_str(), &how, sizeof how);
    // Only a kernel without the call leads to the fallback; other errors go back to the caller as
    // they are.
    if (fd < 0 && errno == ENOSYS) return open_without_links(folder_fd, relative);
    return fd >= 0 ? static_cast<int>(fd) : -errno;
}

// For messages only; the comparison uses the full text. A 90-character C4 id is cut to 20
// characters and an ellipsis, a 16-digit hash stays whole.
std::string short_hash(const std::string& value) { return value.size() > 20 ? value.substr(0, 20) + "…" : value; }

// Runs the cheap tests first and reads the contents last. `done` carries the progress in bytes
// from one file to the next, and `total` is passed on to the progress callback unchanged.
FileCheckResult check_file(int folder_fd, const std::string& path, const MhlRecordedFile& recorded,
                           const VerifyOptions& options, std::uint64_t& done, std::uint64_t total) {
    FileCheckResult result{path, FileCheck::matched, {}, std::nullopt};
    auto finish = [&](FileCheck check, std::string detail) {
        result.check = check;
        result.detail = std::move(detail);
        return result;
    };
    HashFormats formats;
    for (const auto& h : recorded.hashes) formats.push_back(h.format);
    // Without a computable hash there is nothing to compare, so the file is not even opened and
    // its presence is not tested.
    if (formats.empty()) {
        std::string others;
        for (const auto& f : recorded.other_formats) others += (others.empty() ? "" : ", ") + utf8_lossy(f);
        return finish(FileCheck::not_checked, others.empty() ? "no hash recorded"
                                                             : "recorded only in formats Vesk cannot compute: " + others);
    }
    const int opened = open_beneath(folder_fd, path);
    if (opened == -ENOENT) return finish(FileCheck::missing, "not in the folder");
    if (opened == -EXDEV || opened == -ELOOP)
        return finish(FileCheck::not_checked, "leads outside the folder through a symbolic link; not followed");
    if (opened < 0) return finish(FileCheck::not_checked, os_error_text(-opened));
    Descriptor fd{opened};
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) return finish(FileCheck::not_checked, os_error_text(errno));
    // A folder or device now under the recorded name counts as missing, since the file that was
    // recorded is not there.
    if (!S_ISREG(st.st_mode)) return finish(FileCheck::missing, "no longer a regular file");
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // A different size settles the result without reading. Progress advances by the recorded size,
    // the amount this file added to the total: recorded 1000 and found 900 adds 1000.
    if (recorded.size && *recorded.size != size) {
        done += *recorded.size;
        return finish(FileCheck::changed,
                      "size " + std::to_string(size) + " bytes, recorded " + std::to_string(*recorded.size));
    }

    ReadBackOptions read_options = options.read_back;
    const std::uint64_t before = done;
    // Replaces a callback set in options.read_back. Counts within this file are shifted by the
    // bytes before it: with 300 done, 50 is reported as 350.
    read_options.on_progress = [&](std::uint64_t n) {
        if (options.on_progress) options.on_progress(before + n, total);
    };
    auto back = read_back_descriptor(fd.fd, path, formats, read_options);
    // Set from `before`, also after a failed read, so that the next file starts past this one's
    // whole size.
    done = before + size;
    if (!back) return finish(FileCheck::not_checked, back.error().display_beside(path));
    result.read_back = back->kind;
    std::string differences;
    // Goes on after the first mismatch, so that the detail names each format that differs.
    for (const auto& h : recorded.hashes) {
        const auto found = digest_of(back->digests, h.format);
        if (found && *found != h.value)
            differences += std::string(differences.empty() ? "" : "; ") + std::string(hash_format_name(h.format)) + " " +
                           short_hash(*found) + ", recorded " + short_hash(utf8_lossy(h.value));
    }
    if (!differences.empty()) return finish(FileCheck::changed, differences);
    return result;
}

// Files under the folder that no generation lists, skipping what the ignore patterns cover.
void add_unrecorded(const fs::path& folder, const MhlHistory& history, std::vector<FileCheckResult>& files) {
    std::vector<std::string> patterns = history.ignore_patterns;
    for (auto& p : default_ignore_patterns())
        if (std::ranges::find(patterns, p) == patterns.end()) patterns.push_back(std::move(p));
    const IgnoreRules rules(std::move(patterns));
    std::vector<std::string> unrecorded;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string relative = it->path().lexically_relative(folder).generic_string();
        // is_directory follows links, so a link to a folder is told apart here: it is treated as a
        // file and can be listed as unrecorded itself.
        const bool directory = it->is_directory(ec) && !it->is_symlink(ec);
        if (rules.ignores(relative, directory)) {
            // Keeps the walk out of an ignored folder, so the files below it are not tested one by
            // one.
            if (directory) it.disable_recursion_pending();
            continue;
        }
        if (directory) continue;
        if (!history.find(relative)) unrecorded.push_back(relative);
    }
    // Directory order is unspecified; sorting gives the same report for the same files. The lookup
    // and the sort use the raw path bytes, and the conversion to UTF-8 comes last.
    std::ranges::sort(unrecorded);
    for (auto& path : unrecorded)
        files.push_back({utf8_lossy(path), FileCheck::unrecorded, "in no generation of the history", std::nullopt});
}

}  // namespace

Result<FolderVerification> verify_folder(const fs::path& folder, const VerifyOptions& options) {
    const MhlHistory history = VESK_TRY(load_mhl_history(folder));
    if (history.generations.empty())
        return fail(Error(ErrorKind::Io, utf8_lossy(folder.native()) +
                                             " holds no ASC MHL history (no manifest in its ascmhl folder)"));
    // Opened once and held for all recorded files, so they are looked up in the same folder even
    // if its path is renamed meanwhile.
    Descriptor folder_fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder_fd.fd < 0) return fail(Error::io(errno, folder));

    FolderVerification verification;
    verification.generations = history.generations.size();
    verification.problems = history.problems;
    std::uint64_t total = 0, done = 0;
    // The total has to be known before the first progress report, hence a separate pass; a file
    // without a recorded size adds 0.
    for (const auto& [path, recorded] : history.files) total += recorded.size.value_or(0);
    for (const auto& [path, recorded] : history.files)
        verification.files.push_back(check_file(folder_fd.fd, path, recorded, options, done, total));
    add_unrecorded(folder, history, verification.files);
    return verification;
}

}  // namespace vesk::offload
