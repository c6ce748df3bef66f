#pragma once
// The page is split into top-level regions (header, the three columns, the modal layer, the
// footer). After a render only the regions whose HTML changed are sent; the page morphs each
// one in place.
#include <map>
#include <string>
#include <vector>

namespace vesk::ui {

struct Region {
    std::string id;    // the id of the region's root element
    std::string html;  // the region's root element, rendered

    bool operator==(const Region&) const = default;
};

class RegionCache {
public:
    // The regions whose HTML differs from what was last recorded (all of them after reset),
    // in the given order; records the new HTML.
    std::vector<Region> changed(const std::vector<Region>& regions);
    void reset() { sent_.clear(); }

private:
    std::map<std::string, std::string> sent_;
};

// {"type":"patch","regions":[{"id":…,"html":…},…]}, the text window.vesk.receive takes.
std::string patch_message(const std::vector<Region>& regions);

}  // namespace vesk::ui
