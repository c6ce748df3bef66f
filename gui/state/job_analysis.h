#pragma once
// A job's last successful analysis, with a version that changes whenever the analysis is
// replaced, cleared or reached for writing, and its grouping. What is computed from it (the plan
// view) is then known to be current by comparing a number, not tens of thousands of file
// records, and the groups are made once per analysis, not by each view that needs them.
//
//   job.analysis = JobAnalysis(std::move(result), grouped);  // a new version, grouped already
//   const Analysis& a = *job.analysis;                        // reading keeps the version
//   const GroupedAnalysis& g = job.analysis.grouped();        // grouped on first use otherwise
//
// The analysis itself is shared with whoever computes from it off the window's thread (the
// preview worker): write access takes a copy of its own first while anyone else holds it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "core/analysis/analysis.h"
#include "gui/state/grouped_analysis.h"

namespace vesk {

class JobAnalysis {
public:
    JobAnalysis() = default;
    JobAnalysis(std::nullopt_t) {}
    JobAnalysis(Analysis analysis)
        : value_(std::make_shared<Analysis>(std::move(analysis))), version_(next_version()) {}
    // `grouped` must be group_analysis of `analysis` (the worker that read it groups it too).
    JobAnalysis(Analysis analysis, std::shared_ptr<const GroupedAnalysis> grouped)
        : value_(std::make_shared<Analysis>(std::move(analysis))), version_(next_version()), grouped_(std::move(grouped)) {}

    JobAnalysis& operator=(Analysis analysis) {
        value_ = std::make_shared<Analysis>(std::move(analysis));
        changed();
        return *this;
    }
    JobAnalysis& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    void reset() {
        value_.reset();
        changed();
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }

    const Analysis& operator*() const { return *value_; }
    const Analysis* operator->() const { return &*value_; }
    // Write access counts as a change: whoever holds it may change the files.
    Analysis& operator*() { return writable(); }
    Analysis* operator->() { return &writable(); }

    // The analysis as a worker keeps it (requires an analysis).
    std::shared_ptr<const Analysis> shared() const { return value_; }

    // Differs between any two analyses a job has held, in this process.
    std::uint64_t version() const { return version_; }

    // The analysis's groups and gaps (requires an analysis); shared, so a view may keep them
    // while the job moves on to another analysis.
    const GroupedAnalysis& grouped() const { return *shared_grouped(); }
    std::shared_ptr<const GroupedAnalysis> shared_grouped() const {
        if (!grouped_) grouped_ = std::make_shared<const GroupedAnalysis>(group_analysis(*value_));
        return grouped_;
    }

    bool operator==(const JobAnalysis& other) const {
        if (!value_ || !other.value_) return value_ == other.value_;
        return *value_ == *other.value_;
    }

private:
    static std::uint64_t next_version() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }
    void changed() {
        version_ = next_version();
        grouped_.reset();
    }
    Analysis& writable() {
        if (value_.use_count() > 1) value_ = std::make_shared<Analysis>(*value_);
        changed();
        return *value_;
    }

    std::shared_ptr<Analysis> value_;
    std::uint64_t version_ = 0;
    // Made on first use unless given; the window's thread is the only one that asks.
    mutable std::shared_ptr<const GroupedAnalysis> grouped_;
};

}  // namespace vesk
