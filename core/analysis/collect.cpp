#include <fts.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/analysis/analysis.h"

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

// The walk is physical, and a link met in the tree is followed on purpose (FTS_FOLLOW) so the
// walk knows which routes go through links: a file reached only that way is listed under its
// real path, so the plan shows where the file it renames really is. A file reached directly is
// listed under the walk's path. A link back to an ancestor comes out as FTS_DC and is skipped.
class Walk {
public:
    explicit Walk(const fs::path& start) : start_(start.native()) {}

    std::vector<Found> run() {
        std::vector<Found> found;
        char* roots[] = {start_.data(), nullptr};
        FTS* walk = ::fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW | FTS_NOCHDIR, nullptr);
        if (!walk) return found;
        while (FTSENT* entry = ::fts_read(walk)) visit(walk, entry, found);
        ::fts_close(walk);
        return found;
    }

private:
    const Folder* parent_of(const FTSENT* entry) const {
        return entry->fts_level > FTS_ROOTLEVEL ? static_cast<const Folder*>(entry->fts_parent->fts_pointer) : nullptr;
    }

    // The entry's real path and whether a link led to it; nullopt when it cannot be resolved.
    std::optional<Folder> locate(const FTSENT* entry) const {
        const Folder* parent = parent_of(entry);
        const bool is_link = entry->fts_number != 0;
        if (!parent) {
            // The starting path: followed and, when it is itself a link to a file, listed by
            // the file's real path.
            auto real = real_path(entry->fts_path);
            if (!real) return std::nullopt;
            struct stat named {};
            const bool file_link = ::lstat(entry->fts_path, &named) == 0 && S_ISLNK(named.st_mode) &&
                                   entry->fts_info == FTS_F;
            return Folder{std::move(*real), file_link};
        }
        if (!is_link) return Folder{join(parent->real, std::string_view(entry->fts_name, entry->fts_namelen)), parent->via_link};
        auto real = real_path(entry->fts_path);
        if (!real) return std::nullopt;
        return Folder{std::move(*real), true};
    }

    void visit(FTS* walk, FTSENT* entry, std::vector<Found>& found) {
        switch (entry->fts_info) {
            case FTS_SL:
                // A link in the tree: marked, then returned again followed.
                entry->fts_number = 1;
                ::fts_set(walk, entry, FTS_FOLLOW);
                return;
            case FTS_D: {
                auto folder = locate(entry);
                // A directory seen before is walked again only on a route without links, so a
                // file reachable directly is listed under that route; further routes through
                // links add nothing but time.
                if (!folder || (folder->via_link && !walked_.emplace(entry->fts_statp->st_dev, entry->fts_statp->st_ino).second)) {
                    ::fts_set(walk, entry, FTS_SKIP);
                    return;
                }
                if (!folder->via_link) walked_.emplace(entry->fts_statp->st_dev, entry->fts_statp->st_ino);
                folders_.push_back(std::move(*folder));
                entry->fts_pointer = &folders_.back();
                return;
            }
            case FTS_F: {
                if (!S_ISREG(entry->fts_statp->st_mode) ||
                    !has_mxf_extension(std::string_view(entry->fts_name, entry->fts_namelen)))
                    return;
                auto located = locate(entry);
                if (!located) return;
                fs::path listed = located->via_link ? fs::path(located->real)
                                                    : fs::path(std::string(entry->fts_path, entry->fts_pathlen));
                found.push_back(Found{std::move(listed), std::move(located->real)});
                return;
            }
            default:
                // FTS_DC (a loop), FTS_DNR (unreadable: its contents are skipped with it),
                // FTS_ERR, FTS_NS (vanished, or a start that does not exist), FTS_SLNONE (a
                // broken link), FTS_DP (leaving a directory) and the other kinds of file.
                return;
        }
    }

    std::string start_;
    std::deque<Folder> folders_;  // stable addresses for fts_pointer
    std::set<std::pair<dev_t, ino_t>> walked_;
};

// Each real file once, sorted: the entry listed under a route without links wins over one
// reached through a link (which is listed under its real path).
std::vector<Found> collect_found(const fs::path& folder) {
    std::vector<Found> unique;
    std::unordered_map<std::string, std::size_t> first;
    for (auto& f : Walk(folder).run()) {
        auto [at, inserted] = first.emplace(f.real, unique.size());
        if (inserted)
            unique.push_back(std::move(f));
        else if (f.path.native() != f.real)
            unique[at->second].path = std::move(f.path);
    }
    std::stable_sort(unique.begin(), unique.end(), [](const Found& a, const Found& b) { return path_less(a.path, b.path); });
    return unique;
}

}  // namespace

std::vector<fs::path> collect_mxf_files(const fs::path& folder) {
    std::vector<fs::path> paths;
    for (auto& f : collect_found(folder)) paths.push_back(std::move(f.path));
    return paths;
}

std::vector<fs::path> collect_job_files(const std::vector<fs::path>& folders) {
    std::vector<fs::path> paths;
    std::unordered_map<std::string, std::size_t> first;
    for (const auto& folder : folders) {
        for (auto& f : collect_found(folder)) {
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
