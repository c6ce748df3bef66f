#include "core/analysis/analysis.h"
#include "core/mxf/parser.h"

namespace vesk {

Analysis analyze(const std::vector<std::filesystem::path>& folders, const AnalysisProgress& progress) {
    std::vector<std::filesystem::path> paths = collect_job_files(folders);
    Analysis analysis;
    analysis.files.reserve(paths.size());
    const std::uint64_t total = paths.size();
    for (std::uint64_t k = 0; k < total; ++k) {
        auto& path = paths[k];
        if (auto file = extract_metadata_native(path))
            analysis.files.push_back(std::move(*file));
        else {
            // Recorded beside its path, which the text therefore need not repeat.
            std::string text = file.error().display_beside(path);
            analysis.failures.emplace_back(std::move(path), std::move(text));
        }
        if (progress) progress(k + 1, total);
    }
    return analysis;
}

}  // namespace vesk
