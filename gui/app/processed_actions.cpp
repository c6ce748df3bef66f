#include "gui/app/processed_actions.h"

#include "gui/app/history.h"
#include "gui/app/rollback_run.h"

namespace vesk {

namespace {

void start_job_rollback(AppContext& ctx, JobId id) {
    // The file undone is the one the job's own report recorded; the page only names the job.
    const Job* job = ctx.cell.read().find_job(id);
    if (!job || !job->report || !job->state.is<JobState::Done>()) return;
    start_rollback(ctx.sender, id, job->report->rollback_path, ctx.start_thread);
}

}  // namespace

void processed_effects(AppContext& ctx) {
    if (!ctx.view) return;
    load_history_when_needed(ctx.cell, ctx.sender, !ctx.view->processed().history_collapsed, ctx.start_thread);
}

void register_processed_actions(AppActions& table) {
    table.add("toggle_history", [](AppContext& ctx, const ui::Message&) {
        if (!ctx.view) return;
        ctx.view->write_processed([](ProcessedLocal& p) { p.history_collapsed = !p.history_collapsed; });
        processed_effects(ctx);
    });
    table.add("toggle_processed_job", [](AppContext& ctx, const ui::Message& m) {
        auto id = m.arg_u64(0);
        if (!ctx.view || !id) return;
        ctx.view->write_processed([&](ProcessedLocal& p) {
            if (!p.collapsed_jobs.erase(*id)) p.collapsed_jobs.insert(*id);
        });
    });
    table.add("start_rollback", [](AppContext& ctx, const ui::Message& m) {
        if (auto id = m.arg_u64(0)) start_job_rollback(ctx, *id);
    });
    table.add("rollback_dialog_select", [](AppContext& ctx, const ui::Message& m) {
        auto folder = m.arg_u64(0);
        if (!folder || m.args.size() < 2) return;
        if (m.args[1].is_null()) {
            rollback_dialog_select(ctx.cell, *folder, std::nullopt);
        } else if (auto point = m.arg_u64(1)) {
            rollback_dialog_select(ctx.cell, *folder, *point);
        }
    });
    table.add("rollback_dialog_continue", [](AppContext& ctx, const ui::Message&) {
        rollback_dialog_continue(ctx.cell, ctx.sender, ctx.start_thread);
    });
    table.add("rollback_dialog_rollback", [](AppContext& ctx, const ui::Message&) {
        rollback_dialog_rollback(ctx.cell, ctx.sender, ctx.start_thread);
    });
}

}  // namespace vesk
