#include "core/naming/naming_engine.h"

#include <iterator>

#include "core/naming/package_components.h"
#include "core/naming/unicode_text.h"

namespace vesk {

// The ways one package name is understood, computed once per file.
struct NamingEngine::Readings {
    std::string resolved;
    std::optional<PackageComponents> components;
    std::optional<ConventionComponents> convention;
    std::optional<PackageRegexGroups> regex;
};

namespace {

bool ends_with(std::string_view text, std::string_view tail) { return text.ends_with(tail); }

template <typename T>
const T* get(const std::optional<T>& value) {
    return value ? &*value : nullptr;
}

// "2024-03-14 10:22:33.000" -> date_format applied to 2024, 03, 14; nothing for other layouts.
std::optional<std::string> date_from_last_modified(const std::optional<std::string>& last_modified,
                                                   std::string_view format) {
    if (!last_modified) return std::nullopt;
    std::string_view text = *last_modified;
    text = text.substr(0, text.find_first_of("T "));
    std::string_view pieces[3];
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (pos == std::string_view::npos) return std::nullopt;
        const std::size_t dash = text.find('-', pos);
        pieces[i] = text.substr(pos, dash == std::string_view::npos ? text.npos : dash - pos);
        pos = dash == std::string_view::npos ? dash : dash + 1;
    }
    if (pieces[0].size() != 4 || pieces[1].size() != 2 || pieces[2].size() != 2) return std::nullopt;
    return apply_date_format(format, pieces[0], pieces[1], pieces[2]);
}

// An MMDD package segment only gives a date when the layout asks for no year.
std::optional<std::string> date_from_components(const PackageComponents* components,
                                                std::string_view format) {
    if (!components || components->date.size() != 4) return std::nullopt;
    for (char c : components->date)
        if (c < '0' || c > '9') return std::nullopt;
    if (format.find("YY") != std::string_view::npos) return std::nullopt;
    std::string_view date = components->date;
    return apply_date_format(format, std::nullopt, date.substr(0, 2), date.substr(2, 2));
}

std::string ascii_digits(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits;
}

// Every run of '_' becomes one '_', then '_' is removed from both ends.
std::string clean_stem(std::string_view stem) {
    std::string out;
    out.reserve(stem.size());
    for (char c : stem)
        if (c != '_' || out.empty() || out.back() != '_') out.push_back(c);
    const std::size_t begin = out.find_first_not_of('_');
    if (begin == std::string::npos) return {};
    const std::size_t end = out.find_last_not_of('_');
    return out.substr(begin, end - begin + 1);
}

// Steps after substitution: clean the stem, make sure the track part and ".mxf" are there.
std::string finish_variables_name(const std::string& substituted, const std::string& track) {
    std::string_view text = substituted;
    std::string_view extension;
    std::string_view stem = text;
    if (const std::size_t dot = text.rfind('.'); dot != std::string_view::npos && text.size() - dot <= 5) {
        extension = text.substr(dot);
        stem = text.substr(0, dot);
    }
    std::string name = clean_stem(stem);
    name.append(extension);
    if (name.find(track) == std::string::npos) {
        while (ends_with(name, ".mxf")) name.resize(name.size() - 4);
        name += "_";
        name += track;
    }
    if (!ends_with(name, ".mxf")) name += ".mxf";
    return name;
}

}  // namespace

// The placeholders of variables mode, in the order they are replaced.
enum class Variable {
    Prefix, Date, TimecodeIn, Camera, Project, Series, Rx, Group, PackagePrefix, Take, Original8,
    Resolution, PackageName, Track, Uuid,
};
constexpr std::string_view kPlaceholders[] = {
    "{prefix}", "{date}", "{timecode_in}", "{camera}", "{project}", "{series}", "{rx}", "{group}",
    "{package_prefix}", "{take}", "{original_8}", "{resolution}", "{package_name}", "{track}",
    "{uuid}",
};

// The value of each placeholder for one file: the first source that exists, "" when none does.
// Sources: the header, the convention (cc), the expression's groups (m), the default
// components (pc).
struct NamingEngine::VariableValues {
    const NamingConfig& config;
    const MxfFile& file;
    Resolution resolution;
    const Readings& readings;
    const std::string& track;

    using Text = std::optional<std::string>;

    Text cc(Text ConventionComponents::*field) const {
        return readings.convention ? (*readings.convention).*field : std::nullopt;
    }
    Text m(Text PackageRegexGroups::*field) const {
        return readings.regex ? (*readings.regex).*field : std::nullopt;
    }
    const PackageComponents* pc() const { return get(readings.components); }

    static std::string first(std::initializer_list<Text> sources) {
        for (const auto& source : sources)
            if (source) return *source;
        return {};
    }
    template <typename... Sources>
    static std::string first_lazy(Sources&&... sources) {
        Text found;
        ((found ? void() : void(found = sources())), ...);
        return found.value_or("");
    }

    std::string value(Variable variable) const {
        using CC = ConventionComponents;
        using M = PackageRegexGroups;
        const std::string_view format = config.date_format;
        switch (variable) {
            case Variable::Prefix: return config.prefix.value_or("");
            case Variable::Date:
                return first_lazy([&] { return date_from_last_modified(file.metadata.last_modified, format); },
                                  [&] { return cc(&CC::date); },
                                  [&] { return date_from_components(pc(), format); });
            case Variable::TimecodeIn:
                return first_lazy([&] { return file.metadata.timecode; },
                                  [&]() -> Text {
                                      auto timecode = cc(&CC::timecode);
                                      return timecode ? Text(ascii_digits(*timecode)) : std::nullopt;
                                  },
                                  [&]() -> Text { return pc() ? pc()->clean_timecode() : std::nullopt; });
            case Variable::Camera:
                return first({cc(&CC::camera), m(&M::camera), pc() ? Text(pc()->camera) : std::nullopt});
            case Variable::Project: return first({cc(&CC::project)});
            case Variable::Series: return first({cc(&CC::series)});
            case Variable::Rx: return first({cc(&CC::rx)});
            case Variable::Group: return first({m(&M::group)});
            case Variable::PackagePrefix:
                return first({cc(&CC::project), m(&M::prefix), pc() ? Text(pc()->prefix) : std::nullopt});
            case Variable::Take: return first({cc(&CC::take), m(&M::take), pc() ? pc()->take : std::nullopt});
            case Variable::Original8: return original_8();
            case Variable::Resolution:
                return config.resolution_variable ? std::string(resolution.display()) : std::string();
            case Variable::PackageName: return readings.resolved;
            case Variable::Track: return track;
            case Variable::Uuid: return file.track.uuid.value_or("");
        }
        return {};
    }

    std::string original_8() const {
        std::string value = first_lazy(
            [&] { return m(&PackageRegexGroups::original_8); },
            [&]() -> Text { return pc() ? Text(pc()->prefix + "_" + pc()->camera) : std::nullopt; });
        if (config.original_keep_first != 0) value = std::string(first_chars(value, config.original_keep_first));
        if (config.original_keep_last != 0) value = std::string(last_chars(value, config.original_keep_last));
        return value;
    }
};

NamingEngine::NamingEngine(NamingConfig config, std::optional<PackageRegex> regex)
    : config_(std::move(config)), regex_(std::move(regex)) {}

Result<NamingEngine> NamingEngine::create(NamingConfig config) {
    std::optional<PackageRegex> regex;
    if (config.package_regex) {
        auto compiled = PackageRegex::compile(*config.package_regex);
        if (!compiled) return fail(Error::invalid_pattern("Invalid package_regex: " + compiled.error()));
        regex = std::move(*compiled);
    }
    return NamingEngine(std::move(config), std::move(regex));
}

std::string NamingEngine::resolve_package_name(std::string_view name) const {
    if (name.find('/') == std::string_view::npos) return std::string(name);
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (true) {
        const std::size_t slash = name.find('/', pos);
        auto part = trim_unicode_white_space(
            name.substr(pos, slash == std::string_view::npos ? name.npos : slash - pos));
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        pos = slash + 1;
    }
    if (parts.empty()) return std::string(name);
    if (variables_mode()) return std::string(parts.back());
    switch (config_.slash_mode) {
        case SlashMode::Left: return std::string(parts.front());
        case SlashMode::Right: return std::string(parts.back());
        case SlashMode::Combine: break;
    }
    std::string joined(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        joined += config_.slash_separator;
        joined += parts[i];
    }
    return joined;
}

NamingEngine::Readings NamingEngine::read_package_name(std::string_view package_name) const {
    Readings readings;
    readings.resolved = resolve_package_name(package_name);
    readings.components = parse_package_components_from(readings.resolved);
    if (config_.convention) readings.convention = parse_with_convention(readings.resolved, *config_.convention);
    if (regex_) readings.regex = regex_->match(readings.resolved);
    return readings;
}

std::optional<std::string> NamingEngine::camera_from(const Readings& readings) const {
    const std::optional<std::string>* camera = nullptr;
    if (readings.convention && readings.convention->camera) camera = &readings.convention->camera;
    else if (readings.regex && readings.regex->camera) camera = &readings.regex->camera;
    std::string text;
    if (camera) text = **camera;
    else if (readings.components) text = readings.components->camera;
    else return std::nullopt;
    if (auto key = config_.audio_camera_keys.find(text); key != config_.audio_camera_keys.end())
        return key->second;
    return text;
}

std::optional<std::string> NamingEngine::camera_for(const MxfFile& file) const {
    return camera_from(read_package_name(file.metadata.package_name));
}

std::string NamingEngine::track_part(const MxfFile& file, const Readings* readings) const {
    std::string identifier = file.track.track_identifier();
    // Without labels in use the answer is the identifier whatever the camera is.
    if (file.track.track_type == TrackType::Video || !config_.use_audio_labels) return identifier;
    const auto camera = readings ? camera_from(*readings) : camera_for(file);
    if (!camera) return identifier;
    const auto labels = config_.audio_labels.find(*camera);
    if (labels == config_.audio_labels.end()) return identifier;
    const auto label = labels->second.find(identifier);
    if (label == labels->second.end()) return identifier;
    return label->second + "_" + identifier;
}

std::string NamingEngine::audio_track_identifier(const MxfFile& file) const {
    return track_part(file, nullptr);
}

Result<std::string> NamingEngine::generate_filename(const MxfFile& file, Resolution resolution) const {
    if (variables_mode()) return generate_variables_mode(file, resolution);
    return generate_package_name_mode(file, resolution);
}

std::string NamingEngine::generate_package_name_mode(const MxfFile& file, Resolution resolution) const {
    std::string name = resolve_package_name(file.metadata.package_name);
    name += "_";
    if (config_.res_marker && resolution == Resolution::HiRes) name += "Hi_";
    else if (config_.res_marker && resolution == Resolution::LoRes) name += "Lo_";
    name += track_part(file, nullptr);
    name += ".mxf";
    return sanitize_filename(name);
}

Result<std::string> NamingEngine::generate_variables_mode(const MxfFile& file,
                                                          Resolution resolution) const {
    if (!config_.pattern) return fail(Error::invalid_pattern("Pattern required for variables mode"));
    const Readings readings = read_package_name(file.metadata.package_name);
    const std::string track = track_part(file, &readings);
    const VariableValues values{config_, file, resolution, readings, track};

    std::string text = *config_.pattern;
    // A value is computed only when its placeholder is still in the text; it may itself hold
    // later placeholders, which are then replaced in their turn.
    for (std::size_t i = 0; i < std::size(kPlaceholders); ++i)
        if (text.find(kPlaceholders[i]) != std::string::npos)
            replace_all(text, kPlaceholders[i], values.value(static_cast<Variable>(i)));
    return sanitize_filename(finish_variables_name(text, track));
}

}  // namespace vesk
