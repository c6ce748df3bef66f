/*
 * Decides once per dictionary element whether its leaf is kept, so later questions by element
 * index are array lookups; other names take the same test on demand.
 */
#include "core/mxf/regxml/leaf_filter.h"

#include <algorithm>

namespace vesk::regxml {

LeafFilter::LeafFilter(const Dictionary& dictionary, std::span<const std::string_view> names,
                       std::span<const std::string_view> suffixes)
    : dictionary_(dictionary), names_(names.begin(), names.end()), suffixes_(suffixes.begin(), suffixes.end()) {
    for (const auto& name : names_)
        if (name.size() < kShortName) name_lengths_.set(name.size());
    elements_.resize(dictionary.element_count());
    // Runs last because keeps_name reads the names, suffixes and length bits.
    for (std::size_t i = 0; i < elements_.size(); ++i)
        elements_[i] = keeps_name(dictionary.element(static_cast<int>(i)).symbol) ? 1 : 0;
}

bool LeafFilter::keeps_name(std::string_view name) const {
    // A clear bit rules out the exact names only; suffixes are still tried.
    const bool may_be_named = name.size() >= kShortName || name_lengths_.test(name.size());
    return (may_be_named && std::ranges::any_of(names_, [&](const std::string& n) { return n == name; })) ||
           std::ranges::any_of(suffixes_, [&](const std::string& s) { return name.ends_with(s); });
}

}  // namespace vesk::regxml
