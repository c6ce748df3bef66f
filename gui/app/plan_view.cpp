/*
 * Turns analysed media files and the settings into target names, conflict texts and the rows to
 * show. A view is made in two passes: plan_view_rows writes what the analysis alone gives, then
 * fill_plan_view walks the same groups in the same order and writes names and flags into those
 * rows. build_job_plan takes another path, returning plan items for a run instead of rows. Errors
 * from the naming code leave here as display text, either as the unexpected value or as a conflict
 * in the view.
 */
#include "gui/app/plan_view.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <fmt/format.h>

#include "core/naming/job_plan.h"
#include "core/naming/plan.h"
#include "core/naming/unicode_text.h"
#include "core/utf8.h"
#include "core/writable_folder.h"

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

// Package name and resolution must both match, so a gap in one resolution of a package is not
// shown on its other group. The first matching gap gives the text: 2 missing of 5 expected reads
// "2 of 5 essences missing".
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
        // {:g} drops trailing zeros, so 48000 becomes "48" and 47952 becomes "47.952".
        if (m.audio_sample_rate) parts.push_back(fmt::format("{:g} kHz", *m.audio_sample_rate / 1000));
        if (m.audio_quantization_bits) parts.push_back(fmt::format("{}-bit", *m.audio_quantization_bits));
        std::string text = fmt::format("{}", fmt::join(parts, " "));
        // A linear search instead of a set keeps the order in which the formats were first met.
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

// Passes a missing destination on as it is, whereas fill_plan_view plans such settings as if in
// place.
std::expected<std::vector<PlanItem>, std::string> plan_for_groups(const std::vector<FileGroup>& groups,
                                                                  const Settings& settings,
                                                                  const SlashChoices& slash_choices) {
    auto plan = plan_groups(groups, settings, slash_choices, settings.destination, settings.in_place);
    if (!plan) return std::unexpected(plan.error().display());
    return std::move(*plan);
}

std::expected<JobPlan, std::string> build_job_plan(const std::vector<MxfFile>& files, const Settings& settings,
                                                   const SlashChoices& slash_choices) {
    return build_job_plan(group_files(files, kGroupingThresholdMbps), settings, slash_choices);
}

// A returned value only means that planning worked: the plan comes back even when conflicts were
// found, so the caller must look at `conflicts` before running it.
std::expected<JobPlan, std::string> build_job_plan(const std::vector<FileGroup>& groups, const Settings& settings,
                                                   const SlashChoices& slash_choices) {
    auto checked = build_checked_plan(groups, settings, slash_choices, settings.destination, settings.in_place);
    if (!checked) return std::unexpected(checked.error().display());
    return JobPlan{std::move(checked->plan), conflict_texts(checked->conflicts)};
}

PlanView compute_plan_view(const Analysis& analysis, const Settings& settings, const SlashChoices& slash_choices,
                           bool check) {
    return compute_plan_view(analysis, group_analysis(analysis), settings, slash_choices, check);
}

PlanView compute_plan_view(const Analysis& analysis, const GroupedAnalysis& grouped, const Settings& settings,
                           const SlashChoices& slash_choices, bool check) {
    PlanView view = plan_view_rows(analysis, grouped);
    fill_plan_view(view, grouped, settings, slash_choices, check, nullptr);
    // Asked separately from the fill, so the view can carry both a naming conflict and an
    // unwritable destination.
    if (check) view.unwritable_destination = unwritable_destination(settings);
    return view;
}

std::optional<std::string> unwritable_destination(const Settings& settings) {
    // In place, or before a folder is chosen, there is nothing to probe; nullopt therefore means
    // "no complaint", not that a destination was found writable.
    if (settings.in_place || !settings.destination) return std::nullopt;
    auto writable = check_writable_folder(*settings.destination);
    if (writable) return std::nullopt;
    return fmt::format("{} cannot be written: {}", utf8_lossy(settings.destination->native()),
                       std::strerror(writable.error().os_error()));
}

// Makes one GroupView per group and one row per file, in the order of `grouped`. fill_plan_view
// matches names to rows by position alone, so skipping or sorting rows here would put names on the
// wrong files.
PlanView plan_view_rows(const Analysis& analysis, const GroupedAnalysis& grouped) {
    PlanView view;
    view.errors.reserve(analysis.failures.size());
    for (const auto& [path, text] : analysis.failures)
        view.errors.push_back(fmt::format("{}: {}", utf8_lossy(path.native()), text));
    view.groups.reserve(grouped.groups.size());
    for (const FileGroup& group : grouped.groups) {
        GroupView g;
        g.items.reserve(group.files.size());
        for (const FileRecord& file : group.files) {
            PlanItemView row{.track = file->track.track_identifier(), .original_name = file->file_name};
            // The reason goes through utf8_lossy because the view holds text for display, which
            // must be valid UTF-8.
            if (file->incomplete_reason) row.incomplete = utf8_lossy(*file->incomplete_reason);
            g.items.push_back(std::move(row));
        }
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
    // The view may hold the texts of an earlier fill; those must go before this one adds its own.
    view.conflicts.clear();
    // Without a destination yet, the names are shown as they will read there; that a folder is
    // still to be chosen is the Process button's reason, not a naming conflict. Conflicts on
    // disk are only known once the destination is.
    const bool in_place = settings.in_place || !settings.destination;
    if (!settings.in_place && !settings.destination) check = false;

    std::size_t count = 0;
    for (const FileGroup& group : groups) count += group.files.size();
    auto planned = plan_group_targets(groups, settings, slash_choices, settings.destination, in_place);
    if (!planned) {
        // Rows left here would still show names from earlier settings. The false return tells the
        // caller to run plan_view_rows again before the next fill.
        view.groups.clear();
        view.conflicts.push_back(planned.error().display());
        return false;
    }
    const std::vector<std::string>& targets = *planned;
    // The check has already looked at the disk (with one folder listing where that is cheaper
    // than a query per target), so the rows take its typed answers instead of asking again.
    std::vector<char> marked;
    // `files` and `targets` run in parallel, one entry per file in group order, and `marked` is
    // read by the same index below. Without a check `marked` stays empty, which is why the row
    // flag tests `check` before indexing it.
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
            // Leaves only the inner loop; later groups stop at their first row in the same way,
            // since `next` no longer moves.
            if (next == targets.size()) break;  // rows of another grouping: never more than the plan's
            const std::string& target = targets[next];
            // Keeps what follows the last slash: in "/mnt/RAID/x.mxf" rfind gives 9 and the name
            // starts at 10. With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole
            // target is the name.
            const std::string_view name = std::string_view(target).substr(target.rfind('/') + 1);
            // Valid names are copied straight into the row's string, which can reuse its storage
            // from the previous fill; only broken ones need the converted copy.
            if (is_utf8(name)) row.new_name.assign(name);
            else row.new_name = utf8_lossy(name);
            row.conflict = check && marked[next] != 0;
            ++next;
        }
    }
    return true;
}

std::string media_signature(const std::vector<MxfFile>& files) {
    return media_signature(group_files(files, kGroupingThresholdMbps));
}

// Depends on the set of names and letters, not on the order or number of groups. Without groups
// the result is just "|", and without numbered video tracks nothing follows the bar.
std::string media_signature(const std::vector<FileGroup>& groups) {
    std::vector<std::string> names;
    std::vector<unsigned> letters;
    for (const FileGroup& group : groups) {
        names.push_back(group.package_name);
        const MxfFile* video = group.video_file();
        // Track 0 is left out because 64 + 0 would give "@"; track 1 gives 65, "A", and track 2
        // gives 66, "B".
        if (video && video->track.track_number != 0) letters.push_back(64u + video->track.track_number);
    }
    // unique removes only neighbouring duplicates, so both lists are sorted first.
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
