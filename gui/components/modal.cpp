/*
 * Supplies the dialog frame in pieces: callers chain content and a button row onto the box, then
 * move it into the overlay.
 */
#include "gui/components/modal.h"

namespace vesk::components {

using ui::el;

ui::Node modal_box(std::string_view kind, std::string title) {
    return el("div").cls("modal " + std::string(kind)).add(el("h3").cls("modal-title").text(std::move(title)));
}

ui::Node modal_overlay(ui::Node box) { return el("div").cls("modal-overlay").add(std::move(box)); }

ui::Node modal_actions() { return el("div").cls("modal-actions"); }

}  // namespace vesk::components
