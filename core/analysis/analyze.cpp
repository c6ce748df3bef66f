#include <algorithm>
#include <optional>
#include <thread>

#include "core/analysis/analysis.h"
#include "core/analysis/header_reads.h"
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
    // Headers are read ahead on the readers; the outcome of file k (and its progress call) is
    // taken here, on the caller's thread, in list order, exactly as one reader would give it.
    read_headers_in_order(paths, readers, ListedPaths::RegularFiles, [&](std::size_t k, Result<MxfFile>&& file) {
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
