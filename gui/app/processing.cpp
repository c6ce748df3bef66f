#include "gui/app/processing.h"

#include <sys/stat.h>

#include <chrono>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "core/error.h"
#include "core/naming/unicode_text.h"
#include "core/project_database/memory_store.h"
#include "core/rollback/execute_plan.h"
#include "core/rollback/history_file.h"
#include "core/rollback/journal_lock.h"
#include "core/utf8.h"
#include "gui/app/plan_view.h"
#include "gui/app/projects.h"

namespace vesk {

namespace {

// The rate of the copy under way, from when its first bytes were reported.
class CopyRate {
public:
    job_states::FileCopy measure(const FileProgress& progress) {
        auto now = std::chrono::steady_clock::now();
        if (progress.source != source_ || progress.bytes_copied < first_bytes_) {
            source_ = progress.source;
            started_ = now;
            first_bytes_ = progress.bytes_copied;
        }
        job_states::FileCopy copy{.name = utf8_lossy(progress.target.filename().native()),
                                  .bytes_copied = progress.bytes_copied,
                                  .bytes_total = progress.bytes_total};
        double seconds = std::chrono::duration<double>(now - started_).count();
        if (seconds >= 0.2 && progress.bytes_copied > first_bytes_)
            copy.bytes_per_second = static_cast<std::uint64_t>(static_cast<double>(progress.bytes_copied - first_bytes_) / seconds);
        return copy;
    }

private:
    std::filesystem::path source_;
    std::chrono::steady_clock::time_point started_{};
    std::uint64_t first_bytes_ = 0;
};

// Every file the plan moves is still a file under the name it was planned from. A plan is made
// before the run waits for the journal's lock; another run that held the lock meanwhile (another
// window, vesk-cli, another workstation) may have renamed or moved those files, and carrying the
// plan out would fail each of them and record the failures.
bool plan_still_holds(const std::vector<PlanItem>& plan) {
    for (const PlanItem& item : plan) {
        struct stat st {};
        if (::lstat(item.file->path.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    }
    return true;
}

void run_processing(const EventSender& sender, JobId job, const std::vector<PlanItem>& plan,
                    Operation operation, const std::filesystem::path& destination) {
    try {
        // The count is known before the first file is done: "0/3", not "0/0", while it runs.
        sender.send(AppEvent::ProcessingProgress{job, 0, plan.size()});
        // Locked before the plan is trusted: from here on no other run changes these files until
        // this one has recorded its outcomes.
        auto lock = rollback::JournalLock::acquire(rollback::journal_path(destination));
        if (!lock) {
            sender.send(AppEvent::ProcessingDone{job, std::unexpected(lock.error().display())});
            return;
        }
        if (!plan_still_holds(plan)) {
            AppEvent::ProcessingDone stale{job, std::unexpected(std::string(folder_changed_text))};
            stale.folder_changed = true;
            sender.send(std::move(stale));
            return;
        }
        CopyRate rate;
        auto result = execute_plan(
            plan, operation, destination,
            [&](const FileProgress& progress) {
                AppEvent::ProcessingProgress event{job, progress.done, progress.total};
                if (progress.copying) event.copying = rate.measure(progress);
                sender.send(std::move(event));
            },
            *lock);
        if (result) {
            sender.send(AppEvent::ProcessingDone{job, std::move(*result)});
        } else {
            sender.send(AppEvent::ProcessingDone{job, std::unexpected(result.error().display())});
        }
    } catch (const std::exception& e) {
        // Execution reports its failures as values; an exception here (out of memory) must
        // still end the job instead of the program.
        sender.send(AppEvent::ProcessingDone{job, std::unexpected(std::string(e.what()))});
    }
}

// The folder and the media signature of a finished run, remembered for the project on the
// database worker.
void remember_run(AppState& state, const Job& job, const ExecutionReport& report) {
    const std::string project = project_name(state);
    std::optional<std::filesystem::path> folder;
    if (!job.folders.empty() && report.rollback_path.has_parent_path()) {
        folder = report.rollback_path.parent_path();
        // The loaded history of the current project no longer holds every run.
        if (state.current_project && *state.current_project == project) state.project_history.reset();
    }
    std::optional<std::string> signature;
    if (job.analysis) signature = media_signature(job.analysis.grouped().groups);
    if (!folder && !signature) return;
    ask_database(state, [project, folder = std::move(folder), signature = std::move(signature)](const EventSender& sender) {
        std::string what = fmt::format("Could not remember the run for {}", project_label(project));
        auto store = MemoryStore::open();
        if (!store) {
            sender.send(AppEvent::DatabaseFailed{database_failure(what, store.error())});
            return;
        }
        Result<void> done;
        if (folder) done = store->record_folder(project, *folder);
        if (done && signature) done = store->set_media_signature(project, *signature);
        if (!done) sender.send(AppEvent::DatabaseFailed{database_failure(what, done.error())});
    });
}

}  // namespace

void start_processing(EventSender sender, JobId job, std::vector<PlanItem> plan, Operation operation,
                      std::filesystem::path destination, const ThreadStarter& start_thread) {
    start_worker(
        start_thread,
        [sender, job, plan = std::move(plan), operation, destination = std::move(destination)] {
            run_processing(sender, job, plan, operation, destination);
        },
        [&](std::string error) { sender.send(AppEvent::ProcessingDone{job, std::unexpected(std::move(error))}); });
}

void apply_processing_progress(AppState& state, const AppEvent::ProcessingProgress& event) {
    Job* job = state.find_job(event.job);
    if (!job) return;
    job->state = JobState::Processing{event.done, event.total, event.copying};
    job->notice.reset();
}

void apply_processing_done(AppState& state, AppEvent::ProcessingDone& event) {
    Job* job = state.find_job(event.job);
    if (!job) return;  // removed while processing: nothing is remembered for it
    if (event.folder_changed) {
        // Nothing was run: the folder is read again so that the preview shows the names on disk
        // now, and the user decides again.
        job->notice = std::move(event.result.error());
        job->state = JobState::Analyzing{0, 0};
        state.ask_job_run({JobRun::Kind::Analyse, job->id});
        return;
    }
    if (!event.result) {
        job->state = JobState::Failed{std::move(event.result.error())};
        return;
    }
    remember_run(state, *job, *event.result);
    // The files were processed as the report lists, but the journal still says Planned: say so
    // on the card (an undo still finds those files on disk).
    if (event.result->journal_error)
        job->message = "The rollback file could not record the outcomes: " + *event.result->journal_error;
    job->report = std::move(*event.result);
    job->state = JobState::Done{};
}

}  // namespace vesk
