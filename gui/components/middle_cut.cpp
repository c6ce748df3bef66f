/*
 * Splits a name into a start and an end span by counting code points back from the last byte,
 * leaving the actual cutting to the stylesheet.
 */
#include "gui/components/middle_cut.h"

namespace vesk::components {

using ui::el;

std::size_t kept_end_offset(std::string_view text) {
    std::size_t kept = 0;
    for (std::size_t at = text.size(); at-- > 0;) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: the code point starts earlier
        if (++kept == kKeptEndCodePoints) return at;
    }
    return 0;
}

ui::Node middle_cut(std::string css_class, const std::string& text) {
    ui::Node span = el("span").cls(std::move(css_class) + " middle-cut").title(text);
    const std::size_t end = kept_end_offset(text);
    // Zero also covers exactly 16 code points: nothing precedes the kept end, so one span is
    // enough.
    if (end == 0) return std::move(span).text(text);
    return std::move(span)
        .add(el("span").cls("cut-start").text(text.substr(0, end)))
        .add(el("span").cls("cut-end").text(text.substr(end)));
}

}  // namespace vesk::components
