#include "core/analysis/header_reads.h"

#include <sys/stat.h>

#include <optional>

#include "core/analysis/ordered_parallel.h"
#include "core/mxf/listed_file.h"
#include "core/mxf/parser.h"

namespace vesk {

namespace {

// Per reader; more only hold descriptors open longer without keeping the disk any busier.
constexpr std::size_t kFilesOpenedTogether = 4;

ListedFile open_ahead(const std::filesystem::path& path, ListedPaths listed) {
    if (listed == ListedPaths::Unchecked) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return ListedFile();
    }
    return ListedFile::open(path);
}

}  // namespace

void read_headers_in_order(const std::vector<std::filesystem::path>& paths, std::size_t readers, ListedPaths listed,
                           const HeaderDelivery& deliver) {
    // Each reader opens a few files at once and announces their first bytes before reading
    // the first of them, so that a cold disk has several requests to serve per reader.
    std::vector<std::optional<ListedFile>> opened(readers > 1 ? paths.size() : 0);
    const auto ahead = [&](std::size_t first, std::size_t end) {
        for (std::size_t k = first; k < end; ++k) opened[k] = open_ahead(paths[k], listed);
        for (std::size_t k = first; k < end; ++k) opened[k]->announce();
    };
    const auto read = [&](std::size_t k) {
        if (k < opened.size() && opened[k]) {
            ListedFile file = std::move(*opened[k]);
            opened[k].reset();
            // A path left unopened gets the general route's explanation.
            if (!file.is_open()) return extract_metadata_native(paths[k]);
            return extract_listed_file(paths[k], std::move(file));
        }
        return listed == ListedPaths::RegularFiles ? extract_listed_file(paths[k]) : extract_metadata_native(paths[k]);
    };
    for_each_in_order(paths.size(), readers, kFilesOpenedTogether, ahead, read,
                      [&](std::size_t k, Result<MxfFile>&& file) { deliver(k, std::move(file)); });
}

}  // namespace vesk
