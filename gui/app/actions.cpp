/*
 * Fills one table from action names to handlers by passing it through each screen's register
 * function, and adds the folder-choosing and job-selection actions itself; the handlers reach
 * shared state through the context's cell.
 */
#include "gui/app/actions.h"

#include "gui/app/analysis_actions.h"
#include "gui/app/jobs.h"
#include "gui/app/learn_actions.h"
#include "gui/app/processed_actions.h"
#include "gui/app/projects_actions.h"
#include "gui/app/shell_dialog_actions.h"
#include "gui/app/slash_actions.h"
#include "gui/app/wizard_actions.h"

namespace vesk {

void add_jobs_for_folders(AppContext& context, const std::vector<std::filesystem::path>& folders) {
    for (const auto& folder : folders) add_job(context.cell, {folder});
}

namespace {

void register_sources_actions(AppActions& table) {
    table.add("pick_folders", [](AppContext& ctx, const ui::Message&) {
        if (!ctx.choose_folders) return;
        // The callback holds its own copy of the context because it may run after this handler has
        // returned; the copy still refers to the same cell, which must outlive it. A cancel gives
        // an empty list, so no job is added.
        ctx.choose_folders(true, [ctx](std::vector<std::filesystem::path> folders) mutable {
            add_jobs_for_folders(ctx, folders);
        });
    });
    table.add("select_job", [](AppContext& ctx, const ui::Message& m) {
        if (auto id = m.arg_u64(0)) select_job(ctx.cell, *id);
    });
    table.add("remove_job", [](AppContext& ctx, const ui::Message& m) {
        if (auto id = m.arg_u64(0)) remove_job(ctx.cell, *id);
    });
}

}  // namespace

AppActions app_actions() {
    AppActions table;
    // Order matters only when two screens register the same name: the later handler silently wins.
    register_sources_actions(table);
    register_project_actions(table);
    register_processed_actions(table);
    register_analysis_actions(table);
    register_wizard_actions(table);
    register_slash_actions(table);
    register_learn_actions(table);
    register_shell_dialog_actions(table);
    return table;
}

}  // namespace vesk
