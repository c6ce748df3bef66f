/*
 * Turns groups of files into rename targets, either as full plan items on one thread or as plain
 * texts on up to four. Both ways take their engines from GroupEngines, which makes one per
 * distinct '/' rule. The threaded way makes all engines first, splits the groups into consecutive
 * runs, names each run into its own list and joins the lists in order. That keeps targets and the
 * reported failure the same as in a sequential pass.
 */
#include "core/naming/job_plan.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <thread>

#include "core/naming/plan.h"

namespace vesk {

namespace {

// Plans this large are named on several threads, each taking a run of whole groups.
constexpr std::size_t kFilesPerNamingThread = 12'000;
constexpr std::size_t kMaxNamingThreads = 4;

// The targets of groups [begin, end) with their engines, appended to `targets`.
Result<void> append_targets(std::vector<std::string>& targets, const std::vector<FileGroup>& groups,
                            const std::vector<const NamingEngine*>& engines, std::size_t begin, std::size_t end,
                            const std::optional<std::filesystem::path>& destination, bool in_place) {
    // Stops at the first file that fails; targets appended before it stay in the list, so a caller
    // has to look at the result first.
    for (std::size_t g = begin; g < end; ++g)
        VESK_TRY_VOID(append_group_targets(targets, groups[g], *engines[g], destination, in_place));
    return {};
}

}  // namespace

// Only references are kept: the settings and choices must outlive this object and stay unchanged
// while engines are being made.
GroupEngines::GroupEngines(const NamingSettings& settings, const SlashChoices& slash_choices)
    : settings_(settings), slash_choices_(slash_choices) {}

Result<const NamingEngine*> GroupEngines::for_group(const FileGroup& group) {
    SlashChoice choice{settings_.slash_mode, settings_.slash_separator};
    // The choice is looked up by package name, so groups with the same package name get the same
    // rule.
    if (auto chosen = slash_choices_.find(group.package_name); chosen != slash_choices_.end()) choice = chosen->second;
    // Engines only differ in their '/' rule, so groups with the same rule share one.
    for (const auto& [rule, engine] : engines_)
        if (rule.mode == choice.mode && rule.separator == choice.separator) return &engine;
    NamingSettings copy = settings_;
    copy.slash_mode = choice.mode;
    copy.slash_separator = choice.separator;
    auto engine = NamingEngine::create(application_naming_config(copy));
    if (!engine) return fail(std::move(engine).error());
    // A deque does not move its elements when one is added at the end, so engine pointers handed
    // out earlier stay valid. A vector would break them when it grows.
    engines_.emplace_back(std::move(choice), std::move(*engine));
    return &engines_.back().second;
}

Result<std::vector<PlanItem>> plan_groups(const std::vector<FileGroup>& groups, const NamingSettings& settings,
                                          const SlashChoices& slash_choices,
                                          const std::optional<std::filesystem::path>& destination, bool in_place) {
    std::vector<PlanItem> plan;
    std::size_t count = 0;
    for (const FileGroup& group : groups) count += group.files.size();
    plan.reserve(count);  // one item per file, without growing
    GroupEngines engines(settings, slash_choices);
    for (const FileGroup& group : groups) {
        const NamingEngine* engine = VESK_TRY(engines.for_group(group));
        VESK_TRY_VOID(append_group_plan(plan, group, *engine, destination, in_place));
    }
    return plan;
}

Result<std::vector<std::string>> plan_group_targets(const std::vector<FileGroup>& groups,
                                                    const NamingSettings& settings,
                                                    const SlashChoices& slash_choices,
                                                    const std::optional<std::filesystem::path>& destination,
                                                    bool in_place) {
    std::size_t count = 0;
    for (const FileGroup& group : groups) count += group.files.size();
    // The engines first, in group order: up to the first group whose engine fails.
    GroupEngines engine_for(settings, slash_choices);
    std::vector<const NamingEngine*> engines;
    engines.reserve(groups.size());
    // The failure is held back, not returned at once, because a file in an earlier group may fail
    // too, and that one comes first in plan order.
    std::optional<Error> engine_failure;
    for (const FileGroup& group : groups) {
        auto engine = engine_for.for_group(group);
        if (!engine) {
            engine_failure = std::move(engine).error();
            break;
        }
        engines.push_back(*engine);
    }
    const std::size_t named = engines.size();  // the groups before the failing engine

    // 30,000 files allow two threads (30,000 / 12,000, rounded down); 11,000 give 0, raised to 1.
    // hardware_concurrency() may return 0 when it is unknown, hence its own lower bound. There are
    // never more threads than groups to name, since a group is not split.
    const std::size_t threads =
        std::min({kMaxNamingThreads, std::max<std::size_t>(1, count / kFilesPerNamingThread),
                  std::max<std::size_t>(1, std::thread::hardware_concurrency()), std::max<std::size_t>(1, named)});
    std::vector<std::vector<std::string>> parts(threads);
    std::vector<Result<void>> outcomes(threads);
    // Runs of groups with about the same number of files each.
    std::vector<std::size_t> bounds{0};
    // A run closes once the files so far reach its share of the total. Three groups of 10,000 on
    // two threads: the share is 15,000, reached after the second group, so the bounds become 0, 2,
    // 3. A very large group can leave later runs empty, which does no harm.
    for (std::size_t g = 0, files = 0; g < named && bounds.size() < threads; ++g) {
        files += groups[g].files.size();
        if (files >= count * bounds.size() / threads) bounds.push_back(g + 1);
    }
    while (bounds.size() <= threads) bounds.push_back(named);
    bounds.back() = named;
    // Each run writes only to its own slots of `parts` and `outcomes`, which were sized
    // beforehand, so no lock is needed. The engines are shared and only read.
    auto run = [&](std::size_t part) {
        parts[part].reserve(count / threads + 1);
        outcomes[part] = append_targets(parts[part], groups, engines, bounds[part], bounds[part + 1], destination, in_place);
    };
    if (threads == 1) {
        run(0);
    } else {
        std::vector<std::exception_ptr> errors(threads);
        {
            std::vector<std::jthread> workers;
            for (std::size_t part = 1; part < threads; ++part)
                workers.emplace_back([&, part] {
                    // An exception leaving a thread's function would end the program, so it is
                    // carried over to the calling thread.
                    try {
                        run(part);
                    } catch (...) {
                        errors[part] = std::current_exception();
                    }
                });
            // The calling thread names the first run itself. The closing brace then joins the
            // workers, also when this call throws, so the lists are complete before they are read.
            run(0);
        }
        for (const auto& error : errors)
            if (error) std::rethrow_exception(error);
    }
    // The first failure in plan order: a file of an earlier part before the failing engine.
    for (auto& outcome : outcomes)
        if (!outcome) return fail(std::move(outcome).error());
    // Comes after the file failures, because the named runs hold only groups before the failing
    // engine.
    if (engine_failure) return fail(std::move(*engine_failure));
    if (threads == 1) return std::move(parts[0]);
    std::vector<std::string> targets;
    targets.reserve(count);
    // Runs are consecutive, so joining them by part number restores plan order.
    for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(targets));
    return targets;
}

Result<CheckedPlan> build_checked_plan(const std::vector<FileGroup>& groups, const NamingSettings& settings,
                                       const SlashChoices& slash_choices,
                                       const std::optional<std::filesystem::path>& destination, bool in_place) {
    CheckedPlan checked{VESK_TRY(plan_groups(groups, settings, slash_choices, destination, in_place)), {}};
    // Runs on the complete plan, since two targets can only clash once both are known. A plan that
    // failed has already returned above.
    checked.conflicts = find_conflicts(checked.plan);
    return checked;
}

}  // namespace vesk
