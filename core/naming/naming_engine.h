#pragma once
// The validated name builder: one engine per plan computation, immutable, shareable between
// threads. Package-name mode gives "<package>[_Hi|_Lo]_<track>.mxf"; variables mode fills a
// user pattern such as "{prefix}_{date}_{camera}_{resolution}_{track}".
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/resolution.h"
#include "core/mxf/mxf_file.h"
#include "core/naming/filename_rules.h"
#include "core/naming/naming_config.h"
#include "core/naming/package_regex.h"
#include "core/result.h"

namespace vesk {

class GroupNamer;

class NamingEngine {
public:
    // Fails with the InvalidPattern error "Invalid package_regex: <engine message>".
    static Result<NamingEngine> create(NamingConfig config);

    // The new file name (no directory part). Fails only in variables mode without a pattern.
    Result<std::string> generate_filename(const MxfFile& file, Resolution resolution) const;

    // The namer for the files of one package and class: the same names as generate_filename,
    // with what they share worked out once. Valid while this engine is.
    GroupNamer group_namer(std::string_view package_name, Resolution resolution) const;

    // A name holding '/' reduced to one text: its trimmed, non-empty parts joined with the
    // slash separator, the first or the last (variables mode always takes the last).
    std::string resolve_package_name(std::string_view name) const;

    // The camera key of the file's clip (after audio_camera_keys), or nothing.
    std::optional<std::string> camera_for(const MxfFile& file) const;

    // "V01" for video; "A01" or, with a learned label and use_audio_labels, "BOOM_A01".
    std::string audio_track_identifier(const MxfFile& file) const;

    const NamingConfig& config() const { return config_; }
    bool variables_mode() const { return config_.mode == NamingMode::Variables; }

private:
    friend class GroupNamer;
    struct Readings;
    struct VariableValues;
    struct GroupState;

    NamingEngine(NamingConfig config, std::optional<PackageRegex> regex);

    Readings read_package_name(std::string_view package_name) const;
    std::optional<std::string> camera_from(const Readings& readings) const;
    // The track part, given the camera of the file's clip (asked for only when labels apply).
    template <typename CameraOf>
    std::string track_part(const MxfFile& file, CameraOf&& camera_of) const;
    std::string generate_package_name_mode(const MxfFile& file, Resolution resolution) const;
    Result<std::string> generate_variables_mode(const MxfFile& file, Resolution resolution) const;
    void fill_group_pattern(GroupState& state) const;
    Result<std::string> fill_pattern(const MxfFile& file, Resolution resolution, const Readings& readings,
                                     const std::string& track) const;

    // date_format as apply_date_format reads it, cut where the year (0), its last two digits
    // (1), the month (2) and the day (3) go; nothing when the format holds a control character
    // the cut uses for itself.
    struct DatePiece {
        std::string text;
        int slot = -1;  // -1: the text
    };
    std::optional<std::vector<DatePiece>> date_layout_;
    // The pattern cut where each placeholder goes (variable: its number in replacement order,
    // -1 for text); nothing when the cut cannot stand for the pattern (a '{' left over, or the
    // control character the cut uses for itself).
    struct PatternPiece {
        std::string text;
        int variable = -1;
    };
    std::optional<std::vector<PatternPiece>> pattern_layout_;
    void cut_pattern();

    NamingConfig config_;
    std::optional<PackageRegex> regex_;
};

// Names the files of one group. The package name's readings, the camera and, in variables
// mode, the pattern with every value filled in that is the same for the whole group are
// computed when the namer is made; a name then costs the values that vary per file (date,
// timecode, track, uuid) and the final clean-up. A file of another package is named from
// scratch, so the answer is always generate_filename's.
//
// A namer is used by one thread at a time (engines are shared; namers are made per group).
//
//   GroupNamer namer = engine.group_namer(group.package_name, group.resolution);
//   for (const MxfFile& file : files) names.push_back(*namer.name(file));
class GroupNamer {
public:
    Result<std::string> name(const MxfFile& file) const;
    // The same name appended to `out` (a target's folder, say); on failure `out` may hold part
    // of it.
    Result<void> append_name(std::string& out, const MxfFile& file) const;

private:
    friend class NamingEngine;
    GroupNamer(const NamingEngine& engine, std::shared_ptr<const NamingEngine::GroupState> state)
        : engine_(&engine), state_(std::move(state)) {}

    Result<void> append_variables_name(std::string& out, const MxfFile& file) const;
    std::optional<std::string> header_date(const MxfFile& file) const;

    const NamingEngine* engine_;
    std::shared_ptr<const NamingEngine::GroupState> state_;
    mutable std::string scratch_;  // the filled pattern of the latest name
};

}  // namespace vesk
