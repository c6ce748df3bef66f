#pragma once
// Material Icons drawn as ligatures: the element's text is the icon's name.
#include <string>

#include "gui/ui/node.h"

namespace vesk::components {

// px: 13, 16 or 18 (the sizes the stylesheet defines). Hidden from assistive technology, which
// would read the ligature's name ("expand_more"): a button names itself by its text or title.
inline ui::Node icon(std::string name, int px) {
    return ui::el("span")
        .cls("material-icons icon-" + std::to_string(px))
        .attr("aria-hidden", "true")
        .text(std::move(name));
}

}  // namespace vesk::components
