/*
 * Checks the UTF-8 helpers: finding the first bad sequence, replacing broken bytes, decoding step
 * by step and trimming white space. The replacement table is shared by the lossy conversion and
 * the decoder, so the two cannot drift apart on where one broken piece ends and the next begins.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(Utf8, FindsTheFirstBadSequence) {
    EXPECT_TRUE(is_utf8("plain \u00e9\u4e2d\U0001F600"));
    EXPECT_EQ(utf8_error("0123456789abcdef\x80")->valid_up_to, 16u);  // past the sixteen-at-a-time run
    EXPECT_EQ(utf8_error("01234567\x80")->valid_up_to, 8u);            // past the word-at-a-time run
    // The literal is split because a hex escape swallows each hex digit after it, and the "c"
    // would join \xff.
    const auto bad = utf8_error("ab\xff" "cd");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->message(), "invalid utf-8 sequence of 1 bytes from index 2");
    // E4 B8 is a sound start of a three-byte character, so at the end of the text it is
    // incomplete; with "x" after it, as on the next line, it can no longer be finished and is
    // invalid.
    EXPECT_EQ(utf8_error("ab\xe4\xb8")->message(), "incomplete utf-8 byte sequence from index 2");
    EXPECT_EQ(utf8_error("ab\xe4\xb8x")->message(), "invalid utf-8 sequence of 2 bytes from index 2");
    EXPECT_FALSE(is_utf8("\xc0\xaf"));      // overlong
    EXPECT_FALSE(is_utf8("\xed\xa0\x80"));  // surrogate
}

// One rule for every reader of broken bytes: each maximal subpart becomes one U+FFFD.
struct ReplacementCase {
    const char* label;
    std::string bytes;
    std::string replaced;
};

// A subpart is the longest run that could still begin a character. E2 82 could, so it gives one
// replacement; ED must be followed by 80 to 9F, so in ED A0 80 each byte stands alone and gives
// three.
const ReplacementCase kReplacements[] = {
    {"valid", "caf\u00E9 \U0001F600", "caf\u00E9 \U0001F600"},
    {"stray_byte", "a\xFF" "b", "a\uFFFD" "b"},
    {"cut_at_end", "\xE2\x82", "\uFFFD"},
    {"cut_in_the_middle", "\xF0\x9F\x98" "A", "\uFFFD" "A"},
    {"cut_twice", "\xE2\x82\xE2\x82", "\uFFFD\uFFFD"},
    {"lone_continuations", "\x80\xBF", "\uFFFD\uFFFD"},
    {"surrogate", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
    {"overlong", "\xC0\xAF", "\uFFFD\uFFFD"},
    {"overlong_three", "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
    {"above_the_range", "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lead_then_ascii", "\xC3(", "\uFFFD("},
    {"latin1_name", "A001C003_caf\xE9_V01.mxf", "A001C003_caf\uFFFD_V01.mxf"},
};

TEST(Utf8, LossyTextReplacesEachMaximalSubpartOnce) {
    for (const auto& c : kReplacements) EXPECT_EQ(utf8_lossy(c.bytes), c.replaced) << c.label;
}

TEST(Utf8, DecodingStepsOverTheSameSubparts) {
    for (const auto& c : kReplacements) {
        std::string rebuilt;
        // There is no increment because decode_utf8 moves pos itself; it has to advance on broken
        // bytes too, or this loop would not end.
        for (std::size_t pos = 0; pos < c.bytes.size();) {
            const auto cp = decode_utf8(c.bytes, pos);
            append_utf8(rebuilt, cp.value_or(replacement_character));
        }
        EXPECT_EQ(rebuilt, c.replaced) << c.label;
    }
}

TEST(Utf8, TrimsTheWhiteSpaceSetOnly) {
    EXPECT_EQ(trim_unicode_white_space(" \t\n\v\f\r\u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000x y\u3000 "),
              "x y");
    // Only the ends are trimmed; the space inside "Clip 1" stays.
    EXPECT_EQ(trim_unicode_white_space("\u00a0\t Clip 1\u3000\n"), "Clip 1");
    EXPECT_EQ(trim_unicode_white_space("\u200Bx\uFEFF"), "\u200Bx\uFEFF");  // not White_Space
    EXPECT_EQ(trim_unicode_white_space("   "), "");
    EXPECT_EQ(trim_unicode_white_space(""), "");
    EXPECT_EQ(trim_unicode_white_space("\u00e9"), "\u00e9");
    EXPECT_EQ(trim_unicode_white_space(" \xC2 "), "\xC2");          // a truncated sequence is kept
    EXPECT_EQ(trim_unicode_white_space("x\xE2\xE2\x80\x80"), "x\xE2");  // a space right after a broken lead
}

}  // namespace
}  // namespace vesk
