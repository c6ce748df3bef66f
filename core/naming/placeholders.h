#pragma once
// The placeholders of variables mode, defined once: the engine replaces them, the window lists
// and explains them and points out what a pattern holds besides them, vesk-cli documents them.
//
//   for (const Placeholder& p : listed_placeholders()) ...   // as the help lists them
//   is_placeholder("{take}")                                   // true
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// In the order the engine replaces them: a value may itself hold a later placeholder, which is
// then replaced in its turn.
enum class Variable {
    Prefix, Date, TimecodeIn, Camera, Project, Series, Rx, Group, PackagePrefix, Take, Original8,
    Resolution, PackageName, Track, Uuid,
};

struct Placeholder {
    Variable variable;
    std::string_view text;  // "{take}"
    std::string_view description;
};

// Indexed by Variable.
inline constexpr std::array<Placeholder, 15> kPlaceholders{{
    {Variable::Prefix, "{prefix}", "Static prefix typed above"},
    {Variable::Date, "{date}", "Encoded date or package date"},
    {Variable::TimecodeIn, "{timecode_in}", "Start timecode"},
    {Variable::Camera, "{camera}", "Camera / angle identifier"},
    {Variable::Project, "{project}", "Project segment from Wizard"},
    {Variable::Series, "{series}", "Series segment from Wizard"},
    {Variable::Rx, "{rx}", "Record / episode segment from Wizard"},
    {Variable::Group, "{group}", "Group from package regex"},
    {Variable::PackagePrefix, "{package_prefix}", "Project, regex prefix, or EVS prefix"},
    {Variable::Take, "{take}", "Take from Wizard or EVS"},
    {Variable::Original8, "{original_8}", "Legacy prefix_camera identifier"},
    {Variable::Resolution, "{resolution}", "HiRes / LoRes / etc."},
    {Variable::PackageName, "{package_name}", "Package name after the '/' rule"},
    {Variable::Track, "{track}", "Track identifier, e.g. V01 / A01"},
    {Variable::Uuid, "{uuid}", "Hexadecimal identifier ending the file name"},
}};

// Every placeholder once, in the order the help lists them (the track before the package name,
// the pieces of a name before the name as a whole).
std::span<const Placeholder> listed_placeholders();

bool is_placeholder(std::string_view token);

// What in a pattern the engine will not replace: placeholders it does not know and braces that
// are never closed. The names still keep such text as written; the window points it out.
std::vector<std::string> pattern_problems(std::string_view pattern);

}  // namespace vesk
