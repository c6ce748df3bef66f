#include "core/naming/unicode_text.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(UnicodeText, TrimsTheWhiteSpaceSetOnly) {
    EXPECT_EQ(trim_unicode_white_space(" \t\n\v\f\r\u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000x y\u3000 "),
              "x y");
    EXPECT_EQ(trim_unicode_white_space("\u200Bx\uFEFF"), "\u200Bx\uFEFF");  // not White_Space
    EXPECT_EQ(trim_unicode_white_space("   "), "");
    EXPECT_EQ(trim_unicode_white_space(" \xC2 "), "\xC2");  // a truncated sequence is kept
}

TEST(UnicodeText, ReplacesMalformedSequences) {
    EXPECT_EQ(to_valid_utf8("caf\u00E9 \U0001F600"), "caf\u00E9 \U0001F600");
    EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\uFFFD" "b");
    EXPECT_EQ(to_valid_utf8("\xE2\x82"), "\uFFFD");           // truncated: one replacement
    EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");  // surrogate
    EXPECT_EQ(to_valid_utf8("\xC0\xAF"), "\uFFFD\uFFFD");     // overlong
    EXPECT_EQ(to_valid_utf8("\xF4\x90\x80\x80"), "\uFFFD\uFFFD\uFFFD\uFFFD");  // above U+10FFFF
}

TEST(UnicodeText, CutsByCharacters) {
    EXPECT_EQ(first_chars("\u00E9a\u00E9", 2), "\u00E9a");
    EXPECT_EQ(last_chars("\u00E9a\u00E9", 2), "a\u00E9");
    EXPECT_EQ(first_chars("ab", 5), "ab");
    EXPECT_EQ(last_chars("ab", 5), "ab");
}

}  // namespace
}  // namespace vesk
