#pragma once
// Interaction state that belongs to the views rather than to the application: which parts of
// the Processed column are folded away. It lives beside the state cell, for the life of the
// page, and every change re-renders like a state write does.
#include <functional>
#include <set>
#include <utility>

#include "gui/app/job.h"

namespace vesk {

struct ProcessedLocal {
    bool history_collapsed = true;   // the History section starts folded
    std::set<JobId> collapsed_jobs;  // cards folded by the user

    bool operator==(const ProcessedLocal&) const = default;
};

class ViewLocal {
public:
    const ProcessedLocal& processed() const { return processed_; }

    template <typename F>
    void write_processed(F&& change) {
        std::forward<F>(change)(processed_);
        if (on_change_) on_change_();
    }

    void on_change(std::function<void()> fn) { on_change_ = std::move(fn); }

private:
    ProcessedLocal processed_;
    std::function<void()> on_change_;
};

}  // namespace vesk
