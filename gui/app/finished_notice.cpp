/*
 * Turns the end of a processing run or a rollback into a title and body text. finished_notice
 * picks the helper by the event's variant, and the helper takes the job's title from the state.
 */
#include "gui/app/finished_notice.h"

#include <fmt/format.h>

namespace vesk {

namespace {

std::optional<FinishedNotice> processing_notice(const AppState& state, const AppEvent::ProcessingDone& done) {
    const Job* job = state.find_job(done.job);
    if (!job) return std::nullopt;
    if (!done.result) return FinishedNotice{"Processing failed", fmt::format("{}: {}", job->title(), done.result.error())};
    const ExecutionReport& report = *done.result;
    std::string body = fmt::format("{}: {} succeeded, {} failed", job->title(), report.succeeded.size(), report.failed.size());
    if (!report.verification.empty()) body += fmt::format(", {} verification discrepancies", report.verification.size());
    // Only failed entries change the title: 5 succeeded, 0 failed and 2 discrepancies still gives
    // "Processing finished", with the discrepancies counted in the body.
    return FinishedNotice{report.failed.empty() ? "Processing finished" : "Processing finished with failures",
                          std::move(body)};
}

std::optional<FinishedNotice> rollback_notice(const AppState& state, const AppEvent::RollbackDone& done) {
    const Job* job = state.find_job(done.job);
    if (!job) return std::nullopt;
    // The job's own message wins over the event's. Its wording counts too: one beginning "Rollback
    // failed" gives the failed title even when done.failed is false.
    std::string message = job->message.value_or(done.message);
    return FinishedNotice{done.failed || message.starts_with("Rollback failed") ? "Rollback failed" : "Rollback finished",
                          fmt::format("{}: {}", job->title(), message)};
}

}  // namespace

std::optional<FinishedNotice> finished_notice(const AppState& state, const AppEvent& event) {
    if (const auto* done = std::get_if<AppEvent::ProcessingDone>(&event.value)) return processing_notice(state, *done);
    if (const auto* done = std::get_if<AppEvent::RollbackDone>(&event.value)) return rollback_notice(state, *done);
    return std::nullopt;
}

}  // namespace vesk
