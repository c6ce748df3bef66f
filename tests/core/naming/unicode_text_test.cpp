/*
 * Checks that first_chars and last_chars count characters, not bytes, and return a shorter text
 * whole.
 */
#include "core/naming/unicode_text.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(UnicodeText, CutsByCharacters) {
    EXPECT_EQ(first_chars("\u00E9a\u00E9", 2), "\u00E9a");
    EXPECT_EQ(last_chars("\u00E9a\u00E9", 2), "a\u00E9");
    EXPECT_EQ(first_chars("ab", 5), "ab");
    EXPECT_EQ(last_chars("ab", 5), "ab");
}

}  // namespace
}  // namespace vesk
