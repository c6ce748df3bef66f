/*
 * Works out the help's order of the placeholders at compile time and checks user patterns against
 * the same table. The static_asserts stop the build when the table and the enumeration, or the
 * table and the help order, disagree. Pattern checking only reports; it neither changes nor
 * rejects a pattern.
 */
#include "core/naming/placeholders.h"

#include <algorithm>

#include <fmt/format.h>

namespace vesk {

namespace {

constexpr bool indexed_by_variable() {
    for (std::size_t i = 0; i < kPlaceholders.size(); ++i)
        if (static_cast<std::size_t>(kPlaceholders[i].variable) != i) return false;
    return true;
}
static_assert(indexed_by_variable(), "kPlaceholders is indexed by Variable");

// An entry forgotten here would be value-initialised to Variable::Prefix, which then counts twice
// and fails the assertion below.
constexpr std::array<Variable, kPlaceholders.size()> kListedOrder{
    Variable::Prefix, Variable::Date, Variable::TimecodeIn, Variable::Camera, Variable::Project,
    Variable::Series, Variable::Rx, Variable::Group, Variable::PackagePrefix, Variable::Take,
    Variable::Original8, Variable::Resolution, Variable::Track, Variable::PackageName, Variable::Uuid,
};

constexpr bool lists_each_once() {
    for (const Placeholder& p : kPlaceholders)
        if (std::count(kListedOrder.begin(), kListedOrder.end(), p.variable) != 1) return false;
    return true;
}
static_assert(lists_each_once(), "the help lists every placeholder once");

constexpr std::array<Placeholder, kPlaceholders.size()> listed() {
    std::array<Placeholder, kPlaceholders.size()> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kPlaceholders[static_cast<std::size_t>(kListedOrder[i])];
    return out;
}
constexpr auto kListed = listed();

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const Placeholder> listed_placeholders() { return kListed; }

// The comparison is exact, braces and case included: "take" and "{Take}" are both unknown.
bool is_placeholder(std::string_view token) {
    return std::ranges::any_of(kPlaceholders, [&](const Placeholder& p) { return p.text == token; });
}

std::vector<std::string> pattern_problems(std::string_view pattern) {
    std::vector<std::string> problems;
    std::size_t at = 0;
    while ((at = pattern.find('{', at)) != std::string_view::npos) {
        std::size_t close = pattern.find('}', at + 1);
        std::size_t reopen = pattern.find('{', at + 1);
        // A '{' before the next '}' leaves the first one unclosed. In "{a{take}" (at 0, reopen 2,
        // close 7) only "{a" is reported, and the scan resumes at 2, where "{take}" is recognised.
        if (close == std::string_view::npos || (reopen != std::string_view::npos && reopen < close)) {
            problems.push_back(fmt::format("Unclosed brace: \"{}\" has no closing '}}' — it stays in the names as written",
                                           pattern.substr(at, (reopen == std::string_view::npos ? pattern.size() : reopen) - at)));
            at = reopen == std::string_view::npos ? pattern.size() : reopen;
            continue;
        }
        std::string_view token = pattern.substr(at, close - at + 1);
        if (!is_placeholder(token))
            problems.push_back(fmt::format("Unknown placeholder {} — it stays in the names as written", token));
        at = close + 1;
    }
    return problems;
}

}  // namespace vesk
