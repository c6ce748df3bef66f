#include "gui/app/plan_view.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "core/naming/plan.h"
#include "core/naming/unicode_text.h"

namespace vesk {

namespace {

// Paths compared as paths: component by component, so "/m//a.mxf" and "/m/a.mxf" are one (a
// run of '/' separates components just as one does; everything else compares as it stands).
std::string path_key(const CompactPath& path) {
    const std::string& text = path.native();
    std::string key;
    key.reserve(text.size());
    for (char c : text)
        if (c != '/' || key.empty() || key.back() != '/') key.push_back(c);
    return key;
}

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

}  // namespace

std::expected<NamingEngine, std::string> make_naming_engine(const Settings& settings) {
    auto engine = NamingEngine::create(application_naming_config(settings));
    if (!engine) return std::unexpected(engine.error().display());
    return std::move(*engine);
}

std::expected<std::vector<PlanItem>, std::string> plan_for_groups(const std::vector<FileGroup>& groups,
                                                                  const Settings& settings,
                                                                  const SlashChoices& slash_choices) {
    std::vector<PlanItem> plan;
    for (const FileGroup& group : groups) {
        // A fresh engine per group, so one package's '/' choice never leaks into another's.
        Settings copy = settings;
        if (auto choice = slash_choices.find(group.package_name); choice != slash_choices.end()) {
            copy.slash_mode = choice->second.mode;
            copy.slash_separator = choice->second.separator;
        }
        auto engine = make_naming_engine(copy);
        if (!engine) return std::unexpected(std::move(engine.error()));
        auto appended = append_group_plan(plan, group, *engine, settings.destination, settings.in_place);
        if (!appended) return std::unexpected(appended.error().display());
    }
    return plan;
}

std::expected<JobPlan, std::string> build_job_plan(const std::vector<MxfFile>& files, const Settings& settings,
                                                   const SlashChoices& slash_choices) {
    auto groups = group_files(files, kGroupingThresholdMbps);
    auto plan = plan_for_groups(groups, settings, slash_choices);
    if (!plan) return std::unexpected(std::move(plan.error()));
    std::vector<std::string> conflicts = check_conflicts(*plan);
    return JobPlan{std::move(*plan), std::move(conflicts)};
}

GroupedAnalysis group_analysis(const Analysis& analysis) {
    GroupedAnalysis grouped{group_files(analysis.files, kGroupingThresholdMbps), {}};
    grouped.gaps = missing_essences(grouped.groups, analysis.files);
    return grouped;
}

PlanView compute_plan_view(const Analysis& analysis, const Settings& settings, const SlashChoices& slash_choices,
                           bool check) {
    return compute_plan_view(analysis, group_analysis(analysis), settings, slash_choices, check);
}

PlanView compute_plan_view(const Analysis& analysis, const GroupedAnalysis& grouped, const Settings& settings,
                           const SlashChoices& slash_choices, bool check) {
    const std::vector<FileGroup>& groups = grouped.groups;
    const std::vector<EssenceGap>& gaps = grouped.gaps;
    PlanView view;
    view.errors.reserve(analysis.failures.size());
    for (const auto& [path, text] : analysis.failures)
        view.errors.push_back(fmt::format("{}: {}", to_valid_utf8(path.native()), text));

    // Without a destination yet, the names are shown as they will read there; that a folder is
    // still to be chosen is the Process button's reason, not a naming conflict. Conflicts on
    // disk are only known once the destination is.
    Settings planned = settings;
    if (!planned.in_place && !planned.destination) {
        planned.in_place = true;
        check = false;
    }
    auto plan = plan_for_groups(groups, planned, slash_choices);
    if (!plan) {
        view.conflicts.push_back(std::move(plan.error()));
        return view;
    }
    // The check has already looked at the disk (with one folder listing where that is cheaper
    // than a query per target), so the rows take its typed answers instead of asking again.
    std::vector<char> taken(plan->size(), 0);
    if (check) {
        const std::vector<Conflict> found = find_conflicts(*plan);
        for (const Conflict& conflict : found)
            if (conflict.kind == ConflictKind::TargetExists) taken[conflict.item] = 1;
        view.conflicts = conflict_texts(found);
    }

    std::unordered_map<std::string, std::size_t> sharing;
    if (check) {
        sharing.reserve(plan->size());
        for (const PlanItem& item : *plan) ++sharing[path_key(item.target)];
    }
    auto row_conflict = [&](std::size_t index) {
        if (!check) return false;
        return sharing[path_key((*plan)[index].target)] >= 2 || taken[index] != 0;
    };

    std::size_t next = 0;  // the plan holds the groups' files group after group, file after file
    view.groups.reserve(groups.size());
    for (const FileGroup& group : groups) {
        GroupView g;
        g.items.reserve(group.files.size());
        for (std::size_t i = 0; i < group.files.size() && next < plan->size(); ++i, ++next) {
            const PlanItem& item = (*plan)[next];
            g.items.push_back(PlanItemView{
                .track = item.file->track.track_identifier(),
                .original_name = group.files[i]->file_name,
                .new_name = to_valid_utf8(item.target.filename().native()),
                .conflict = row_conflict(next),
            });
        }
        g.missing = missing_text(group, gaps);
        g.package_name = group.package_name;
        g.resolution = std::string(group.resolution.display());
        g.resolution_class = resolution_class(group.resolution);
        g.codec = group_codec(group);
        g.sound = group_sound(group);
        view.groups.push_back(std::move(g));
    }
    return view;
}

std::string media_signature(const std::vector<MxfFile>& files) {
    auto groups = group_files(files, kGroupingThresholdMbps);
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
