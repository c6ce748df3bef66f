#pragma once
// The background analysis of one job.
#include <filesystem>
#include <vector>

#include "gui/app/event_channel.h"
#include "gui/state/job.h"
#include "gui/app/worker.h"

namespace vesk {

// Spawns the thread that runs run_analysis. When no thread can be started the job fails with
// the system's text (sent as the error form of AnalysisDone, so the reducer applies it like any
// other result).
void start_analysis(EventSender sender, JobId job, std::vector<std::filesystem::path> folders,
                    const ThreadStarter& start_thread = detached_thread_starter());

// Analyses the folders on the calling thread, sending AnalysisProgress after every file and
// AnalysisDone at the end (also a thread that has just undone runs analyses this way).
void run_analysis(const EventSender& sender, JobId job, const std::vector<std::filesystem::path>& folders);

}  // namespace vesk
