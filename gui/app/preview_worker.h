#pragma once
// The thread that computes previews: the naming engine over every file of a job, and the
// conflict check, which looks at the disk. The window's thread only asks and later applies the
// answer (AppEvent::PreviewReady). A newer request for the column replaces one still waiting,
// since only the newest inputs are shown; Process checks are never dropped. Until a host starts
// the worker, a request is computed at once on the caller's thread, which is what tests and
// headless callers want.
//
//   plan_previews().ask(std::move(request), sender);   // returns at once once the worker runs
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "core/analysis/analysis.h"
#include "gui/app/event_channel.h"
#include "gui/state/grouped_analysis.h"
#include "gui/state/job_preview.h"
#include "gui/app/plan_memo.h"

namespace vesk {

struct PreviewRequest {
    std::uint64_t job = 0;
    PreviewKey key;
    std::shared_ptr<const Analysis> analysis;
    std::shared_ptr<const GroupedAnalysis> grouped;
    // Process was pressed: the disk is looked at afresh, and a clean check carries its plan.
    bool for_process = false;
};

class PreviewWorker {
public:
    PreviewWorker() = default;
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;
    ~PreviewWorker() { stop(); }

    void ask(PreviewRequest request, EventSender sender);

    // How many previews were computed (for tests and benchmarks).
    unsigned long computations() const { return computations_.load(); }

    void start_worker();
    // Drops the requests still waiting and ends the worker; later requests run at once again.
    void stop();

private:
    struct Entry {
        PreviewRequest request;
        EventSender sender;
    };
    void run();
    void compute(Entry& entry);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Entry> pending_;
    bool stopping_ = false;
    std::thread worker_;
    // Used by whichever thread computes: the worker, or the caller while there is none.
    std::mutex compute_mutex_;
    PlanMemo memo_;
    std::atomic<unsigned long> computations_{0};
};

// The previews of this process (user-interface thread and hosts).
PreviewWorker& plan_previews();

}  // namespace vesk
