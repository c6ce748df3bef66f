#pragma once
// The analysis driver: finds a job's MXF files and reads every header.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/file_record.h"
#include "core/mxf/mxf_file.h"

namespace vesk {

struct Analysis {
    std::vector<MxfFile> files;
    // (path, error display text), collection order.
    std::vector<std::pair<std::filesystem::path, std::string>> failures;

    bool operator==(const Analysis&) const = default;
};

// The same outcome with every file taken over into its shared record the moment it is
// delivered, for a caller that groups and plans the files at once: the files are never held
// twice, once in a list and again in records.
struct RecordAnalysis {
    std::vector<FileRecord> files;
    std::vector<std::pair<std::filesystem::path, std::string>> failures;
};

using AnalysisProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// A folder below (or at) a job's folder that could not be listed, and the errno value saying why.
struct UnreadFolder {
    std::filesystem::path folder;
    int error = 0;
};

// Every regular file below folder (links followed, loops skipped) whose extension is "mxf" in
// any case, sorted component by component as bytes. Each file is listed once however many
// routes lead to it: under its path in the walk when a route without links reaches it, else
// under its real path, so a link never hides where a renamed file really is. Hard links are
// different names and stay different entries. A folder that cannot be read (no permission, an
// I/O error) is left out with its contents and, with `unread`, noted there; a folder that
// vanishes during the walk and a broken link are not.
std::vector<std::filesystem::path> collect_mxf_files(const std::filesystem::path& folder,
                                                     std::vector<UnreadFolder>* unread = nullptr);

// The files of every folder in the order given, each real file once (the first folder that
// reaches it places it; a later folder that reaches it without links gives its path).
std::vector<std::filesystem::path> collect_job_files(const std::vector<std::filesystem::path>& folders,
                                                     std::vector<UnreadFolder>* unread = nullptr);

// Collects every folder in order and extracts each file's metadata; never fails as a whole. A
// folder that could not be read is a failure of its own, listed before the files' ("IO error:
// folder cannot be read: Permission denied (os error 13)" beside the folder's path), since the
// clips inside it are missing from the job.
// The headers are read by `default_analysis_readers()` threads at once, so that a cold disk
// has several reads in flight; the lists, their order and the progress calls (made on the
// calling thread, after each file in list order) are those of one reader reading in order.
Analysis analyze(const std::vector<std::filesystem::path>& folders, const AnalysisProgress& progress);

// The same with a chosen number of reader threads; 1 reads every file on the calling thread.
Analysis analyze(const std::vector<std::filesystem::path>& folders, const AnalysisProgress& progress,
                 std::size_t readers);

// analyze(), with the files delivered as records.
RecordAnalysis analyze_records(const std::vector<std::filesystem::path>& folders, const AnalysisProgress& progress);

// More readers than this only add seek contention and memory for results waiting their turn.
inline constexpr std::size_t kMaxAnalysisReaders = 8;

// The number of cores, at least 1 and at most kMaxAnalysisReaders.
std::size_t default_analysis_readers();

}  // namespace vesk
