/*
 * Compares freshly rendered regions with the HTML last recorded for each id, and packs a list of
 * regions into the JSON patch message for the page.
 */
#include "gui/ui/regions.h"

#include <nlohmann/json.hpp>

namespace vesk::ui {

std::vector<Region> RegionCache::changed(const std::vector<Region>& regions) {
    std::vector<Region> out;
    for (const Region& r : regions) {
        // A new id is stored by try_emplace and reported; a known one is reported only if its HTML
        // differs.
        auto [it, inserted] = sent_.try_emplace(r.id, r.html);
        if (inserted) {
            out.push_back(r);
        } else if (it->second != r.html) {
            it->second = r.html;
            out.push_back(r);
        }
    }
    return out;
}

std::string patch_message(const std::vector<Region>& regions) {
    nlohmann::json list = nlohmann::json::array();
    for (const Region& r : regions) list.push_back({{"id", r.id}, {"html", r.html}});
    // Invalid UTF-8 (never expected: components hold valid text) is replaced rather than thrown.
    return nlohmann::json{{"type", "patch"}, {"regions", std::move(list)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vesk::ui
