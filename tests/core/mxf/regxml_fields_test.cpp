#include <gtest/gtest.h>

#include <cmath>

#include "core/mxf/regxml_fields.h"
#include "core/mxf/utf8.h"

namespace vesk {
namespace {

pugi::xml_document parse(const std::string& xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    return doc;
}

TEST(RegxmlFields, ChildTextLooksAtTheFirstChildOfThatNameOnly) {
    auto doc = parse(R"(<r:Root xmlns:r="urn:x"><r:A>  </r:A><r:A>later</r:A><B> x y </B><C><D>deep</D></C><E><![CDATA[ cd ]]></E></r:Root>)");
    const ElementTree tree(doc.document_element());
    EXPECT_EQ(child_text(tree, tree.root(), "A"), std::nullopt);  // blank first child; the later one is ignored
    EXPECT_EQ(child_text(tree, tree.root(), "B"), "x y");
    EXPECT_EQ(child_text(tree, tree.root(), "D"), std::nullopt);  // not a direct child
    EXPECT_EQ(child_text(tree, tree.root(), "b"), std::nullopt);  // case-sensitive
    EXPECT_EQ(child_text(tree, tree.root(), "E"), "cd");
}

TEST(RegxmlFields, ElementTreeKeepsDocumentOrderAndSubtrees) {
    auto doc = parse("<a><b><c/><d>t</d></b><!-- x --><e><f/></e>text<g/></a>");
    const ElementTree tree(doc.document_element());
    std::string order;
    for (ElementTree::Index i = 0; i < tree[0].end; ++i) order += tree[i].name;
    EXPECT_EQ(order, "abcdefg");
    const auto b = tree.child(0, "b"), e = tree.child(0, "e");
    EXPECT_EQ(tree[b].end, 4u);  // c and d
    EXPECT_EQ(tree[tree[b].first_child].next_sibling, tree.descendant(0, "d"));
    EXPECT_EQ(tree[e].parent, 0u);
    EXPECT_EQ(tree[b].next_sibling, e);
    EXPECT_EQ(tree.descendant(b, "f"), ElementTree::none);  // f is not below b
    EXPECT_EQ(tree[tree.child(0, "g")].end, 7u);
    EXPECT_EQ(tree.text(tree.descendant(0, "d")), "t");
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
        auto doc = parse(std::string("<R><W>") + c.text + "</W></R>");
        const ElementTree tree(doc.document_element());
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
    EXPECT_TRUE(std::isinf(*parse_rational("1e999")));
}

TEST(Utf8, FindsTheFirstBadSequence) {
    EXPECT_TRUE(is_utf8("plain \u00e9\u4e2d\U0001F600"));
    EXPECT_EQ(utf8_error("0123456789abcdef\x80")->valid_up_to, 16u);  // past the word-at-a-time run
    const auto bad = utf8_error("ab\xff" "cd");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->message(), "invalid utf-8 sequence of 1 bytes from index 2");
    EXPECT_EQ(utf8_error("ab\xe4\xb8")->message(), "incomplete utf-8 byte sequence from index 2");
    EXPECT_FALSE(is_utf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(is_utf8("\xed\xa0\x80"));      // surrogate
}

}  // namespace
}  // namespace vesk
