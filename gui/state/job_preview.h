#pragma once
// A job's proposed names as the Analysis column shows them: an asynchronous result, computed on
// the preview worker from the job's analysis and the settings, and current while the inputs it
// was computed from are still the job's. Until then the column says it is checking.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/naming/plan_item.h"
#include "gui/state/settings.h"
#include "core/naming/slash_choice.h"
#include "gui/state/view_records.h"

namespace vesk {

// What a preview is computed from.
struct PreviewKey {
    std::uint64_t analysis_version = 0;  // a new analysis is a new version
    bool check = false;  // conflicts are looked for only while the job waits to be processed
    Settings settings;
    SlashChoices slash_choices;

    bool operator==(const PreviewKey&) const = default;
};

struct JobPreview {
    // The inputs of the newest computation asked for; the worker is asked again when the job's
    // inputs differ from them.
    std::optional<PreviewKey> asked;
    // The last result and the inputs it was computed from (kept while a newer one is computed,
    // so the rows do not blink on every keystroke).
    std::optional<PreviewKey> key;
    std::shared_ptr<const PlanView> view;
    // Process was pressed: the plan is checked against the disk again, and runs when the check
    // finds nothing in the way.
    bool process_asked = false;
    // The checked plan Process runs, once the check found it clean.
    std::shared_ptr<const std::vector<PlanItem>> process_plan;
};

}  // namespace vesk
