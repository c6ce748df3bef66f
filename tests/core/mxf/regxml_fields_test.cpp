/*
 * Exercises the readers that turn child elements of a parsed XML tree into text, unsigned integers
 * and rational numbers. Each XML case is built as a string, parsed through one helper and queried
 * for a child of the root, while the 64-bit and rational rules are tried on bare strings. Text
 * that does not fit the type must come back as std::nullopt, not as zero or a partly read number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/mxf/regxml_fields.h"

namespace vesk {
namespace {

// The tree views the text, which the caller keeps.
ElementTree parse(const std::string& xml) {
    // EXPECT rather than ASSERT, because the ASSERT macros can only be used in a function that
    // returns void.
    auto tree = ElementTree::read(xml);
    EXPECT_TRUE(tree) << xml;
    return std::move(tree).value();
}

TEST(RegxmlFields, ChildTextLooksAtTheFirstChildOfThatNameOnly) {
    const std::string xml =
        R"(<r:Root xmlns:r="urn:x"><r:A>  </r:A><r:A>later</r:A><B> x y </B><C><D>deep</D></C><E><![CDATA[ cd ]]></E></r:Root>)";
    const ElementTree tree = parse(xml);
    EXPECT_EQ(child_text(tree, tree.root(), "A"), std::nullopt);  // blank first child; the later one is ignored
    EXPECT_EQ(child_text(tree, tree.root(), "B"), "x y");
    EXPECT_EQ(child_text(tree, tree.root(), "D"), std::nullopt);  // not a direct child
    EXPECT_EQ(child_text(tree, tree.root(), "b"), std::nullopt);  // case-sensitive
    EXPECT_EQ(child_text(tree, tree.root(), "E"), "cd");
}

TEST(RegxmlFields, UnsignedFields) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    // 4294967295 is the largest 32-bit value, so one more must give nothing instead of wrapping to
    // 0. A leading plus and surrounding blanks are accepted, a sign without digits is not.
    for (const auto& c : {Case{"42", 42}, Case{"+7", 7}, Case{" 9 ", 9}, Case{"4294967295", 4294967295u},
                          Case{"4294967296", std::nullopt}, Case{"-1", std::nullopt}, Case{"1.0", std::nullopt},
                          Case{"0x10", std::nullopt}, Case{"+", std::nullopt}, Case{"", std::nullopt}}) {
        const std::string xml = std::string("<R><W>") + c.text + "</W></R>";
        const ElementTree tree = parse(xml);
        EXPECT_EQ(parse_u32_field(tree, tree.root(), "W"), c.value) << c.text;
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
    // Overflow differs from bad text: a value is present, but it is infinite.
    EXPECT_TRUE(std::isinf(*parse_rational("1e999")));
}

}  // namespace
}  // namespace vesk
