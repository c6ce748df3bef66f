/*
 * Checks two helpers of the web host: the making and comparing of access tokens, and the splitting
 * of a folder chooser's colon-separated answer into paths.
 */
#include <gtest/gtest.h>

#include <set>

#include "gui/host/web/access_token.h"
#include "gui/host/web/picked_folders.h"

namespace {

using vesk::web::picked_folders;
using Paths = std::vector<std::filesystem::path>;

TEST(AccessToken, Is128RandomBitsAsHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::optional<std::string> token = vesk::web::make_access_token();
        ASSERT_TRUE(token);
        // 128 bits at 4 bits per hex digit make 32 characters.
        EXPECT_EQ(token->size(), 32u);
        EXPECT_EQ(token->find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(*token);
    }
    // A set drops duplicates, so 20 entries mean that no token came up twice.
    EXPECT_EQ(seen.size(), 20u);
}

TEST(AccessToken, OnlyTheSameTextIsEqual) {
    EXPECT_TRUE(vesk::web::tokens_equal("0123abcd", "0123abcd"));
    // Covers empty, one character short, one too long, a different first or last character, and
    // letter case.
    for (const char* other : {"", "0123abc", "0123abcde", "1123abcd", "0123abce", "0123ABCD"}) {
        EXPECT_FALSE(vesk::web::tokens_equal("0123abcd", other)) << other;
    }
}

TEST(PickedFolders, ColonSeparatedPathsInOrder) {
    EXPECT_EQ(picked_folders("/m/B:/m/A", true), (Paths{"/m/B", "/m/A"}));
    // Empty pieces between colons are dropped, so this gives two paths.
    EXPECT_EQ(picked_folders("::/m/B::/m/A:", true), (Paths{"/m/B", "/m/A"}));
    EXPECT_EQ(picked_folders("/m/with space", true), (Paths{"/m/with space"}));
}

TEST(PickedFolders, EmptyMeansCancelAndSingleChoiceTakesTheFirst) {
    EXPECT_TRUE(picked_folders("", true).empty());
    EXPECT_TRUE(picked_folders(":", false).empty());
    EXPECT_EQ(picked_folders("/dest:/other", false), (Paths{"/dest"}));
}

}  // namespace
