#include <algorithm>
#include <optional>
#include <thread>

#include "core/analysis/analysis.h"
#include "core/analysis/ordered_parallel.h"
#include "core/error.h"
#include "core/mxf/parser.h"
#include "core/mxf/shared_dictionary.h"

namespace vesk {

std::size_t default_analysis_readers() {
    const std::size_t cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores, 1, kMaxAnalysisReaders);
}

Analysis analyze(const std::vector<std::filesystem::path>& folders, const AnalysisProgress& progress) {
    return analyze(folders, progress, default_analysis_readers());
}

namespace {

// Per reader; more only hold descriptors open longer without keeping the disk any busier.
constexpr std::size_t kFilesOpenedTogether = 4;

template <typename Outcome>
Outcome analyze_as(const std::vector<std::filesystem::path>& folders, const AnalysisProgress& progress,
                   std::size_t readers) {
    // The register dictionary every reader needs is built while the folders are walked, not by
    // the first reader while the others wait for it.
    std::jthread dictionary([] { (void)shared_dictionary(); });
    std::vector<UnreadFolder> unread;
    std::vector<std::filesystem::path> paths = collect_job_files(folders, &unread);
    Outcome analysis;
    for (auto& [folder, error] : unread) {
        std::string text = Error(ErrorKind::Io, "folder cannot be read: ", error, folder).display_beside(folder);
        analysis.failures.emplace_back(std::move(folder), std::move(text));
    }
    analysis.files.reserve(paths.size());
    const std::uint64_t total = paths.size();
    // Each reader opens a few files at once and announces their first bytes before reading
    // the first of them, so that a cold disk has several requests to serve per reader.
    std::vector<std::optional<ListedFile>> opened(readers > 1 ? paths.size() : 0);
    const auto open_ahead = [&](std::size_t first, std::size_t end) {
        for (std::size_t k = first; k < end; ++k) opened[k] = ListedFile::open(paths[k]);
        for (std::size_t k = first; k < end; ++k) opened[k]->announce();
    };
    const auto read = [&](std::size_t k) {
        if (k < opened.size() && opened[k]) {
            ListedFile file = std::move(*opened[k]);
            opened[k].reset();
            return extract_listed_file(paths[k], std::move(file));
        }
        return extract_listed_file(paths[k]);
    };
    // Headers are read ahead on the readers; the outcome of file k (and its progress call) is
    // taken here, on the caller's thread, in list order, exactly as one reader would give it.
    for_each_in_order(
        paths.size(), readers, kFilesOpenedTogether, open_ahead, read,
        [&](std::size_t k, Result<MxfFile>&& file) {
            if (file) {
                analysis.files.emplace_back(std::move(*file));
                // The file holds its own copy of the path; the walk's list need not keep one too.
                std::filesystem::path().swap(paths[k]);
            } else {
                // Recorded beside its path, which the text therefore need not repeat.
                std::string text = file.error().display_beside(paths[k]);
                analysis.failures.emplace_back(std::move(paths[k]), std::move(text));
            }
            if (progress) progress(k + 1, total);
        });
    return analysis;
}

}  // namespace

Analysis analyze(const std::vector<std::filesystem::path>& folders, const AnalysisProgress& progress,
                 std::size_t readers) {
    return analyze_as<Analysis>(folders, progress, readers);
}

RecordAnalysis analyze_records(const std::vector<std::filesystem::path>& folders, const AnalysisProgress& progress) {
    return analyze_as<RecordAnalysis>(folders, progress, default_analysis_readers());
}

}  // namespace vesk
