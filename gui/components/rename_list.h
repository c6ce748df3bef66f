#pragma once
// The Analysis column's package cards and their rename rows, windowed. A folder of a long show
// holds tens of thousands of files; the page holds only the cards near the part of the list in
// view (and of a long card, only its rows near the view). Each card is placed at its own offset
// inside a list as tall as all cards together, so the scroll bar, the scroll position and the
// keyboard's Page Down are those of the whole list. A card's height follows from what it holds
// (header, warning, rows of fixed heights), which lets the list be laid out here, without the
// page measuring anything.
#include <cstdint>
#include <string_view>
#include <vector>

#include "gui/state/job.h"
#include "gui/state/view_local.h"
#include "gui/state/view_records.h"
#include "gui/ui/node.h"

namespace vesk::components {

// Heights in pixels; the style sheet gives the same parts the same heights.
inline constexpr std::uint32_t kCardBorderPx = 2;       // the card's top and bottom border
inline constexpr std::uint32_t kGroupHeaderPx = 40;
inline constexpr std::uint32_t kEssenceWarningPx = 28;
inline constexpr std::uint32_t kRenameRowPx = 26;
inline constexpr std::uint32_t kCardGapPx = 10;
// Rendered beyond each edge of the view, so that a scroll step lands on rows already there
// while the page reports the new position.
inline constexpr std::uint32_t kWindowMarginPx = 1200;

std::uint64_t card_height(const GroupView& group);

struct RenameListLayout {
    std::vector<std::uint64_t> tops;  // each card's top, from the top of the list
    std::uint64_t height = 0;         // the whole list
};

RenameListLayout layout_rename_list(const std::vector<GroupView>& groups);

// A whole card, in the flow of its parent; key: the card's id, its rows are key-0, key-1, …
ui::Node group_card(const GroupView& group, std::string_view key);

// Rows [first_row, end_row) of a card keyed `key` (its rows are key-0, key-1, …), placed at
// `top`. The rows before first_row are one gap of their height.
ui::Node windowed_group_card(const GroupView& group, std::string_view key, std::uint64_t top, std::size_t first_row,
                             std::size_t end_row);

// The list of a job's cards as far as they reach into the viewport and its margins.
ui::Node rename_list(const std::vector<GroupView>& groups, JobId job, const AnalysisViewport& viewport);

}  // namespace vesk::components
