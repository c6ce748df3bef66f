// The direct reading of plain documents must give the XML library's tree, and must leave every
// other document to the library.
#include <gtest/gtest.h>

#include "core/mxf/regxml/element_tree.h"
#include "core/mxf/regxml/xml_text.h"
#include "core/mxf/regxml/embedded_registers.h"

namespace vesk {
namespace {

using regxml::embedded_register;
using regxml::Register;

// Every element in document order with its names, links and value.
std::string dump(const ElementTree& tree) {
    std::string out;
    // The root is element 0 and its end is one past the last element below it, so this visits the
    // whole tree. Links are printed as numbers, which makes a missing link part of the comparison
    // too.
    for (ElementTree::Index i = 0; i < tree[0].end; ++i) {
        const auto& e = tree[i];
        out += std::string(e.qname) + "|" + std::string(e.name) + " p" + std::to_string(e.parent) + " c" +
               std::to_string(e.first_child) + " s" + std::to_string(e.next_sibling) + " e" + std::to_string(e.end) +
               " [" + std::string(e.value) + "]" + (e.escaped ? " escaped" : "") + "\n";
    }
    return out;
}

// A document the library rejects gives its error text instead of a tree, so a comparison with a
// plain dump fails and shows the reason.
std::string library_dump(std::string_view xml) {
    auto tree = ElementTree::read_with_library(xml);
    return tree ? dump(*tree) : "error: " + tree.error().payload();
}

// Nullopt means that the direct reader declined the document, which says nothing about whether it
// is well formed.
std::optional<std::string> plain_dump(std::string_view xml) {
    auto tree = ElementTree::read_plain(xml);
    if (!tree) return std::nullopt;
    return dump(*tree);
}

// The direct reader takes this declaration or none at all; one without the encoding is among the
// documents it declines below.
const std::string decl = R"(<?xml version="1.0" encoding="UTF-8"?>)";

TEST(ElementTree, EmbeddedRegistersAreReadDirectlyToTheLibrarysTree) {
    for (Register r : {Register::Elements, Register::Groups, Register::Types, Register::Labels}) {
        const std::string_view text = embedded_register(r);
        const auto plain = plain_dump(text);
        // Asserted separately because falling back to the library would still give a correct tree:
        // the registers have to be read directly.
        ASSERT_TRUE(plain) << static_cast<int>(r);
        EXPECT_EQ(*plain, library_dump(text)) << static_cast<int>(r);
    }
}

// Both readers mark an element whose value is in the escaped form, whatever the attribute's
// prefix, and only when it says "true"; the value reads back as the text it stands for.
TEST(ElementTree, EscapedElementsAreMarkedAndUnescaped) {
    const std::string xml = decl + "<a xmlns:reg=\"urn:r\"><b reg:escape=\"true\">A001$#x1B;C003$#x24;#x1B;</b>"
                                   "<c escape=\"true\">x$#x7f;</c><d reg:escape=\"false\">$#x1B;</d></a>";
    // Both results are wrapped as the same type so one loop can check them. Elements are numbered
    // in document order: a is 0, b 1, c 2 and d 3.
    for (auto tree : {ElementTree::read_with_library(xml), Result<ElementTree>(*ElementTree::read_plain(xml))}) {
        ASSERT_TRUE(tree);
        EXPECT_TRUE((*tree)[1].escaped);
        EXPECT_TRUE((*tree)[2].escaped);
        EXPECT_FALSE((*tree)[3].escaped);
    }
    struct Case {
        std::string in, out;
    };
    // In the first case $#x24; becomes "$", and the "#x1B;" after it stays as text: the result is
    // not unescaped a second time. The last case lists forms that are left as they are: no digits,
    // non-hex digits, no semicolon, a surrogate, a value above 10FFFF and a lone "$".
    for (const Case& c : std::vector<Case>{{"A001$#x1B;C003$#x24;#x1B;", "A001\x1b" "C003$#x1B;"},
                                           {"$#x1;$#xe9;$#x1F600;", "\x01\u00e9\U0001F600"},
                                           {"$#x;$#xZZ;$#x1B$#xD800;$#x110000;$", "$#x;$#xZZ;$#x1B$#xD800;$#x110000;$"}})
        EXPECT_EQ(regxml::unescape_xml_text(c.in), c.out) << c.in;
}

TEST(ElementTree, PlainDocumentsLikeTheLibrary) {
    // No expected trees are written here; the library's reading is the reference. The cases cover
    // namespaces, character references, line endings, blank and mixed text, comments, and names
    // with an unusual colon.
    const std::vector<std::string> plain = {
        decl + "\n<r1:Preface xmlns:r1=\"urn:a\" xmlns:reg=\"urn:b\">\n  <r1:A>1</r1:A>\n  <r1:B>\n    <r1:C>x y </r1:C>"
               "\n  </r1:B>\n  <r1:D></r1:D>\n</r1:Preface>\n",
        decl + "<a><b reg:escape=\"true\">$#x1;&amp;&lt;&gt;&#xD;&quot;&apos;</b></a>",
        "<!-- head --><R xmlns=\"urn:x\">\n  <Entries>\n    <Entry><Symbol>A</Symbol><Empty/><E x=\"1\"/>"
        "</Entry>\n  </Entries>\n</R>\n<!-- tail -->",
        "<r:R><r:S>a &amp; b &lt;c&gt; &quot;&apos; &#252;&#167;&#65;&#128512;&#x41;&#x1F600;&#xe9;</r:S></r:R>",
        "<R><S>\r\n  first<T>x</T>second</S><U>\t \r\n</U><V>x<!-- c -->y</V><W>a\rb\r\nc</W></R>",
        decl + "<a>  lead and trail  <b/></a>",
        decl + "<a>\n  <b>t</b>\n  second</a>",  // the first run that is not blank is the value
        decl + "<a>first<b></b>second</a>",
        decl + "<a>\t\n </a>",
        decl + "<a>\r\n</a>",
        decl + "<a><b>\xc3\xa9\xe2\x80\x83</b></a>",
        decl + "<a><!-- c --></a>",
        decl + "<a x=\"tab\tand\nline\"></a>",
        decl + "<x:y:z>v</x:y:z>",  // local name after the last ':'
        decl + "<a:>v</a:>",
        "<a>no declaration</a>",
    };
    for (const auto& xml : plain) {
        const auto mine = plain_dump(xml);
        // A document the reader declines fails here, so moving one to the library path is noticed
        // even though the tree would stay the same.
        ASSERT_TRUE(mine) << xml;
        EXPECT_EQ(*mine, library_dump(xml)) << xml;
    }
}

TEST(ElementTree, LeavesEverythingElseToTheLibrary) {
    // Some of these are well formed, such as those with a byte order mark, CDATA or single quotes,
    // and others are broken; the direct reader declines both kinds alike. The numeric references
    // include 55296 (D800, a surrogate) and 1114112 (110000, one above the last code point). The
    // NUL is added as a separate string because it would end a literal early.
    const std::vector<std::string> other = {
        "\xef\xbb\xbf" + decl + "<a/>",
        "<?xml version=\"1.0\"?><R></R>",
        decl + "<a><![CDATA[x]]></a>",
        decl + "<a><?pi x?></a>",
        decl + "<!DOCTYPE a><a></a>",
        decl + "<a>&unknown;</a>",
        decl + "<a>&nbsp;</a>",
        decl + "<a>&amp</a>",
        "<R>&#0;</R>",
        "<R>&#55296;</R>",
        "<R>&#1114112;</R>",
        "<R>&#X41;</R>",
        "<R>&#x;</R>",
        decl + "<a x='1'></a>",
        decl + "<a x=\"1\"y=\"2\"></a>",
        decl + "<a x=\"a&amp;b\"></a>",
        decl + "<a >x</a>",
        decl + "<a>x</a >",
        decl + "<a>x</b>",
        decl + "<ab>x</a>",
        decl + "<a>x</ab>",
        decl + "<a>x",
        decl + "<a>x</a>trailing",
        decl + "<a></a><b></b>",
        decl + "text<a></a>",
        decl + "<1a></1a>",
        "<R><!-- open </R>",
        decl + "<a>x" + std::string(1, '\0') + "y</a>",
        decl + "<\xc3\xa9></\xc3\xa9>",
        decl,
        "",
    };
    for (const auto& xml : other) EXPECT_EQ(plain_dump(xml), std::nullopt) << xml;
}

TEST(ElementTree, KeepsDocumentOrderAndSubtreesEitherWay) {
    const std::string xml = "<a><b><c/><d>t</d></b><!-- x --><e><f/></e>text<g/></a>";
    // The loop needs both readers to have one type, so the unary plus turns the lambda into a
    // function pointer like &ElementTree::read_plain, and the lambda returns an optional as that
    // does.
    for (auto read : {&ElementTree::read_plain, +[](std::string_view x) {
                          auto t = ElementTree::read_with_library(x);
                          return t ? std::optional(std::move(*t)) : std::nullopt;
                      }}) {
        const auto tree = read(xml);
        ASSERT_TRUE(tree);
        std::string order;
        // The names are in alphabetical order of their start tags, so a is 0 and g is 6, and the
        // end values below can be counted off from that.
        for (ElementTree::Index i = 0; i < (*tree)[0].end; ++i) order += (*tree)[i].name;
        EXPECT_EQ(order, "abcdefg");
        const auto b = tree->child(0, "b"), e = tree->child(0, "e");
        EXPECT_EQ((*tree)[b].end, 4u);  // c and d
        EXPECT_EQ((*tree)[(*tree)[b].first_child].next_sibling, tree->descendant(0, "d"));
        EXPECT_EQ((*tree)[e].parent, 0u);
        EXPECT_EQ((*tree)[b].next_sibling, e);
        // The subtree of b covers indexes 1 to 3, and f is 5. A search that did not stop at b's
        // end would find it.
        EXPECT_EQ(tree->descendant(b, "f"), ElementTree::none);  // f is not below b
        EXPECT_EQ((*tree)[tree->child(0, "g")].end, 7u);
        EXPECT_EQ(tree->text(tree->descendant(0, "d")), "t");
        // The root's only text stands between e and g, so it must be kept as the value although
        // child elements come before it.
        EXPECT_EQ((*tree)[0].value, "text");
    }
}

// Offset 8 is the name in the end tag: "<a>" takes 0 to 2, "<b>" 3 to 5 and "</" 6 and 7.
// ElementTree::read must report the library's own error here, not merely that the direct reader
// declined.
TEST(ElementTree, AMalformedDocumentIsTheLibrarysMessageAndOffset) {
    const auto tree = ElementTree::read("<a><b></a>");
    ASSERT_FALSE(tree);
    EXPECT_EQ(tree.error().kind(), ErrorKind::MxfNative);
    EXPECT_EQ(tree.error().payload(), "Start-end tags mismatch at offset 8");
    EXPECT_EQ(ElementTree::read("").error().payload(), "No document element found at offset 0");
}

}  // namespace
}  // namespace vesk
