#include "gui/app/analysis_run.h"

#include <exception>
#include <system_error>
#include <thread>

#include "core/analysis/analysis.h"
#include "core/error.h"

namespace vesk {

ThreadStarter detached_thread_starter() {
    return [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
}

namespace {

void run_analysis(const EventSender& sender, JobId job, const std::vector<std::filesystem::path>& folders) {
    try {
        Analysis result = analyze(folders, [&](std::uint64_t done, std::uint64_t total) {
            sender.send(JobEvent::AnalysisProgress{job, done, total});
        });
        sender.send(JobEvent::AnalysisDone{job, std::move(result)});
    } catch (const std::exception& e) {
        // The driver does not fail as a whole; an exception here (out of memory, a file system
        // surprise) must still end the job instead of ending the program.
        sender.send(JobEvent::AnalysisDone{job, std::unexpected(std::string(e.what()))});
    }
}

}  // namespace

void start_analysis(EventSender sender, JobId job, std::vector<std::filesystem::path> folders,
                    const ThreadStarter& start_thread) {
    try {
        start_thread([sender, job, folders = std::move(folders)] { run_analysis(sender, job, folders); });
    } catch (const std::system_error& e) {
        sender.send(JobEvent::AnalysisDone{job, std::unexpected(os_error_text(e.code().value()))});
    }
}

}  // namespace vesk
