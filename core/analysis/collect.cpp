#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/analysis/analysis.h"
#include "core/unique_fd.h"

namespace vesk {

namespace fs = std::filesystem;

namespace {

// "clip.MXF" and "..mxf" have the extension, ".mxf", "clip.mxf.bak" and "clip.mxf2" do not.
// A valid extension other than mxf in any case never equals it after lossy decoding and
// lower-casing, so comparing the three bytes ASCII-case-insensitively is the whole test.
bool has_mxf_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = name.substr(dot + 1);
    if (extension.size() != 3) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(extension[0]) == 'm' && lower(extension[1]) == 'x' && lower(extension[2]) == 'f';
}

// Component by component, each as a byte string; a path that is a prefix of another first.
bool path_less(const fs::path& a, const fs::path& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](const fs::path& x, const fs::path& y) {
        return x.native().compare(y.native()) < 0;
    });
}

std::optional<std::string> real_path(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    if (!resolved) return std::nullopt;
    std::string text(resolved);
    ::free(resolved);
    return text;
}

std::string join(const std::string& folder, std::string_view name) {
    std::string text = folder;
    if (text.empty() || text.back() != '/') text.push_back('/');
    text.append(name);
    return text;
}

// One collected file: the path it is listed under, and its real path (no link in it), which
// is the same for every route to the file and differs between two hard links.
struct Found {
    fs::path path;
    std::string real;
};

// What the walk keeps about a directory it descends into.
struct Folder {
    std::string real;       // its real path
    bool via_link = false;  // reached through a link below the starting folder
};

// One name in a directory and the type the directory itself records for it (DT_UNKNOWN when
// the file system does not say).
struct Entry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
};

// The entries of an open directory (without "." and ".."), in byte order of their names, or
// none with `error` set when it cannot be read, or may be listed but not searched: its names
// would lead to files that cannot be reached, so nothing in it is collected. The descriptor
// stays open for the caller.
std::vector<Entry> list_directory(int fd, int& error) {
    std::vector<Entry> entries;
    error = 0;
    if (::faccessat(fd, ".", X_OK, AT_EACCESS) != 0) {
        error = errno;
        return entries;
    }
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        error = errno;
        return entries;
    }
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        error = errno;
        ::close(own);
        return entries;
    }
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d) {
            error = errno;  // 0 at the end of the listing
            break;
        }
        const std::string_view name(d->d_name);
        if (name == "." || name == "..") continue;
        entries.push_back(Entry{std::string(name), d->d_type});
    }
    ::closedir(dir);
    if (error != 0) entries.clear();
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

using FileId = std::pair<dev_t, ino_t>;

// The walk is physical, and a link met in the tree is followed on purpose, so the walk knows
// which routes go through links: a file reached only that way is listed under its real path,
// so the plan shows where the file it renames really is. A file reached directly is listed
// under the walk's path. A link back to a folder on the current route (a loop) is skipped.
// Each folder's entries are visited in byte order of their names, so that without links the
// files come out already sorted component by component. The directory records each entry's
// type, so a regular file costs no stat here (its reader checks the descriptor it opens);
// only links, folders and entries of an unrecorded type are asked about. A folder is read
// whole and closed before its entries are visited, so the depth of a tree costs no
// descriptors.
class Walk {
public:
    explicit Walk(const fs::path& start) : start_(start.native()) {}

    // A folder the walk met but could not read, and the errno value that says why.
    struct Unread {
        fs::path folder;
        int error;
    };

    std::vector<Found> run() {
        std::vector<Found> found;
        if (start_.empty()) return found;
        struct stat st {};
        if (::stat(start_.c_str(), &st) != 0) return found;  // missing, or a broken link
        auto real = real_path(start_.c_str());
        if (!real) return found;
        if (S_ISREG(st.st_mode)) {
            // The starting path names the file itself; when it is a link, the file is listed
            // by its real path. Its extension is looked for in the whole path as given.
            struct stat named {};
            const bool file_link = ::lstat(start_.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
            if (has_mxf_extension(start_)) {
                if (file_link) met_link_ = true;
                found.push_back(Found{file_link ? fs::path(*real) : fs::path(start_), std::move(*real)});
            }
            return found;
        }
        if (!S_ISDIR(st.st_mode)) return found;
        std::vector<Entry> entries;
        {
            const UniqueFd dir{::open(start_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
            if (!dir) {
                note_unread(start_, errno);
                return found;
            }
            int error = 0;
            entries = list_directory(dir.get(), error);
            if (error != 0) {
                note_unread(start_, error);
                return found;
            }
        }
        const FileId id{st.st_dev, st.st_ino};
        walked_.insert(id);
        std::string path = start_;
        descend(path, Folder{std::move(*real), false}, id, entries, found);
        return found;
    }

    // Whether any route of the walk went through a link (the start included): only then can
    // two entries be one real file.
    bool met_link() const { return met_link_; }

    // The folders that could not be read, in the order the walk met them.
    std::vector<Unread>& unread() { return unread_; }

private:
    // A folder that vanished or turned into a link while the walk went has nothing to miss;
    // any other reason to be unable to read it leaves its files out unseen.
    void note_unread(const std::string& folder, int error) {
        if (error == ENOENT || error == ENOTDIR || error == ELOOP) return;
        unread_.push_back(Unread{fs::path(folder), error});
    }

    void descend(std::string& path, const Folder& folder, const FileId& id, const std::vector<Entry>& entries,
                 std::vector<Found>& found) {
        route_.push_back(id);
        // A child's path: the folder's, one trailing slash dropped, then "/" and the name.
        const std::size_t base = !path.empty() && path.back() == '/' ? path.size() - 1 : path.size();
        for (const Entry& entry : entries) {
            path.resize(base);
            path.push_back('/');
            path.append(entry.name);
            visit(path, folder, entry, found);
        }
        path.resize(base);
        route_.pop_back();
    }

    void visit(std::string& path, const Folder& folder, const Entry& entry, std::vector<Found>& found) {
        if (entry.type == DT_REG) return add_file(path, folder, entry.name, false, found);
        if (entry.type == DT_DIR) return enter_folder(path, folder, entry.name, false, found);
        if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return;  // FIFOs, sockets, devices
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return;  // vanished
        if (S_ISREG(st.st_mode)) return add_file(path, folder, entry.name, false, found);
        if (S_ISDIR(st.st_mode)) return enter_folder(path, folder, entry.name, false, found);
        if (!S_ISLNK(st.st_mode)) return;
        // A link in the tree, followed: to a file, a folder, or nowhere (broken, skipped).
        met_link_ = true;
        if (::stat(path.c_str(), &st) != 0) return;
        if (S_ISREG(st.st_mode)) return add_file(path, folder, entry.name, true, found);
        if (S_ISDIR(st.st_mode)) return enter_folder(path, folder, entry.name, true, found);
    }

    void add_file(const std::string& path, const Folder& folder, std::string_view name, bool is_link,
                  std::vector<Found>& found) {
        if (!has_mxf_extension(name)) return;
        if (is_link) {
            auto real = real_path(path.c_str());
            if (!real) return;
            found.push_back(Found{fs::path(*real), std::move(*real)});
            return;
        }
        std::string real = join(folder.real, name);
        if (folder.via_link) {
            found.push_back(Found{fs::path(real), std::move(real)});
            return;
        }
        found.push_back(Found{fs::path(path), std::move(real)});
    }

    void enter_folder(std::string& path, const Folder& folder, const std::string& name, bool is_link,
                      std::vector<Found>& found) {
        // Opened before it is judged, so that what is judged is what gets listed; a folder that
        // cannot be opened is skipped with everything in it.
        UniqueFd dir{::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (is_link ? 0 : O_NOFOLLOW))};
        if (!dir) return note_unread(path, errno);
        struct stat st {};
        if (::fstat(dir.get(), &st) != 0) return;
        const FileId id{st.st_dev, st.st_ino};
        if (std::find(route_.begin(), route_.end(), id) != route_.end()) return;  // a loop
        Folder inner;
        if (is_link) {
            auto real = real_path(path.c_str());
            if (!real) return;
            inner = Folder{std::move(*real), true};
        } else {
            inner = Folder{join(folder.real, name), folder.via_link};
        }
        // A directory seen before is walked again only on a route without links, so a file
        // reachable directly is listed under that route; further routes through links add
        // nothing but time.
        if (inner.via_link) {
            met_link_ = true;
            if (!walked_.insert(id).second) return;
        } else {
            walked_.insert(id);
        }
        int error = 0;
        const std::vector<Entry> entries = list_directory(dir.get(), error);
        // Closed before the entries are visited.
        dir.reset();
        if (error != 0) return note_unread(path, error);
        descend(path, inner, id, entries, found);
    }

    std::string start_;
    std::vector<FileId> route_;  // the folders from the start to the current one
    std::set<FileId> walked_;
    bool met_link_ = false;
    std::vector<Unread> unread_;
};

// Each real file once, sorted: the entry listed under a route without links wins over one
// reached through a link (which is listed under its real path).
std::vector<Found> collect_found(const fs::path& folder, std::vector<UnreadFolder>* unread) {
    Walk walk(folder);
    std::vector<Found> found = walk.run();
    if (unread)
        for (auto& u : walk.unread()) unread->push_back(UnreadFolder{std::move(u.folder), u.error});
    std::vector<Found> unique;
    if (!walk.met_link()) {
        // Every route was direct, so every entry is a different real file.
        unique = std::move(found);
    } else {
        std::unordered_map<std::string, std::size_t> first;
        for (auto& f : found) {
            auto [at, inserted] = first.emplace(f.real, unique.size());
            if (inserted)
                unique.push_back(std::move(f));
            else if (f.path.native() != f.real)
                unique[at->second].path = std::move(f.path);
        }
    }
    const auto less = [](const Found& a, const Found& b) { return path_less(a.path, b.path); };
    if (!std::is_sorted(unique.begin(), unique.end(), less)) std::stable_sort(unique.begin(), unique.end(), less);
    return unique;
}

}  // namespace

std::vector<fs::path> collect_mxf_files(const fs::path& folder, std::vector<UnreadFolder>* unread) {
    std::vector<Found> found = collect_found(folder, unread);
    std::vector<fs::path> paths;
    paths.reserve(found.size());
    for (auto& f : found) paths.push_back(std::move(f.path));
    return paths;
}

std::vector<fs::path> collect_job_files(const std::vector<fs::path>& folders, std::vector<UnreadFolder>* unread) {
    if (folders.size() == 1) return collect_mxf_files(folders.front(), unread);
    std::vector<fs::path> paths;
    std::unordered_map<std::string, std::size_t> first;
    for (const auto& folder : folders) {
        for (auto& f : collect_found(folder, unread)) {
            auto [at, inserted] = first.emplace(f.real, paths.size());
            if (inserted) {
                paths.push_back(std::move(f.path));
            } else if (f.path.native() != f.real && paths[at->second].native() == f.real) {
                paths[at->second] = std::move(f.path);  // a later folder reaches it directly
            }
        }
    }
    return paths;
}

}  // namespace vesk
