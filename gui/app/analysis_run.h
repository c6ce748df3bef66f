#pragma once
// The background analysis of one job.
#include <filesystem>
#include <functional>
#include <vector>

#include "gui/app/event_channel.h"
#include "gui/app/job.h"

namespace vesk {

// Runs work on a new thread of its own; throws std::system_error when no thread can be started.
using ThreadStarter = std::function<void(std::function<void()> work)>;
ThreadStarter detached_thread_starter();

// Spawns the thread that analyses folders, sending AnalysisProgress after every file and
// AnalysisDone at the end. When no thread can be started the job fails with the system's text
// (sent as the error form of AnalysisDone, so the reducer applies it like any other result).
void start_analysis(EventSender sender, JobId job, std::vector<std::filesystem::path> folders,
                    const ThreadStarter& start_thread = detached_thread_starter());

}  // namespace vesk
