/*
 * Connects the page's messages for the Processed column and the rollback dialog to the functions
 * that act on them. What is folded in the column lives in the view, while the history and the
 * rollback live in the state cell, so a handler may touch one or both. The rollback handlers only
 * check the message's arguments and hand over the cell, adding the sender and the thread starter
 * where work may begin.
 */
#include "gui/app/processed_actions.h"

#include "gui/app/history.h"
#include "gui/app/rollback_confirmation.h"
#include "gui/app/rollback_run.h"

namespace vesk {

void processed_effects(AppContext& ctx) {
    if (!ctx.view) return;
    load_history_when_needed(ctx.cell, ctx.sender, !ctx.view->processed().history_collapsed, ctx.start_thread);
}

void register_processed_actions(AppActions& table) {
    table.add("toggle_history", [](AppContext& ctx, const ui::Message&) {
        if (!ctx.view) return;
        ctx.view->write_processed([](ProcessedLocal& p) { p.history_collapsed = !p.history_collapsed; });
        // A history that could not be read is read again when the section is opened again.
        const auto& history = ctx.cell.read().project_history;
        // Only a history that holds an error is dropped, so one that was read well is not read
        // twice. This has to come before processed_effects, which loads only what is not there.
        if (history && history->error) ctx.cell.write([](AppState& s) { s.project_history.reset(); });
        processed_effects(ctx);
    });
    table.add("toggle_processed_job", [](AppContext& ctx, const ui::Message& m) {
        auto id = m.arg_u64(0);
        if (!ctx.view || !id) return;
        ctx.view->write_processed([&](ProcessedLocal& p) {
            // erase returns how many ids it removed: with job 7 in the set it returns 1 and the
            // job unfolds, without it 0, and 7 is inserted.
            if (!p.collapsed_jobs.erase(*id)) p.collapsed_jobs.insert(*id);
        });
    });
    // The file undone is the one the job's own report recorded; the page only names the job.
    // Nothing is undone before the confirmation's Roll Back.
    table.add("start_rollback", [](AppContext& ctx, const ui::Message& m) {
        if (auto id = m.arg_u64(0)) request_job_rollback(ctx.cell, *id, ctx.sender, ctx.start_thread);
    });
    table.add("rollback_confirm", [](AppContext& ctx, const ui::Message&) {
        confirm_rollback(ctx.cell, ctx.sender, ctx.start_thread);
    });
    table.add("rollback_confirm_cancel", [](AppContext& ctx, const ui::Message&) {
        cancel_rollback_confirmation(ctx.cell);
    });
    table.add("rollback_dialog_select", [](AppContext& ctx, const ui::Message& m) {
        auto folder = m.arg_u64(0);
        if (!folder || m.args.size() < 2) return;
        // Null is a choice of its own and is passed on as nullopt; an argument that is neither
        // null nor a number changes nothing.
        if (m.args[1].is_null()) {
            rollback_dialog_select(ctx.cell, *folder, std::nullopt);
        } else if (auto point = m.arg_u64(1)) {
            rollback_dialog_select(ctx.cell, *folder, *point);
        }
    });
    table.add("rollback_dialog_continue", [](AppContext& ctx, const ui::Message&) {
        rollback_dialog_continue(ctx.cell);
    });
    table.add("rollback_dialog_rollback", [](AppContext& ctx, const ui::Message&) {
        request_dialog_rollback(ctx.cell, ctx.sender, ctx.start_thread);
    });
}

}  // namespace vesk
