#include "gui/app/plan_view.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "core/naming/plan.h"
#include "core/naming/unicode_text.h"
#include "core/utf8.h"

namespace vesk {

namespace {

std::string resolution_class(Resolution resolution) {
    switch (resolution) {
        case Resolution::HiRes: return "hires";
        case Resolution::LoRes: return "lores";
        case Resolution::UnknownRes: break;
    }
    return "unknown";
}

std::optional<std::string> missing_text(const FileGroup& group, const std::vector<EssenceGap>& gaps) {
    for (const EssenceGap& gap : gaps) {
        if (gap.package_name == group.package_name && gap.resolution == group.resolution)
            return fmt::format("{} of {} essences missing", gap.missing.size(), gap.expected);
    }
    return std::nullopt;
}

// "48 kHz 24-bit" (or "47.952 kHz 16-bit"); files of different formats are listed each once,
// in file order, so a clip recorded with mixed settings shows it.
std::optional<std::string> group_sound(const FileGroup& group) {
    std::vector<std::string> formats;
    for (const MxfFile& file : group.files) {
        const MxfMetadata& m = file.metadata;
        if (!m.audio_sample_rate && !m.audio_quantization_bits) continue;
        std::vector<std::string> parts;
        if (m.audio_sample_rate) parts.push_back(fmt::format("{:g} kHz", *m.audio_sample_rate / 1000));
        if (m.audio_quantization_bits) parts.push_back(fmt::format("{}-bit", *m.audio_quantization_bits));
        std::string text = fmt::format("{}", fmt::join(parts, " "));
        if (std::ranges::find(formats, text) == formats.end()) formats.push_back(std::move(text));
    }
    if (formats.empty()) return std::nullopt;
    return fmt::format("{}", fmt::join(formats, ", "));
}

std::optional<std::string> group_codec(const FileGroup& group) {
    const MxfFile* video = group.video_file();
    if (!video) return std::nullopt;
    return video->metadata.codec;
}

// The targets of groups [begin, end) with their engines, appended to `targets`; the first
// failure as its display text.
std::optional<std::string> append_targets(std::vector<std::string>& targets, const std::vector<FileGroup>& groups,
                                          const std::vector<const NamingEngine*>& engines, std::size_t begin,
                                          std::size_t end, const Settings& settings, bool in_place) {
    for (std::size_t g = begin; g < end; ++g)
        if (auto appended = append_group_targets(targets, groups[g], *engines[g], settings.destination, in_place); !appended)
            return appended.error().display();
    return std::nullopt;
}

// Plans this large are named on several threads, each taking a run of whole groups.
constexpr std::size_t kFilesPerNamingThread = 12'000;
constexpr std::size_t kMaxNamingThreads = 4;

// Every group's targets in plan order, or the first failure in plan order (an engine that
// cannot be made, or a file that cannot be named or placed) as its display text.
std::expected<std::vector<std::string>, std::string> plan_targets(const std::vector<FileGroup>& groups,
                                                                  std::size_t count, const Settings& settings,
                                                                  const SlashChoices& slash_choices, bool in_place) {
    // The engines first, in group order: up to the first group whose engine fails.
    GroupEngines engine_for(settings, slash_choices);
    std::vector<const NamingEngine*> engines;
    engines.reserve(groups.size());
    std::optional<std::string> engine_failure;
    for (const FileGroup& group : groups) {
        auto engine = engine_for.for_group(group);
        if (!engine) {
            engine_failure = std::move(engine.error());
            break;
        }
        engines.push_back(*engine);
    }
    const std::size_t named = engines.size();  // the groups before the failing engine

    const std::size_t threads =
        std::min({kMaxNamingThreads, std::max<std::size_t>(1, count / kFilesPerNamingThread),
                  std::max<std::size_t>(1, std::thread::hardware_concurrency()), std::max<std::size_t>(1, named)});
    std::vector<std::vector<std::string>> parts(threads);
    std::vector<std::optional<std::string>> failures(threads);
    // Runs of groups with about the same number of files each.
    std::vector<std::size_t> bounds{0};
    for (std::size_t g = 0, files = 0; g < named && bounds.size() < threads; ++g) {
        files += groups[g].files.size();
        if (files >= count * bounds.size() / threads) bounds.push_back(g + 1);
    }
    while (bounds.size() <= threads) bounds.push_back(named);
    bounds.back() = named;
    auto run = [&](std::size_t part) {
        parts[part].reserve(count / threads + 1);
        failures[part] = append_targets(parts[part], groups, engines, bounds[part], bounds[part + 1], settings, in_place);
    };
    if (threads == 1) {
        run(0);
    } else {
        std::vector<std::exception_ptr> errors(threads);
        {
            std::vector<std::jthread> workers;
            for (std::size_t part = 1; part < threads; ++part)
                workers.emplace_back([&, part] {
                    try {
                        run(part);
                    } catch (...) {
                        errors[part] = std::current_exception();
                    }
                });
            run(0);
        }
        for (const auto& error : errors)
            if (error) std::rethrow_exception(error);
    }
    for (auto& failure : failures)
        if (failure) return std::unexpected(std::move(*failure));
    if (engine_failure) return std::unexpected(std::move(*engine_failure));
    if (threads == 1) return std::move(parts[0]);
    std::vector<std::string> targets;
    targets.reserve(count);
    for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(targets));
    return targets;
}

}  // namespace

std::expected<NamingEngine, std::string> make_naming_engine(const Settings& settings) {
    auto engine = NamingEngine::create(application_naming_config(settings));
    if (!engine) return std::unexpected(engine.error().display());
    return std::move(*engine);
}

GroupEngines::GroupEngines(const Settings& settings, const SlashChoices& slash_choices)
    : settings_(settings), slash_choices_(slash_choices) {}

std::expected<const NamingEngine*, std::string> GroupEngines::for_group(const FileGroup& group) {
    SlashChoice choice{settings_.slash_mode, settings_.slash_separator};
    if (auto chosen = slash_choices_.find(group.package_name); chosen != slash_choices_.end()) choice = chosen->second;
    // Engines only differ in their '/' rule, so groups with the same rule share one.
    for (const auto& [rule, engine] : engines_)
        if (rule.mode == choice.mode && rule.separator == choice.separator) return &engine;
    Settings copy = settings_;
    copy.slash_mode = choice.mode;
    copy.slash_separator = choice.separator;
    auto engine = make_naming_engine(copy);
    if (!engine) return std::unexpected(std::move(engine.error()));
    engines_.emplace_back(std::move(choice), std::move(*engine));
    return &engines_.back().second;
}

std::expected<std::vector<PlanItem>, std::string> plan_for_groups(const std::vector<FileGroup>& groups,
                                                                  const Settings& settings,
                                                                  const SlashChoices& slash_choices) {
    std::vector<PlanItem> plan;
    GroupEngines engines(settings, slash_choices);
    for (const FileGroup& group : groups) {
        auto engine = engines.for_group(group);
        if (!engine) return std::unexpected(std::move(engine.error()));
        auto appended = append_group_plan(plan, group, **engine, settings.destination, settings.in_place);
        if (!appended) return std::unexpected(appended.error().display());
    }
    return plan;
}

std::expected<JobPlan, std::string> build_job_plan(const std::vector<MxfFile>& files, const Settings& settings,
                                                   const SlashChoices& slash_choices) {
    return build_job_plan(group_files(files, kGroupingThresholdMbps), settings, slash_choices);
}

std::expected<JobPlan, std::string> build_job_plan(const std::vector<FileGroup>& groups, const Settings& settings,
                                                   const SlashChoices& slash_choices) {
    auto plan = plan_for_groups(groups, settings, slash_choices);
    if (!plan) return std::unexpected(std::move(plan.error()));
    std::vector<std::string> conflicts = check_conflicts(*plan);
    return JobPlan{std::move(*plan), std::move(conflicts)};
}

PlanView compute_plan_view(const Analysis& analysis, const Settings& settings, const SlashChoices& slash_choices,
                           bool check) {
    return compute_plan_view(analysis, group_analysis(analysis), settings, slash_choices, check);
}

PlanView compute_plan_view(const Analysis& analysis, const GroupedAnalysis& grouped, const Settings& settings,
                           const SlashChoices& slash_choices, bool check) {
    PlanView view = plan_view_rows(analysis, grouped);
    fill_plan_view(view, grouped, settings, slash_choices, check, nullptr);
    return view;
}

PlanView plan_view_rows(const Analysis& analysis, const GroupedAnalysis& grouped) {
    PlanView view;
    view.errors.reserve(analysis.failures.size());
    for (const auto& [path, text] : analysis.failures)
        view.errors.push_back(fmt::format("{}: {}", to_valid_utf8(path.native()), text));
    view.groups.reserve(grouped.groups.size());
    for (const FileGroup& group : grouped.groups) {
        GroupView g;
        g.items.reserve(group.files.size());
        for (const FileRecord& file : group.files)
            g.items.push_back(PlanItemView{.track = file->track.track_identifier(), .original_name = file->file_name});
        g.missing = missing_text(group, grouped.gaps);
        g.package_name = group.package_name;
        g.resolution = std::string(group.resolution.display());
        g.resolution_class = resolution_class(group.resolution);
        g.codec = group_codec(group);
        g.sound = group_sound(group);
        view.groups.push_back(std::move(g));
    }
    return view;
}

bool fill_plan_view(PlanView& view, const GroupedAnalysis& grouped, const Settings& settings,
                    const SlashChoices& slash_choices, bool check, FolderListings* listings) {
    const std::vector<FileGroup>& groups = grouped.groups;
    view.conflicts.clear();
    // Without a destination yet, the names are shown as they will read there; that a folder is
    // still to be chosen is the Process button's reason, not a naming conflict. Conflicts on
    // disk are only known once the destination is.
    const bool in_place = settings.in_place || !settings.destination;
    if (!settings.in_place && !settings.destination) check = false;

    std::size_t count = 0;
    for (const FileGroup& group : groups) count += group.files.size();
    auto planned = plan_targets(groups, count, settings, slash_choices, in_place);
    if (!planned) {
        view.groups.clear();
        view.conflicts.push_back(std::move(planned.error()));
        return false;
    }
    const std::vector<std::string>& targets = *planned;
    // The check has already looked at the disk (with one folder listing where that is cheaper
    // than a query per target), so the rows take its typed answers instead of asking again.
    std::vector<char> marked;
    if (check) {
        std::vector<const MxfFile*> files;
        files.reserve(count);
        for (const FileGroup& group : groups)
            for (const FileRecord& file : group.files) files.push_back(&*file);
        TargetCheck checked = check_targets(files, targets, listings);
        view.conflicts = conflict_texts(checked.conflicts);
        marked = std::move(checked.marked);
    }

    std::size_t next = 0;  // the targets follow the groups' files group after group, file after file
    for (GroupView& g : view.groups) {
        for (PlanItemView& row : g.items) {
            if (next == targets.size()) break;  // rows of another grouping: never more than the plan's
            const std::string& target = targets[next];
            const std::string_view name = std::string_view(target).substr(target.rfind('/') + 1);
            if (is_utf8(name)) row.new_name.assign(name);
            else row.new_name = to_valid_utf8(name);
            row.conflict = check && marked[next] != 0;
            ++next;
        }
    }
    return true;
}

std::string media_signature(const std::vector<MxfFile>& files) {
    return media_signature(group_files(files, kGroupingThresholdMbps));
}

std::string media_signature(const std::vector<FileGroup>& groups) {
    std::vector<std::string> names;
    std::vector<unsigned> letters;
    for (const FileGroup& group : groups) {
        names.push_back(group.package_name);
        const MxfFile* video = group.video_file();
        if (video && video->track.track_number != 0) letters.push_back(64u + video->track.track_number);
    }
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::ranges::sort(letters);
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());

    std::string out = fmt::format("{}", fmt::join(names, ","));
    out += '|';
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i) out += ',';
        // Track 1 is "A"; numbers past 63 give characters beyond ASCII, kept valid UTF-8.
        append_utf8(out, static_cast<char32_t>(letters[i]));
    }
    return out;
}

}  // namespace vesk
