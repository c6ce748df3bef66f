/*
 * Builds the output file name for an MXF file from its package name, header metadata and track.
 * NamingEngine::create compiles the optional expression, and the constructor cuts the date format
 * and the pattern into pieces ahead of time. A name is then either the resolved package name with
 * marker and track part, or the user's pattern with its placeholders replaced, cleaned and
 * sanitised. For files sharing a package name, group_namer works out the common part once and
 * GroupNamer adds the per-file values, filling the pattern from scratch where the cut pieces
 * cannot stand for the result. The single-file and group routes must agree, so a change to one
 * needs its counterpart in the other.
 */
#include "core/naming/naming_engine.h"

#include <array>
#include <iterator>

#include "core/naming/package_components.h"
#include "core/naming/placeholders.h"
#include "core/naming/unicode_text.h"

namespace vesk {

// The ways one package name is understood, computed once per file.
struct NamingEngine::Readings {
    std::string resolved;
    // The three parses below all read `resolved`, not the raw package name, and each is empty when
    // its reading does not apply. The convention and the expression are tried only when they are
    // configured.
    std::optional<PackageComponents> components;
    std::optional<ConventionComponents> convention;
    std::optional<PackageRegexGroups> regex;
};

namespace {

bool ends_with(std::string_view text, std::string_view tail) { return text.ends_with(tail); }

// The pointer refers into the optional itself, so it is good only while that optional lives and
// keeps its value.
template <typename T>
const T* get(const std::optional<T>& value) {
    return value ? &*value : nullptr;
}

// "2024-03-14 10:22:33.000" -> date_format applied to 2024, 03, 14; nothing for other layouts.
std::optional<std::string> date_from_last_modified(const std::optional<std::string>& last_modified,
                                                   std::string_view format) {
    // The time is cut off at the first 'T' or space, then the rest is split at dashes. "2024-03"
    // runs out of pieces before the third round and gives nothing, while text after a third dash
    // is ignored. Only the lengths 4, 2 and 2 are checked, not that the pieces are digits.
    if (!last_modified) return std::nullopt;
    std::string_view text = *last_modified;
    text = text.substr(0, text.find_first_of("T "));
    std::string_view pieces[3];
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (pos == std::string_view::npos) return std::nullopt;
        const std::size_t dash = text.find('-', pos);
        pieces[i] = text.substr(pos, dash == std::string_view::npos ? text.npos : dash - pos);
        // npos is carried over as the sign that the text is used up; adding 1 to it would wrap
        // round to 0 and read the first piece again.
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
    // "YY" is also found inside "YYYY", so one search covers both year forms. The default "YYMMDD"
    // therefore gets no date from here, whereas "MMDD" with the segment "0314" passes 03 and 14
    // on.
    if (format.find("YY") != std::string_view::npos) return std::nullopt;
    std::string_view date = components->date;
    return apply_date_format(format, std::nullopt, date.substr(0, 2), date.substr(2, 2));
}

// Drops everything but the digits 0 to 9, so "10:22:33" becomes "102233". Text without digits
// gives an empty string.
std::string ascii_digits(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits;
}

// Steps after substitution, the name appended to `out`: clean the stem (every run of '_'
// becomes one '_', then '_' is removed from both ends), make sure the track part and ".mxf" are
// there.
void append_finished_name(std::string& out, std::string_view text, std::string_view track) {
    // With the track "A01", "A__B_.mxf" splits into the stem "A__B_" and ".mxf". The stem becomes
    // "A_B", the missing track moves the extension aside, and the result is "A_B_A01.mxf". A name
    // that already contains the track anywhere keeps it where it stands.
    std::string_view extension;
    std::string_view stem = text;
    // Only a last dot with at most four characters after it starts an extension; a longer tail
    // belongs to the stem and is cleaned with it. Underscores within the extension are left alone.
    if (const std::size_t dot = text.rfind('.'); dot != std::string_view::npos && text.size() - dot <= 5) {
        extension = text.substr(dot);
        stem = text.substr(0, dot);
    }
    // `out` may already hold the caller's text. Everything below is measured from `start`, so the
    // trimming never eats an underscore that was there before.
    const std::size_t start = out.size();
    // The view is made anew at each use because appending to `out` can move its buffer and leave
    // an older view dangling.
    auto name = [&] { return std::string_view(out).substr(start); };
    out.reserve(start + text.size() + track.size() + 6);
    for (char c : stem)
        if (c != '_' || (out.size() > start && out.back() != '_')) out.push_back(c);
    if (out.size() > start && out.back() == '_') out.pop_back();
    out.append(extension);
    if (name().find(track) == std::string_view::npos) {
        while (ends_with(name(), ".mxf")) out.resize(out.size() - 4);
        out += "_";
        out += track;
    }
    if (!ends_with(name(), ".mxf")) out += ".mxf";
}

std::string finish_variables_name(std::string_view text, std::string_view track) {
    std::string name;
    append_finished_name(name, text, track);
    return name;
}

}  // namespace

// The placeholders' texts, in the order they are replaced (kPlaceholders is indexed by Variable).
constexpr std::array<std::string_view, kPlaceholders.size()> placeholder_texts() {
    std::array<std::string_view, kPlaceholders.size()> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = kPlaceholders[i].text;
    return texts;
}
constexpr auto kPlaceholderTexts = placeholder_texts();

// The value of each placeholder for one file: the first source that exists, "" when none does.
// Sources: the header, the convention (cc), the expression's groups (m), the default
// components (pc).
struct NamingEngine::VariableValues {
    // The members are references, so an instance must not outlive the configuration, file,
    // readings and track it was built from. Within this document it lives only for one filling of
    // a pattern.
    const NamingConfig& config;
    const MxfFile& file;
    Resolution resolution;
    const Readings& readings;
    const std::string& track;

    using Text = std::optional<std::string>;

    // Two different gaps end up as nothing here: no convention reading at all, and a reading that
    // lacks this one field. The caller's next source is tried in both cases.
    Text cc(Text ConventionComponents::*field) const {
        return readings.convention ? (*readings.convention).*field : std::nullopt;
    }
    Text m(Text PackageRegexGroups::*field) const {
        return readings.regex ? (*readings.regex).*field : std::nullopt;
    }
    const PackageComponents* pc() const { return get(readings.components); }

    // Presence decides, not content: a source holding an empty string wins over the later ones.
    // All the sources are evaluated before the call, which suits plain field reads.
    static std::string first(std::initializer_list<Text> sources) {
        for (const auto& source : sources)
            if (source) return *source;
        return {};
    }
    // Same rule as first(), but the sources are callables run from left to right, and once one
    // gives a value the rest are not called. This spares the date and timecode conversions when
    // the header already answers.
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
            // The header's timecode goes in as it is written; only the convention's is reduced to
            // digits. A convention timecode without digits still counts as found and gives "".
            case Variable::TimecodeIn:
                return first_lazy([&] { return file.metadata.timecode; },
                                  [&]() -> Text {
                                      auto timecode = cc(&CC::timecode);
                                      return timecode ? Text(ascii_digits(*timecode)) : std::nullopt;
                                  },
                                  [&]() -> Text { return pc() ? pc()->clean_timecode() : std::nullopt; });
            // The same order of sources as camera_from, but without the audio_camera_keys lookup:
            // the name shows the camera as it was read, while the labels are looked up by the
            // mapped key.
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

    // A keep count of 0 means no cut. With both counts set, the second cut works on what the first
    // one left, so 4 and then 2 give the last 2 of the first 4.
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
    : config_(std::move(config)), regex_(std::move(regex)) {
    // The four replacements with marks for values: a value without the letters Y, M and D
    // cannot take part in a later replacement, so the cut stands for every such date.
    constexpr char kDateMark = '\x01';
    // A format that holds the mark itself could not be told apart from a cut one. Returning leaves
    // both layouts unset, so header_date formats through date_from_last_modified and
    // fill_group_pattern does its own substitution.
    if (config_.date_format.find(kDateMark) != std::string::npos) return;
    // apply_date_format's steps, with a year given.
    std::string text = config_.date_format;
    // "YYYY" has to go before "YY", which would otherwise take it as two short years. The digit
    // after the mark is the index into the values array of header_date: 0 full year, 1 short year,
    // 2 month, 3 day.
    replace_all(text, "YYYY", std::string{kDateMark, '0'});
    replace_all(text, "YY", std::string{kDateMark, '1'});
    replace_all(text, "MM", std::string{kDateMark, '2'});
    replace_all(text, "DD", std::string{kDateMark, '3'});
    std::vector<DatePiece> pieces;
    std::size_t start = 0;
    // Each mark is two characters long, hence the step of 2, and the character after it always
    // exists because marks are written only by the replacements above. "DD.MM.YYYY" gives slot 3,
    // ".", slot 2, ".", slot 0.
    for (std::size_t mark = text.find(kDateMark); mark != std::string::npos; mark = text.find(kDateMark, start)) {
        if (mark > start) pieces.push_back({text.substr(start, mark - start)});
        pieces.push_back({{}, text[mark + 1] - '0'});
        start = mark + 2;
    }
    if (start < text.size()) pieces.push_back({text.substr(start)});
    date_layout_ = std::move(pieces);
    cut_pattern();
}

// A bad expression is reported here, once, so no naming call has to deal with it. The expression
// is compiled before the configuration is moved into the engine.
Result<NamingEngine> NamingEngine::create(NamingConfig config) {
    std::optional<PackageRegex> regex;
    if (config.package_regex) {
        auto compiled = PackageRegex::compile(*config.package_regex);
        if (!compiled) return fail(Error::invalid_pattern("Invalid package_regex: " + compiled.error()));
        regex = std::move(*compiled);
    }
    return NamingEngine(std::move(config), std::move(regex));
}

// Splits at '/', trims each part and drops the empty ones. "A / B" gives "A" for Left, "B" for
// Right and "A - B" for Combine with the default separator. A name without a slash comes back
// untouched, not even trimmed.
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
    // A name made only of slashes and white space has no part to choose, so it is returned as it
    // came. This also guarantees that front() and back() below have an element.
    if (parts.empty()) return std::string(name);
    // Variables mode takes the last part and does not look at slash_mode.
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

// The convention's camera wins over the expression's, and that over the default components'. The
// text found is then swapped for its key in audio_camera_keys, or serves as the key itself when
// there is no entry. Nothing is returned only when no reading gives a camera.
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

// Gives the track identifier, with the label in front when there is one: "Boom" and "A01" make
// "Boom_A01". Each failed lookup falls back to the bare identifier. The camera comes as a callable
// because finding it may mean parsing the package name, which video tracks and unlabelled setups
// do not need.
template <typename CameraOf>
std::string NamingEngine::track_part(const MxfFile& file, CameraOf&& camera_of) const {
    std::string identifier = file.track.track_identifier();
    // Without labels in use the answer is the identifier whatever the camera is.
    if (file.track.track_type == TrackType::Video || !config_.use_audio_labels) return identifier;
    // A const reference serves both kinds of caller: a returned temporary lives as long as the
    // reference, and the group's stored camera is not copied.
    const std::optional<std::string>& camera = camera_of();
    if (!camera) return identifier;
    const auto labels = config_.audio_labels.find(*camera);
    if (labels == config_.audio_labels.end()) return identifier;
    const auto label = labels->second.find(identifier);
    if (label == labels->second.end()) return identifier;
    return label->second + "_" + identifier;
}

std::string NamingEngine::audio_track_identifier(const MxfFile& file) const {
    return track_part(file, [&] { return camera_for(file); });
}

Result<std::string> NamingEngine::generate_filename(const MxfFile& file, Resolution resolution) const {
    if (variables_mode()) return generate_variables_mode(file, resolution);
    return generate_package_name_mode(file, resolution);
}

// For the package "Show", high resolution and track "A01" the text before sanitising is
// "Show_Hi_A01.mxf". group_namer builds the part up to the track in the same way, so the two have
// to change together.
std::string NamingEngine::generate_package_name_mode(const MxfFile& file, Resolution resolution) const {
    std::string name = resolve_package_name(file.metadata.package_name);
    name += "_";
    if (config_.res_marker && resolution == Resolution::HiRes) name += "Hi_";
    else if (config_.res_marker && resolution == Resolution::LoRes) name += "Lo_";
    name += track_part(file, [&] { return camera_for(file); });
    name += ".mxf";
    return sanitize_filename(name);
}

Result<std::string> NamingEngine::generate_variables_mode(const MxfFile& file,
                                                          Resolution resolution) const {
    if (!config_.pattern) return fail(Error::invalid_pattern("Pattern required for variables mode"));
    const Readings readings = read_package_name(file.metadata.package_name);
    // The readings are already at hand, so the camera is taken from them instead of parsing the
    // name again through camera_for.
    const std::string track = track_part(file, [&] { return camera_from(readings); });
    return fill_pattern(file, resolution, readings, track);
}

Result<std::string> NamingEngine::fill_pattern(const MxfFile& file, Resolution resolution, const Readings& readings,
                                               const std::string& track) const {
    const VariableValues values{config_, file, resolution, readings, track};
    // Works on a copy, since the configured pattern serves every file.
    std::string text = *config_.pattern;
    // A value is computed only when its placeholder is still in the text; it may itself hold
    // later placeholders, which are then replaced in their turn.
    for (std::size_t i = 0; i < std::size(kPlaceholders); ++i)
        if (text.find(kPlaceholderTexts[i]) != std::string::npos)
            replace_all(text, kPlaceholderTexts[i], values.value(static_cast<Variable>(i)));
    // The name is cleaned before it is sanitised; append_variables_name followed by append_name
    // keeps the same order.
    return sanitize_filename(finish_variables_name(text, track));
}

// ---- names per group ----

namespace {

// The placeholders whose values differ between the files of one group.
enum class PerFile : std::uint8_t { Date, TimecodeIn, Track, Uuid };
constexpr std::size_t kPerFileCount = 4;

// Any variable not listed counts as the same for the whole group and is filled once, from an empty
// file. A variable that reads the file or its track must be listed here, or the group's names
// would lack its value.
std::optional<PerFile> per_file(Variable variable) {
    switch (variable) {
        case Variable::Date: return PerFile::Date;
        case Variable::TimecodeIn: return PerFile::TimecodeIn;
        case Variable::Track: return PerFile::Track;
        case Variable::Uuid: return PerFile::Uuid;
        default: return std::nullopt;
    }
}

// Stands in the group's filled pattern where a per-file value goes: a control character no
// placeholder holds, followed by the value's number.
constexpr char kMark = '\x01';

bool has_brace(std::string_view text) { return text.find_first_of("{}") != std::string_view::npos; }

}  // namespace

// What one group shares, filled by group_namer and afterwards only read by GroupNamer. It is valid
// only for files whose package name equals package_name, which append_name checks.
struct NamingEngine::GroupState {
    struct Piece {
        std::string text;            // fixed text, when slot is nothing
        std::optional<PerFile> slot;
    };

    std::string package_name;
    Resolution resolution;
    Readings readings;
    std::optional<std::string> camera;  // camera_from(readings)
    // Package-name mode: "<package>_" and the class marker.
    std::string head;
    // Variables mode: the pattern as the group fills it, cut where the per-file values go.
    // Without it (a pattern the cut cannot stand for) every file is filled from scratch.
    bool templated = false;
    std::vector<Piece> pieces;
    // Total length of the fixed pieces, the starting point for reserving the text's buffer.
    std::size_t fixed_size = 0;
    // {date} and {timecode_in} of a file whose header gives neither.
    std::string date_fallback;
    std::string timecode_fallback;
};

// In package-name mode the readings are needed only to find the camera for the labels, so without
// labels nothing is parsed. In variables mode a missing pattern is not reported here;
// append_variables_name fails for each file instead.
GroupNamer NamingEngine::group_namer(std::string_view package_name, Resolution resolution) const {
    auto state = std::make_shared<GroupState>();
    state->package_name = std::string(package_name);
    state->resolution = resolution;
    if (!variables_mode()) {
        state->head = resolve_package_name(package_name);
        state->head += "_";
        if (config_.res_marker && resolution == Resolution::HiRes) state->head += "Hi_";
        else if (config_.res_marker && resolution == Resolution::LoRes) state->head += "Lo_";
        if (config_.use_audio_labels) state->camera = camera_from(read_package_name(package_name));
        return GroupNamer(*this, std::move(state));
    }
    state->readings = read_package_name(package_name);
    state->camera = camera_from(state->readings);
    if (config_.pattern) fill_group_pattern(*state);
    return GroupNamer(*this, std::move(state));
}

// The substitution of fill_pattern with a mark for every per-file value. Its result stands for
// every file of the group as long as no placeholder can be formed across a per-file value:
// that takes a '{' before the value that no placeholder used up, so it would still be in the
// result, and values holding braces of their own, which the names check file by file.
// The substitution with a mark for every placeholder. A group's values without braces (or the
// mark) cannot take part in a later replacement, so the cut stands for every such group and the
// group fills it in one pass, without scanning the pattern again.
void NamingEngine::cut_pattern() {
    if (!variables_mode() || !config_.pattern) return;
    std::string text = *config_.pattern;
    if (text.find(kMark) != std::string::npos) return;
    // The letter after the mark is 'A' plus the variable's number, which the loop below turns back
    // into the number.
    for (std::size_t i = 0; i < std::size(kPlaceholders); ++i)
        replace_all(text, kPlaceholderTexts[i], std::string{kMark, static_cast<char>('A' + i)});
    // A '{' left over could still pair up with text from a value and form a placeholder, which a
    // fixed cut would miss. Such patterns get no layout and are substituted for each group.
    if (text.find('{') != std::string::npos) return;
    std::vector<PatternPiece> pieces;
    std::size_t start = 0;
    for (std::size_t mark = text.find(kMark); mark != std::string::npos; mark = text.find(kMark, start)) {
        if (mark > start) pieces.push_back({text.substr(start, mark - start)});
        pieces.push_back({{}, text[mark + 1] - 'A'});
        start = mark + 2;
    }
    if (start < text.size()) pieces.push_back({text.substr(start)});
    pattern_layout_ = std::move(pieces);
}

// First tries the layout from cut_pattern, then a substitution of its own for this group. If
// neither gives pieces that hold for every file, it leaves `templated` false and the names are
// filled from scratch.
void NamingEngine::fill_group_pattern(GroupState& state) const {
    static const MxfFile kNoFile;
    static const std::string kNoTrack;
    // The empty file has neither a header date nor a header timecode, so asking for those two in
    // finish() yields exactly what the package name offers, which is the fallback wanted.
    const VariableValues values{config_, kNoFile, state.resolution, state.readings, kNoTrack};
    bool used[kPerFileCount] = {};
    auto finish = [&] {
        for (const auto& piece : state.pieces) state.fixed_size += piece.text.size();
        // A file without the header's date or timecode takes what the package name gives.
        if (used[static_cast<std::size_t>(PerFile::Date)]) state.date_fallback = values.value(Variable::Date);
        if (used[static_cast<std::size_t>(PerFile::TimecodeIn)])
            state.timecode_fallback = values.value(Variable::TimecodeIn);
        state.templated = true;
    };
    if (pattern_layout_) {
        std::string fixed;
        bool fits = true;
        for (const PatternPiece& piece : *pattern_layout_) {
            if (piece.variable < 0) {
                fixed += piece.text;
                continue;
            }
            const auto variable = static_cast<Variable>(piece.variable);
            if (const auto slot = per_file(variable)) {
                // Adjacent fixed text and group values are gathered into one piece, written out
                // when a per-file slot interrupts them. The clear() afterwards matters because a
                // moved-from string has no guaranteed content.
                if (!fixed.empty()) state.pieces.push_back({std::move(fixed), std::nullopt});
                fixed.clear();
                state.pieces.push_back({{}, slot});
                used[static_cast<std::size_t>(*slot)] = true;
                continue;
            }
            const std::string value = values.value(variable);
            // A value with a brace may hold a placeholder that is still to be replaced, and one
            // pass over the layout would leave it in the name. The ordered substitution below
            // handles that case.
            if (has_brace(value) || value.find(kMark) != std::string::npos) {
                fits = false;
                break;
            }
            fixed += value;
        }
        if (fits) {
            if (!fixed.empty()) state.pieces.push_back({std::move(fixed), std::nullopt});
            finish();
            return;
        }
        // The first attempt may have stopped halfway, so its pieces and slots are dropped before
        // the second one begins.
        state.pieces.clear();
        std::fill(std::begin(used), std::end(used), false);
    }

    std::string text = *config_.pattern;
    if (text.find(kMark) != std::string::npos) return;
    for (std::size_t i = 0; i < std::size(kPlaceholders); ++i) {
        if (text.find(kPlaceholderTexts[i]) == std::string::npos) continue;
        const auto variable = static_cast<Variable>(i);
        if (const auto slot = per_file(variable)) {
            // Two characters and the terminator: for Track, whose number is 2, the mark is
            // followed by '2'. The per-file value itself never enters the text here, so its later
            // substitution is only stood in for.
            const char mark[] = {kMark, static_cast<char>('0' + static_cast<int>(*slot)), '\0'};
            replace_all(text, kPlaceholderTexts[i], mark);
            used[static_cast<std::size_t>(*slot)] = true;
            continue;
        }
        const std::string value = values.value(variable);
        // A mark inside a value would be read as a slot by the loop below. Nothing has been added
        // to `pieces` at this point, so the state stays cleanly untemplated.
        if (value.find(kMark) != std::string::npos) return;
        replace_all(text, kPlaceholderTexts[i], value);
    }
    if (text.find('{') != std::string::npos) return;

    std::size_t start = 0;
    for (std::size_t mark = text.find(kMark); mark != std::string::npos; mark = text.find(kMark, start)) {
        if (mark > start) state.pieces.push_back({text.substr(start, mark - start), std::nullopt});
        state.pieces.push_back({{}, static_cast<PerFile>(text[mark + 1] - '0')});
        start = mark + 2;
    }
    if (start < text.size()) state.pieces.push_back({text.substr(start), std::nullopt});
    finish();
}

Result<std::string> GroupNamer::name(const MxfFile& file) const {
    std::string name;
    VESK_TRY_VOID(append_name(name, file));
    return name;
}

Result<void> GroupNamer::append_name(std::string& out, const MxfFile& file) const {
    const NamingEngine::GroupState& state = *state_;
    const std::size_t start = out.size();
    // A file with another package name cannot use the group's head, camera or readings, so it gets
    // its name from the engine's full route, with the group's resolution.
    if (file.metadata.package_name != state.package_name) {
        out += VESK_TRY(engine_->generate_filename(file, state.resolution));
        return {};
    }
    if (engine_->variables_mode()) {
        VESK_TRY_VOID(append_variables_name(out, file));
    } else {
        out += state.head;
        out += engine_->track_part(file, [&]() -> const std::optional<std::string>& { return state.camera; });
        out += ".mxf";
    }
    // Only the part added by this call is sanitised; what the caller had in `out` before `start`
    // stays as it was.
    sanitize_filename_in_place(out, start);
    return {};
}

// date_from_last_modified through the engine's cut of the date format.
std::optional<std::string> GroupNamer::header_date(const MxfFile& file) const {
    const auto& layout = engine_->date_layout_;
    const auto& last_modified = file.metadata.last_modified;
    if (!layout || !last_modified) return date_from_last_modified(last_modified, engine_->config_.date_format);
    std::string_view text = *last_modified;
    text = text.substr(0, text.find_first_of("T "));
    // "YYYY-MM-DD" exactly: three pieces of four, two and two characters.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || text.find('-', 8) != std::string_view::npos)
        return date_from_last_modified(last_modified, engine_->config_.date_format);
    // In slot order: "2024-03-14" gives "2024", "24", "03" and "14", so the layout of "YYMMDD"
    // yields "240314".
    const std::string_view values[4] = {text.substr(0, 4), text.substr(2, 2), text.substr(5, 2), text.substr(8, 2)};
    // Letters such as 'Y' in a value could be taken up by a later replacement of the format, which
    // the cut layout does not reproduce, so these go through the stepwise route.
    if (text.find_first_of("YMD") != std::string_view::npos)
        return date_from_last_modified(last_modified, engine_->config_.date_format);
    std::string date;
    for (const auto& piece : *layout) date.append(piece.slot < 0 ? std::string_view(piece.text) : values[piece.slot]);
    return date;
}

// The name, not yet sanitised, appended to `out` (fill_pattern's names are sanitised already,
// which sanitising again keeps).
Result<void> GroupNamer::append_variables_name(std::string& out, const MxfFile& file) const {
    const NamingEngine::GroupState& state = *state_;
    const NamingEngine& engine = *engine_;
    if (!engine.config_.pattern) return fail(Error::invalid_pattern("Pattern required for variables mode"));
    const std::string track =
        engine.track_part(file, [&]() -> const std::optional<std::string>& { return state.camera; });
    auto from_scratch = [&]() -> Result<void> {
        out += VESK_TRY(engine.fill_pattern(file, state.resolution, state.readings, track));
        return {};
    };
    if (!state.templated) return from_scratch();

    // Kept between the two passes below, so that the date is formatted at most once per name
    // however often the pattern uses it.
    std::optional<std::string> date;
    // The returned views point into the file, the group state, `track` or `date`, all of which
    // outlive both passes.
    auto value_of = [&](PerFile slot) -> std::string_view {
        switch (slot) {
            case PerFile::Date:
                if (!date) {
                    date = header_date(file);
                    if (!date) date = state.date_fallback;
                }
                return *date;
            case PerFile::TimecodeIn:
                return file.metadata.timecode ? std::string_view(*file.metadata.timecode)
                                              : std::string_view(state.timecode_fallback);
            case PerFile::Track: return track;
            case PerFile::Uuid: return file.track.uuid ? std::string_view(*file.track.uuid) : std::string_view();
        }
        return {};
    };
    std::size_t size = state.fixed_size;
    // This pass checks every value before anything is written, so turning to from_scratch leaves
    // no half-built text in `out`. It adds up the length on the way.
    for (const auto& piece : state.pieces) {
        if (!piece.slot) continue;
        const std::string_view value = value_of(*piece.slot);
        // A brace in a value could close or open a placeholder with the text around it.
        if (has_brace(value)) return from_scratch();
        size += value.size();
    }
    // Cleared because it still holds the previous name; reusing the buffer saves an allocation for
    // each file. The text is assembled apart from `out` since the extension can be found only once
    // the whole of it is there.
    std::string& text = scratch_;
    text.clear();
    text.reserve(size);
    for (const auto& piece : state.pieces) {
        if (piece.slot) text.append(value_of(*piece.slot));
        else text.append(piece.text);
    }
    append_finished_name(out, text, track);
    return {};
}

}  // namespace vesk
