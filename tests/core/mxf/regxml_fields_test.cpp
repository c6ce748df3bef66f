#include <gtest/gtest.h>

#include <cmath>

#include "core/mxf/regxml_fields.h"
#include "core/mxf/utf8.h"

namespace vesk {
namespace {

pugi::xml_document parse(const char* xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml));
    return doc;
}

TEST(RegxmlFields, ChildTextLooksAtTheFirstChildOfThatNameOnly) {
    auto doc = parse(R"(<r:Root xmlns:r="urn:x"><r:A>  </r:A><r:A>later</r:A><B> x y </B><C><D>deep</D></C></r:Root>)");
    const auto root = doc.document_element();
    EXPECT_EQ(child_text(root, "A"), std::nullopt);  // blank first child; the later one is ignored
    EXPECT_EQ(child_text(root, "B"), "x y");
    EXPECT_EQ(child_text(root, "D"), std::nullopt);  // not a direct child
    EXPECT_EQ(child_text(root, "b"), std::nullopt);  // case-sensitive
}

TEST(RegxmlFields, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trim("\u00a0\t Clip 1\u3000\n"), "Clip 1");
    EXPECT_EQ(trim("\u00e9"), "\u00e9");
    EXPECT_EQ(trim(""), "");
}

TEST(RegxmlFields, UnsignedFields) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    for (const auto& c : {Case{"42", 42}, Case{"+7", 7}, Case{" 9 ", 9}, Case{"4294967295", 4294967295u},
                          Case{"4294967296", std::nullopt}, Case{"-1", std::nullopt}, Case{"1.0", std::nullopt},
                          Case{"0x10", std::nullopt}, Case{"+", std::nullopt}, Case{"", std::nullopt}}) {
        const std::string xml = std::string("<R><W>") + c.text + "</W></R>";
        auto doc = parse(xml.c_str());
        EXPECT_EQ(parse_u32_field(doc.document_element(), "W"), c.value) << c.text;
    }
    EXPECT_EQ(parse_u64("18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(parse_u64("18446744073709551616"), std::nullopt);
}

TEST(RegxmlFields, Rationals) {
    EXPECT_EQ(parse_rational("25/1"), 25.0);
    EXPECT_DOUBLE_EQ(*parse_rational("30000/1001"), 30000.0 / 1001.0);
    EXPECT_EQ(parse_rational(" 50 "), 50.0);
    EXPECT_EQ(parse_rational(" 24000 / 1001 "), 24000.0 / 1001.0);
    EXPECT_EQ(parse_rational("2.5e1"), 25.0);
    EXPECT_EQ(parse_rational("+25"), 25.0);
    EXPECT_EQ(parse_rational("-25/1"), -25.0);
    EXPECT_EQ(parse_rational("25/0"), std::nullopt);
    EXPECT_EQ(parse_rational("25/x"), std::nullopt);
    EXPECT_EQ(parse_rational("1/2/3"), std::nullopt);  // "2/3" is no number
    EXPECT_EQ(parse_rational(""), std::nullopt);
    EXPECT_EQ(parse_rational("0x19"), std::nullopt);
    EXPECT_TRUE(std::isinf(*parse_rational("1e999")));
}

TEST(Utf8, FindsTheFirstBadSequence) {
    EXPECT_TRUE(is_utf8("plain \u00e9\u4e2d\U0001F600"));
    const auto bad = utf8_error("ab\xff" "cd");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->message(), "invalid utf-8 sequence of 1 bytes from index 2");
    EXPECT_EQ(utf8_error("ab\xe4\xb8")->message(), "incomplete utf-8 byte sequence from index 2");
    EXPECT_FALSE(is_utf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(is_utf8("\xed\xa0\x80"));      // surrogate
}

}  // namespace
}  // namespace vesk
