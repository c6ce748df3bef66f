// The direct reading of plain register documents must give the XML library's tree, and must
// leave every other document to the library.
#include <gtest/gtest.h>

#include "core/mxf/regxml/embedded_registers.h"
#include "core/mxf/regxml/register_tree.h"

namespace vesk::regxml {
namespace {

// The tree from the root, children in order: names, values and nesting.
std::string dump(const RegisterTree& tree) {
    std::string out;
    // An explicit stack replaces recursion. Each entry carries its depth, which becomes the
    // indentation, so two trees with the same names but different nesting give different text.
    std::vector<std::pair<RegisterTree::Index, int>> stack{{tree.root(), 0}};
    while (!stack.empty()) {
        auto [i, depth] = stack.back();
        stack.pop_back();
        const auto& n = tree[i];
        out += std::string(static_cast<std::size_t>(depth), ' ') + std::string(n.qname) + "|" + std::string(n.name) +
               "|" + std::string(n.value) + "\n";
        // Siblings are linked forwards only, so they are collected first and pushed in reverse;
        // the first child is then popped first and the output keeps document order.
        std::vector<RegisterTree::Index> children;
        for (auto c = n.first_child; c != RegisterTree::none; c = tree[c].next_sibling) children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, depth + 1});
    }
    return out;
}

// An error becomes text of its own, so a document the library rejects fails the comparison with
// the reason visible instead of dereferencing an empty result.
std::string library_dump(std::string_view text) {
    auto tree = RegisterTree::read_with_library(text);
    return tree ? dump(*tree) : "error: " + tree.error();
}

TEST(RegisterTree, EmbeddedRegistersAreReadDirectlyToTheLibrarysTree) {
    for (Register r : {Register::Elements, Register::Groups, Register::Types, Register::Labels}) {
        const std::string_view text = embedded_register(r);
        auto plain = RegisterTree::read_plain(text);
        // Checks that the direct reader accepts the register at all; the tree is dereferenced only
        // after that.
        ASSERT_TRUE(plain) << static_cast<int>(r);
        EXPECT_EQ(dump(*plain), library_dump(text)) << static_cast<int>(r);
    }
}

TEST(RegisterTree, PlainDocumentsLikeTheLibrary) {
    // The cases cover named and decimal references of one, two and four UTF-8 bytes, whitespace
    // alone and around text, text on both sides of a child, text split by a comment, and a name
    // with two colons. Expected trees are not written out, because the library supplies them.
    const std::vector<std::string> plain = {
        "<!-- head --><R xmlns=\"urn:x\">\n  <Entries>\n    <Entry><Symbol>A</Symbol><Empty/><E x=\"1\"/>"
        "</Entry>\n  </Entries>\n</R>\n<!-- tail -->",
        "<r:R><r:S>a &amp; b &lt;c&gt; &quot;&apos; &#252;&#167;&#65;&#128512;</r:S></r:R>",
        "<R><S>\r\n  first<T>x</T>second</S><U>\t \r\n</U><V>x<!-- c -->y</V></R>",
        "<a:b:c>v</a:b:c>",
    };
    for (const auto& xml : plain) {
        auto tree = RegisterTree::read_plain(xml);
        ASSERT_TRUE(tree) << xml;
        EXPECT_EQ(dump(*tree), library_dump(xml)) << xml;
    }
}

TEST(RegisterTree, LeavesEverythingElseToTheLibrary) {
    // Near misses of the plain form. 55296 is 0xD800, the first surrogate, and 1114112 is
    // 0x110000, one past the last code point. The NUL case is built with std::string(1, '\0')
    // because a plain literal would be cut off at that byte.
    const std::vector<std::string> other = {
        "<?xml version=\"1.0\"?><R></R>",
        "<R><![CDATA[x]]></R>",
        "<!DOCTYPE R><R></R>",
        "<R><?pi?></R>",
        "<R>&#x41;</R>",
        "<R>&#0;</R>",
        "<R>&#55296;</R>",
        "<R>&#1114112;</R>",
        "<R>&nbsp;</R>",
        "<R>&amp</R>",
        "<R x='1'></R>",
        "<R x=\"1\"y=\"2\"></R>",
        "<R >x</R>",
        "<R>x</R >",
        "<R>x</S>",
        "<R>x",
        "<R></R><S></S>",
        "text<R></R>",
        "<R><!-- open </R>",
        "<R>x" + std::string(1, '\0') + "</R>",
        "",
    };
    for (const auto& xml : other) EXPECT_FALSE(RegisterTree::read_plain(xml)) << xml;
}

}  // namespace
}  // namespace vesk::regxml
