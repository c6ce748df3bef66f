#pragma once
// The one way a job's rename plan is built from its groups and the naming settings: the window's
// preview (targets as texts, checked for the rows' flags), Process (the checked plan it runs)
// and vesk-cli plan and rename all come here. Each group is named with the settings and its own
// '/' choice, if it has one; groups with the same rule share one engine.
//
//   auto checked = build_checked_plan(groups, settings, slash_choices, destination, in_place);
//   if (checked && checked->conflicts.empty()) execute_plan(checked->plan, ...);
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/analysis/file_group.h"
#include "core/naming/conflict.h"
#include "core/naming/naming_engine.h"
#include "core/naming/naming_settings.h"
#include "core/naming/plan_item.h"
#include "core/naming/slash_choice.h"
#include "core/result.h"

namespace vesk {

// The engine of each group: the settings with the group's '/' choice, if it has one, applied.
// Made when the first group with that rule asks; fails with the engine's error ("Invalid naming
// pattern: …").
class GroupEngines {
public:
    GroupEngines(const NamingSettings& settings, const SlashChoices& slash_choices);
    Result<const NamingEngine*> for_group(const FileGroup& group);

private:
    const NamingSettings& settings_;
    const SlashChoices& slash_choices_;
    std::deque<std::pair<SlashChoice, NamingEngine>> engines_;
};

// Each group's items in order, files in their stored order; the first failure (an engine that
// cannot be made, a file that cannot be named or placed) fails the whole plan.
Result<std::vector<PlanItem>> plan_groups(const std::vector<FileGroup>& groups, const NamingSettings& settings,
                                          const SlashChoices& slash_choices,
                                          const std::optional<std::filesystem::path>& destination, bool in_place);

// The same targets as texts, in the same order with the same first failure: the form the live
// preview uses, named on several threads for large jobs.
Result<std::vector<std::string>> plan_group_targets(const std::vector<FileGroup>& groups,
                                                    const NamingSettings& settings,
                                                    const SlashChoices& slash_choices,
                                                    const std::optional<std::filesystem::path>& destination,
                                                    bool in_place);

struct CheckedPlan {
    std::vector<PlanItem> plan;
    std::vector<Conflict> conflicts;  // what find_conflicts found, in plan order
};

// What runs: the plan, checked against itself and the disk.
Result<CheckedPlan> build_checked_plan(const std::vector<FileGroup>& groups, const NamingSettings& settings,
                                       const SlashChoices& slash_choices,
                                       const std::optional<std::filesystem::path>& destination, bool in_place);

}  // namespace vesk
