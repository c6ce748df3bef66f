#include "gui/components/about_dialog.h"

#include "gui/components/about_info.h"
#include "gui/components/modal.h"

namespace vesk::components {

using ui::el;

namespace {

ui::Node credit_row(const Credit& credit) {
    return el("li")
        .cls("about-credit")
        .add(el("strong").text(std::string(credit.name)))
        .add(el("span").text(" — " + std::string(credit.role) + " "))
        .add(el("span").cls("learn-hint").text("(" + std::string(credit.licence) + ")"));
}

}  // namespace

ui::Node about_dialog_view(const AppState&) {
    ui::Node list = el("ul").cls("about-credits").attr("aria-label", "Credits");
    for (const Credit& credit : credits()) list.add(credit_row(credit));
    ui::Node modal = modal_box("about-modal", "About Vesk")
                         .add(el("p").cls("modal-sub").text("Version " + std::string(program_version())))
                         .add(el("p").cls("about-licence").text(std::string(licence_text())))
                         .add(el("h4").text("Credits"))
                         .add(std::move(list))
                         .add(modal_actions().add(el("button")
                                                      .cls("btn primary")
                                                      .on("click", "close_info_window")
                                                      .attr("data-dialog-key", "Enter Escape")
                                                      .text("Close")));
    return modal_overlay(std::move(modal));
}

}  // namespace vesk::components
