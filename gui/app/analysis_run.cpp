#include "gui/app/analysis_run.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "core/analysis/analysis.h"
#include "core/error.h"
#include "core/rollback/path_text.h"
#include "core/utf8.h"
#include "core/writable_folder.h"
#include "gui/state/grouped_analysis.h"

namespace vesk {

namespace {

// Why a dropped path cannot be analysed as a folder, in the system's words with the path; absent
// for a folder that can be listed. (The walk itself skips what it cannot read, which would leave
// a missing card looking like an empty one.)
std::optional<std::string> folder_problem(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return fmt::format("{}: {}", path_text(folder), os_error_text(errno));
    if (!S_ISDIR(info.st_mode)) return fmt::format("{}: Not a folder", path_text(folder));
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return fmt::format("{}: {}", path_text(folder), os_error_text(errno));
    ::closedir(listing);
    return std::nullopt;
}

// Renaming in place writes the journal beside the media, so a folder that takes no new file
// (a write-protected card, a read-only share) is found now rather than once Process has begun.
std::optional<std::string> unwritable_folder(const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) {
        auto writable = check_writable_folder(folder);
        if (!writable)
            return fmt::format("{} cannot be written: {}", utf8_lossy(folder.native()),
                               std::strerror(writable.error().os_error()));
    }
    return std::nullopt;
}

}  // namespace

void run_analysis(const EventSender& sender, JobId job, const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) {
        if (auto problem = folder_problem(folder)) {
            sender.send(AppEvent::AnalysisDone{job, std::unexpected(std::move(*problem))});
            return;
        }
    }
    try {
        Analysis result = analyze(folders, [&](std::uint64_t done, std::uint64_t total) {
            sender.send(AppEvent::AnalysisProgress{job, done, total});
        });
        auto grouped = std::make_shared<const GroupedAnalysis>(group_analysis(result));
        sender.send(AppEvent::AnalysisDone{job, std::move(result), std::move(grouped), unwritable_folder(folders)});
    } catch (const std::exception& e) {
        // The driver does not fail as a whole; an exception here (out of memory, a file system
        // surprise) must still end the job instead of ending the program.
        sender.send(AppEvent::AnalysisDone{job, std::unexpected(std::string(e.what()))});
    }
}

void start_analysis(EventSender sender, JobId job, std::vector<std::filesystem::path> folders,
                    const ThreadStarter& start_thread) {
    start_worker(
        start_thread, [sender, job, folders = std::move(folders)] { run_analysis(sender, job, folders); },
        [&](std::string error) { sender.send(AppEvent::AnalysisDone{job, std::unexpected(std::move(error))}); });
}

}  // namespace vesk
