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
        else
            analysis.failures.emplace_back(std::move(path), file.error().display());
        if (progress) progress(k + 1, total);
    }
    return analysis;
}

}  // namespace vesk
