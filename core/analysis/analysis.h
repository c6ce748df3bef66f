#pragma once
// The analysis driver: finds a job's MXF files and reads every header.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/mxf/mxf_file.h"

namespace vesk {

struct Analysis {
    std::vector<MxfFile> files;
    // (path, error display text), collection order.
    std::vector<std::pair<std::filesystem::path, std::string>> failures;

    bool operator==(const Analysis&) const = default;
};

using AnalysisProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Every regular file below folder (links followed, loops skipped) whose extension is "mxf" in
// any case, sorted component by component as bytes. Each file is listed once however many
// routes lead to it: under its path in the walk when a route without links reaches it, else
// under its real path, so a link never hides where a renamed file really is. Hard links are
// different names and stay different entries.
std::vector<std::filesystem::path> collect_mxf_files(const std::filesystem::path& folder);

// The files of every folder in the order given, each real file once (the first folder that
// reaches it places it; a later folder that reaches it without links gives its path).
std::vector<std::filesystem::path> collect_job_files(const std::vector<std::filesystem::path>& folders);

// Collects every folder in order and extracts each file's metadata; never fails as a whole.
Analysis analyze(const std::vector<std::filesystem::path>& folders, const AnalysisProgress& progress);

}  // namespace vesk
