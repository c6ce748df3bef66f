/*
 * Turns the groups of a job into package cards and, for a windowed list, builds only the part near
 * the viewport. A layout pass gives each card a top and a height from the pixel constants alone;
 * the window is then cut from those numbers, first by card, then by row. Arithmetic and markup
 * have to agree: a part added to a card must also be counted in card_height, and in rows_offset if
 * it sits above the rows.
 */
#include "gui/components/rename_list.h"

#include <algorithm>

#include <fmt/format.h>

#include "gui/components/middle_cut.h"

namespace vesk::components {

using ui::el;

namespace {

ui::Node card_header(const GroupView& group) {
    ui::Node header = el("div").cls("group-header").add(el("span").cls("package-name").text(group.package_name));
    if (group.codec) header.add(el("span").cls("res-badge codec").text(*group.codec));
    if (group.sound) header.add(el("span").cls("res-badge sound").text(*group.sound));
    header.add(el("span").cls(fmt::format("res-badge {}", group.resolution_class)).text(group.resolution));
    return header;
}

// A file that stopped short of what its header promises is still renamed, but the row says why
// it may not play: the reason in full on hover and to screen readers, cut to the row's width.
ui::Node incomplete_warning(const std::string& reason) {
    const std::string text = "Incomplete file: " + reason;
    return el("span").cls("incomplete-warning").title(text).attr("aria-label", text).text("⚠ " + reason);
}

// The warning goes inside the row and adds no height of its own: card_height counts kRenameRowPx
// for a row whether or not it is incomplete.
ui::Node rename_row(const PlanItemView& item, std::string id) {
    std::string classes = item.conflict ? "rename-row conflict" : "rename-row";
    if (item.incomplete) classes += " incomplete";
    ui::Node row = el("div")
                       .id(std::move(id))
                       .cls(classes)
                       .add(el("span").cls("track").text(item.track))
                       .add(middle_cut("old-name", item.original_name))
                       .add(el("span").cls("arrow").text("→"))
                       .add(middle_cut("new-name", item.new_name));
    if (item.incomplete) row.add(incomplete_warning(*item.incomplete));
    return row;
}

ui::Node card_shell(const GroupView& group, std::string_view key) {
    ui::Node card = el("div").id(std::string(key)).cls("group-card").add(card_header(group));
    if (group.missing)
        card.add(el("div").cls("essence-warning").text(fmt::format("⚠ {} — the package may be incomplete", *group.missing)));
    return card;
}

// Where a card's first row starts, from the card's top.
std::uint64_t rows_offset(const GroupView& group) {
    // Half the border constant, because only the top edge lies above the rows: 1 + 40 = 41 without
    // a warning, 69 with one.
    return kCardBorderPx / 2 + kGroupHeaderPx + (group.missing ? kEssenceWarningPx : 0);
}

}  // namespace

// Three rows without a warning give 2 + 40 + 3 * 26 = 120; the warning makes it 148.
std::uint64_t card_height(const GroupView& group) {
    return kCardBorderPx + kGroupHeaderPx + (group.missing ? kEssenceWarningPx : 0) +
           std::uint64_t{kRenameRowPx} * group.items.size();
}

RenameListLayout layout_rename_list(const std::vector<GroupView>& groups) {
    RenameListLayout layout;
    layout.tops.reserve(groups.size());
    std::uint64_t y = 0;
    for (const GroupView& g : groups) {
        // The gap goes between cards only. Cards of 3 rows and 1 row get the tops 0 and 130, and
        // the list is 130 + 68 = 198 high.
        if (!layout.tops.empty()) y += kCardGapPx;
        layout.tops.push_back(y);
        y += card_height(g);
    }
    layout.height = y;
    return layout;
}

ui::Node group_card(const GroupView& group, std::string_view key) {
    ui::Node card = card_shell(group, key);
    for (std::size_t i = 0; i < group.items.size(); ++i) card.add(rename_row(group.items[i], fmt::format("{}-{}", key, i)));
    return card;
}

ui::Node windowed_group_card(const GroupView& group, std::string_view key, std::uint64_t top, std::size_t first_row,
                             std::size_t end_row) {
    // The height is that of all the card's rows, however few are built, so it matches the tops
    // given to the cards below.
    ui::Node card = card_shell(group, key).style(fmt::format("top: {}px; height: {}px", top, card_height(group)));
    // The caller works end_row out from the view alone, so it may lie past the last row.
    end_row = std::min(end_row, group.items.size());
    // With no row in the window the gap is left out too; the fixed height alone then holds the
    // card's place.
    if (first_row > 0 && first_row < end_row)
        card.add(el("div").cls("rename-gap").style(fmt::format("height: {}px", first_row * std::uint64_t{kRenameRowPx})));
    // Ids count from the card's first row, not the window's, so a row keeps its id while the
    // window moves over it.
    for (std::size_t i = first_row; i < end_row; ++i) card.add(rename_row(group.items[i], fmt::format("{}-{}", key, i)));
    return card;
}

ui::Node rename_list(const std::vector<GroupView>& groups, JobId job, const AnalysisViewport& viewport) {
    const RenameListLayout layout = layout_rename_list(groups);
    // A position past the end, as after the list has shrunk, is pulled back to the end so that the
    // window still covers the last rows.
    const std::uint64_t top = std::min<std::uint64_t>(viewport.top, layout.height);
    // The values are unsigned: near the top of the list the plain subtraction would wrap around to
    // a huge offset.
    const std::uint64_t lo = top > kWindowMarginPx ? top - kWindowMarginPx : 0;
    const std::uint64_t hi = top + viewport.height + kWindowMarginPx;

    ui::Node list = el("div")
                        .id(fmt::format("rename-list-{}", job))
                        .cls("rename-list")
                        .attr("data-viewport", "set_analysis_viewport")
                        .style(fmt::format("height: {}px", layout.height));
    // The first card that reaches below lo: the one before the first card starting after it.
    auto after = std::upper_bound(layout.tops.begin(), layout.tops.end(), lo);
    // The first top is 0, so upper_bound returns begin only for an empty list, and the loop below
    // then does not run.
    std::size_t i = after == layout.tops.begin() ? 0 : static_cast<std::size_t>(after - layout.tops.begin()) - 1;
    for (; i < groups.size() && layout.tops[i] < hi; ++i) {
        const GroupView& g = groups[i];
        const std::uint64_t card_top = layout.tops[i];
        // lo may fall into the gap after this card: with a card from 0 to 120, the next at 130 and
        // lo at 125, the search lands on the first card, which is already out of the window.
        if (card_top + card_height(g) <= lo) continue;
        const std::uint64_t rows_top = card_top + rows_offset(g);
        // The start rounds down and the end rounds up, so rows cut by an edge are included. For a
        // card at 0 without a warning, lo 3800 and hi 7000 give first = 3759 / 26 = 144 and end =
        // 268.
        const std::size_t first = lo > rows_top ? static_cast<std::size_t>((lo - rows_top) / kRenameRowPx) : 0;
        const std::size_t end =
            hi > rows_top ? static_cast<std::size_t>((hi - rows_top + kRenameRowPx - 1) / kRenameRowPx) : 0;
        // Keyed by position: the page then pairs every card and row with its old self at once
        // instead of searching the siblings for a likely match.
        list.add(windowed_group_card(g, fmt::format("group-{}-{}", job, i), card_top, first, end));
    }
    return list;
}

}  // namespace vesk::components
