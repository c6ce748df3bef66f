#pragma once
// A job's last successful analysis, with a version that changes whenever the analysis is
// replaced, cleared or reached for writing. What is computed from it (the plan view) is then
// known to be current by comparing a number, not tens of thousands of file records.
//
//   job.analysis = std::move(result);        // a new version
//   const Analysis& a = *job.analysis;       // reading keeps the version
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/analysis/analysis.h"

namespace vesk {

class JobAnalysis {
public:
    JobAnalysis() = default;
    JobAnalysis(std::nullopt_t) {}
    JobAnalysis(Analysis analysis) : value_(std::move(analysis)), version_(next_version()) {}

    JobAnalysis& operator=(Analysis analysis) {
        value_ = std::move(analysis);
        version_ = next_version();
        return *this;
    }
    JobAnalysis& operator=(std::nullopt_t) {
        reset();
        return *this;
    }
    void reset() {
        value_.reset();
        version_ = next_version();
    }

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }

    const Analysis& operator*() const { return *value_; }
    const Analysis* operator->() const { return &*value_; }
    // Write access counts as a change: whoever holds it may change the files.
    Analysis& operator*() {
        version_ = next_version();
        return *value_;
    }
    Analysis* operator->() {
        version_ = next_version();
        return &*value_;
    }

    // Differs between any two analyses a job has held, in this process.
    std::uint64_t version() const { return version_; }

    bool operator==(const JobAnalysis& other) const { return value_ == other.value_; }

private:
    static std::uint64_t next_version() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }

    std::optional<Analysis> value_;
    std::uint64_t version_ = 0;
};

}  // namespace vesk
