#include "core/naming/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk {
namespace {

// Texts added beyond the expected count (the table grows), texts sharing long prefixes, the
// empty text: every one found with its first value, a second insert keeping the first.
TEST(TextTable, FindsEveryTextWithItsFirstValueAsItGrows) {
    std::vector<std::string> texts{""};
    for (int i = 0; i < 5'000; ++i) texts.push_back("/media/SHOW/CARD_0314/A001C" + std::to_string(i) + ".mxf");
    TextTable<std::size_t> table(10);
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(table.insert(texts[i], i), nullptr) << texts[i];
    EXPECT_EQ(table.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t* again = table.insert(texts[i], 99'999);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(*again, i);
        ASSERT_NE(table.find(texts[i]), nullptr);
        EXPECT_EQ(*table.find(texts[i]), i);
    }
    EXPECT_EQ(table.find("/media/SHOW/CARD_0314/A001C5000.mxf"), nullptr);
    EXPECT_EQ(table.find("/media/SHOW/CARD_0314/A001C1.mx"), nullptr);
    EXPECT_EQ(table.size(), texts.size());
}

}  // namespace
}  // namespace vesk
