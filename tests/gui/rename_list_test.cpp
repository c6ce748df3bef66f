// The windowed rename list: cards are laid out from their contents alone, and only the cards
// and rows that reach into the view and its margins are rendered, wherever the view is.
#include "gui/components/rename_list.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/ui/render.h"

namespace vesk {
namespace {

using namespace components;

GroupView group(std::size_t rows, bool missing = false) {
    GroupView g;
    g.package_name = "A001C003_240314_R1AB";
    g.resolution = "HiRes";
    g.resolution_class = "hires";
    if (missing) g.missing = "1 of 3 essences missing";
    for (std::size_t i = 0; i < rows; ++i)
        g.items.push_back({fmt::format("A{:02}", i + 1), fmt::format("old{}.mxf", i), fmt::format("new{}.mxf", i), false});
    return g;
}

// The ids of every rename row in the rendered list, in document order.
std::vector<std::string> row_ids(const ui::Node& list) {
    std::vector<std::string> out;
    std::function<void(const ui::Node&)> walk = [&](const ui::Node& n) {
        const std::string* cls = n.attribute("class");
        if (cls && cls->starts_with("rename-row")) out.push_back(*n.attribute("id"));
        for (const ui::Node& c : n.children()) walk(c);
    };
    walk(list);
    return out;
}

// The reason comes from the file's bytes as the analysis described them; whatever it holds, the
// row shows it as text (and in its tooltip), never as markup, and keeps the row's fixed height.
TEST(RenameList, AnIncompleteRowShowsItsReasonAsText) {
    GroupView g = group(2);
    g.items[1].incomplete = "the essence holds <img src=x onerror=alert(1)> & less";
    const std::string html = ui::render_html(group_card(g, "group-1-0"));
    EXPECT_EQ(html.find("<img"), std::string::npos) << html;
    EXPECT_NE(html.find(">⚠ the essence holds &lt;img src=x onerror=alert(1)&gt; &amp; less<"), std::string::npos) << html;
    EXPECT_NE(html.find("title=\"Incomplete file: the essence holds &lt;img"), std::string::npos) << html;
    EXPECT_NE(html.find("class=\"rename-row incomplete\""), std::string::npos) << html;
    EXPECT_EQ(html.find("incomplete-warning"), html.rfind("incomplete-warning"));  // the other row has none
    EXPECT_EQ(card_height(g), card_height(group(2)));
}

TEST(RenameList, CardsAreLaidOutFromTheirContents) {
    std::vector<GroupView> groups{group(3), group(2, true), group(1)};
    RenameListLayout layout = layout_rename_list(groups);
    const std::uint64_t first = kCardBorderPx + kGroupHeaderPx + 3 * kRenameRowPx;
    const std::uint64_t second = kCardBorderPx + kGroupHeaderPx + kEssenceWarningPx + 2 * kRenameRowPx;
    const std::uint64_t third = kCardBorderPx + kGroupHeaderPx + kRenameRowPx;
    EXPECT_EQ(layout.tops, (std::vector<std::uint64_t>{0, first + kCardGapPx, first + second + 2 * kCardGapPx}));
    EXPECT_EQ(layout.height, first + second + third + 2 * kCardGapPx);
    // The list is as tall as every card together, so the scroll bar is that of the whole list.
    std::string html = ui::render_html(rename_list(groups, 7, {}));
    EXPECT_NE(html.find(fmt::format("height: {}px", layout.height)), std::string::npos) << html;
}

struct WindowCase {
    const char* name;
    std::size_t cards;
    std::size_t rows_per_card;
    std::uint64_t top;  // UINT64_MAX: the very end of the list
    std::uint32_t height;
    const char* expected_row;  // a row that must be rendered
};

class RenameListWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(RenameListWindow, RendersOnlyTheRowsNearTheView) {
    const WindowCase& c = GetParam();
    std::vector<GroupView> groups(c.cards, group(c.rows_per_card));
    const RenameListLayout layout = layout_rename_list(groups);
    const std::uint64_t top = c.top == UINT64_MAX ? layout.height - c.height : c.top;
    ui::Node list = rename_list(groups, 3, {static_cast<std::uint32_t>(top), c.height});
    std::vector<std::string> ids = row_ids(list);
    ASSERT_FALSE(ids.empty());
    EXPECT_NE(std::find(ids.begin(), ids.end(), c.expected_row), ids.end()) << ids.front() << " … " << ids.back();
    // Never more than the view and its margins hold (plus the partial rows at either edge).
    const std::size_t most = (c.height + 2 * kWindowMarginPx) / kRenameRowPx + 2 * c.cards;
    EXPECT_LE(ids.size(), std::min(most, c.cards * c.rows_per_card));
    // Every rendered card sits where the layout puts it.
    for (const ui::Node& card : list.children()) {
        const std::string id = *card.attribute("id");
        const std::size_t index = std::stoul(id.substr(id.rfind('-') + 1));
        EXPECT_NE(card.attribute("data-vesk-style")->find(fmt::format("top: {}px;", layout.tops[index])), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenameListWindow,
    ::testing::Values(
        WindowCase{"small_job_whole", 4, 3, 0, 900, "group-3-3-2"},
        WindowCase{"top_of_fifty_thousand", 12500, 4, 0, 900, "group-3-0-0"},
        WindowCase{"end_of_fifty_thousand", 12500, 4, UINT64_MAX, 900, "group-3-12499-3"},
        WindowCase{"middle_of_fifty_thousand", 12500, 4, 700000, 900, "group-3-4487-0"},
        WindowCase{"inside_one_long_card", 1, 50000, 26u * 30000, 900, "group-3-0-30000"},
        WindowCase{"end_of_one_long_card", 1, 50000, UINT64_MAX, 900, "group-3-0-49999"}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(RenameList, RowsBeforeTheWindowOfALongCardAreOneGapOfTheirHeight) {
    std::vector<GroupView> groups{group(10000)};
    ui::Node list = rename_list(groups, 1, {26u * 5000, 900});
    const ui::Node& card = list.children().front();
    std::vector<std::string> ids = row_ids(list);
    const std::size_t first = std::stoul(ids.front().substr(ids.front().rfind('-') + 1));
    bool gap = false;
    for (const ui::Node& c : card.children()) {
        const std::string* cls = c.attribute("class");
        if (cls && *cls == "rename-gap") {
            gap = true;
            EXPECT_EQ(*c.attribute("data-vesk-style"), fmt::format("height: {}px", first * kRenameRowPx));
        }
    }
    EXPECT_TRUE(gap);
    EXPECT_GT(first, 4000u);
}

TEST(RenameList, AViewBeyondTheEndShowsTheEnd) {
    // A viewport left over from a longer list (another job, or names that shrank).
    std::vector<GroupView> groups(5, group(2));
    std::vector<std::string> ids = row_ids(rename_list(groups, 2, {5000000, 900}));
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), "group-2-4-1");
}

}  // namespace
}  // namespace vesk
