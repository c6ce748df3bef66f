#pragma once
// From a job's analysis and the settings in force to its rename plan and to the records the
// Analysis column shows. Pure computations on copies, except that the conflict check and the
// per-row conflict flags look at the disk.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"
#include "core/naming/folder_listings.h"
#include "core/naming/naming_engine.h"
#include "core/naming/plan_item.h"
#include "gui/state/grouped_analysis.h"
#include "gui/state/settings.h"
#include "core/naming/slash_choice.h"
#include "gui/state/view_records.h"

namespace vesk {

// The engine for the settings, or the error's display text ("Invalid naming pattern: …").
std::expected<NamingEngine, std::string> make_naming_engine(const Settings& settings);

// Each group's plan with its engine, appended in order. The first failure is returned as its
// display text.
std::expected<std::vector<PlanItem>, std::string> plan_for_groups(const std::vector<FileGroup>& groups,
                                                                  const Settings& settings,
                                                                  const SlashChoices& slash_choices);

struct JobPlan {
    std::vector<PlanItem> plan;
    std::vector<std::string> conflicts;  // the conflict check's texts, in plan order
};

// What Process runs: the files grouped, planned and checked against each other and the disk.
std::expected<JobPlan, std::string> build_job_plan(const std::vector<MxfFile>& files, const Settings& settings,
                                                   const SlashChoices& slash_choices);
// The same from the files grouped already (the job's analysis keeps its grouping).
std::expected<JobPlan, std::string> build_job_plan(const std::vector<FileGroup>& groups, const Settings& settings,
                                                   const SlashChoices& slash_choices);

// The Analysis column's records. With check off nothing on disk is looked at: no conflict
// texts and no row flags.
PlanView compute_plan_view(const Analysis& analysis, const GroupedAnalysis& grouped, const Settings& settings,
                           const SlashChoices& slash_choices, bool check);
PlanView compute_plan_view(const Analysis& analysis, const Settings& settings, const SlashChoices& slash_choices,
                           bool check);

// In Copy and Move the copies and the journal are written to the destination: the text naming
// it when it takes no new file ("/mnt/RAID cannot be written: Read-only file system"). Asks the
// disk (a probe file where unnamed files are not offered), so it runs on a worker.
std::optional<std::string> unwritable_destination(const Settings& settings);

// The same in two steps, for a view kept between changes of the settings: the rows as the
// analysis alone gives them (cards, tracks, current names, errors), then the new names,
// conflict texts and row flags the settings give, written into those rows. When the plan
// fails the view's groups are removed (the rows must be made again) and false is returned.
// `listings` may keep the check's folder listings for the next fill.
PlanView plan_view_rows(const Analysis& analysis, const GroupedAnalysis& grouped);
bool fill_plan_view(PlanView& view, const GroupedAnalysis& grouped, const Settings& settings,
                    const SlashChoices& slash_choices, bool check, FolderListings* listings);

// "A001,B002|A,B": the sorted distinct package names, then the sorted distinct camera letters
// of the video tracks, so the project memory can recognise the same media again.
std::string media_signature(const std::vector<MxfFile>& files);
std::string media_signature(const std::vector<FileGroup>& groups);

}  // namespace vesk
