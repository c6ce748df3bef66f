#pragma once
// Interaction state that belongs to the views rather than to the application: which parts of
// the Processed column are folded away. It lives beside the state cell, for the life of the
// page, and every change re-renders like a state write does.
#include <cstdint>
#include <functional>
#include <set>
#include <utility>

#include "gui/state/job.h"

namespace vesk {

struct ProcessedLocal {
    bool history_collapsed = true;   // the History section starts folded
    std::set<JobId> collapsed_jobs;  // cards folded by the user

    bool operator==(const ProcessedLocal&) const = default;
};

// Where the Analysis column's rename list is scrolled to, as the page reports it: the top of
// the view in pixels from the top of the list, and the view's height. The list renders only the
// cards near it. Until the page reports, the first screenful or so is shown.
struct AnalysisViewport {
    std::uint32_t top = 0;
    std::uint32_t height = 1600;

    bool operator==(const AnalysisViewport&) const = default;
};

class ViewLocal {
public:
    const ProcessedLocal& processed() const { return processed_; }
    const AnalysisViewport& analysis_viewport() const { return analysis_viewport_; }

    template <typename F>
    void write_processed(F&& change) {
        std::forward<F>(change)(processed_);
        if (on_change_) on_change_();
    }

    // Re-renders only when the viewport moved: the page reports every scroll step.
    void set_analysis_viewport(AnalysisViewport viewport) {
        if (viewport == analysis_viewport_) return;
        analysis_viewport_ = viewport;
        if (on_change_) on_change_();
    }

    void on_change(std::function<void()> fn) { on_change_ = std::move(fn); }

private:
    ProcessedLocal processed_;
    AnalysisViewport analysis_viewport_;
    std::function<void()> on_change_;
};

}  // namespace vesk
