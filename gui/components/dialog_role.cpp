/*
 * Gives a finished dialog overlay its accessibility attributes. The overlay's first child is taken
 * as the dialog box, and the box's own h3 supplies the label.
 */
#include "gui/components/dialog_role.h"

namespace vesk::components {

namespace {

// The text of the box's first heading, or empty.
std::string heading_text(const ui::Node& box) {
    for (const ui::Node& child : box.children()) {
        // Only direct children count; a heading nested deeper is not found.
        if (child.is_text() || child.tag() != "h3") continue;
        std::string text;
        for (const ui::Node& part : child.children()) {
            if (part.is_text()) text += part.text();
        }
        return text;
    }
    return {};
}

}  // namespace

ui::Node as_dialog(ui::Node overlay) {
    // Without an element as first child there is no box to mark, so the overlay goes back
    // unchanged.
    if (overlay.is_text() || overlay.children().empty() || overlay.children().front().is_text()) return overlay;
    ui::Node out = ui::el(overlay.tag());
    for (const ui::Attribute& a : overlay.attributes()) out.attr(a.name, a.value);
    bool first = true;
    for (const ui::Node& child : overlay.children()) {
        if (!first) {
            out.add(child);
            continue;
        }
        first = false;
        ui::Node box = child;
        box.attr("role", "dialog").attr("aria-modal", "true");
        // A missing or empty heading leaves the label out.
        if (std::string title = heading_text(child); !title.empty()) box.attr("aria-label", std::move(title));
        out.add(std::move(box));
    }
    return out;
}

}  // namespace vesk::components
