#pragma once
// The validated name builder: one engine per plan computation, immutable, shareable between
// threads. Package-name mode gives "<package>[_Hi|_Lo]_<track>.mxf"; variables mode fills a
// user pattern such as "{prefix}_{date}_{camera}_{resolution}_{track}".
#include <optional>
#include <string>
#include <string_view>

#include "core/analysis/resolution.h"
#include "core/mxf/mxf_file.h"
#include "core/naming/filename_rules.h"
#include "core/naming/naming_config.h"
#include "core/naming/package_regex.h"
#include "core/result.h"

namespace vesk {

class NamingEngine {
public:
    // Fails with the InvalidPattern error "Invalid package_regex: <engine message>".
    static Result<NamingEngine> create(NamingConfig config);

    // The new file name (no directory part). Fails only in variables mode without a pattern.
    Result<std::string> generate_filename(const MxfFile& file, Resolution resolution) const;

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
    struct Readings;
    struct VariableValues;

    NamingEngine(NamingConfig config, std::optional<PackageRegex> regex);

    Readings read_package_name(std::string_view package_name) const;
    std::optional<std::string> camera_from(const Readings& readings) const;
    std::string track_part(const MxfFile& file, const Readings* readings) const;
    std::string generate_package_name_mode(const MxfFile& file, Resolution resolution) const;
    Result<std::string> generate_variables_mode(const MxfFile& file, Resolution resolution) const;

    NamingConfig config_;
    std::optional<PackageRegex> regex_;
};

}  // namespace vesk
