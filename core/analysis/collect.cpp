#include <fts.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "core/analysis/analysis.h"

namespace vesk {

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
bool path_less(const std::filesystem::path& a, const std::filesystem::path& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](const std::filesystem::path& x, const std::filesystem::path& y) {
                                            return x.native().compare(y.native()) < 0;
                                        });
}

}  // namespace

std::vector<std::filesystem::path> collect_mxf_files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::string start = folder.native();
    char* roots[] = {start.data(), nullptr};
    // Logical walk: links are followed (a link to a file is that file under the link's own
    // path) and a link back to an ancestor comes out as FTS_DC instead of looping.
    FTS* walk = fts_open(roots, FTS_LOGICAL | FTS_NOCHDIR, nullptr);
    if (!walk) return found;
    while (FTSENT* entry = fts_read(walk)) {
        switch (entry->fts_info) {
            case FTS_DC:      // a loop
            case FTS_DNR:     // unreadable directory: its contents are skipped with it
            case FTS_ERR:
            case FTS_NS:      // vanished entry or a start that does not exist
            case FTS_SLNONE:  // broken link
                continue;
            case FTS_F:
                if (S_ISREG(entry->fts_statp->st_mode) &&
                    has_mxf_extension(std::string_view(entry->fts_name, entry->fts_namelen)))
                    found.emplace_back(std::string(entry->fts_path, entry->fts_pathlen));
                continue;
            default:
                continue;
        }
    }
    fts_close(walk);
    std::stable_sort(found.begin(), found.end(), path_less);
    return found;
}

}  // namespace vesk
