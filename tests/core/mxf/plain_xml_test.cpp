// The direct reading of the writer's plain documents must give the XML library's tree, and must
// leave every other document (untouched) to the library.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/mxf/parser.h"
#include "core/mxf/regxml_fields.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

const std::string decl = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// The library's reading of the same text, as parse_regxml falls back to it.
std::string library_tree(const std::string& xml) {
    std::string copy = xml;
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(copy.data(), copy.size(), pugi::parse_default, pugi::encoding_utf8))
        return "(not well-formed)";
    const ElementTree tree(doc.document_element());
    std::string out;
    for (ElementTree::Index i = 0; !tree.empty() && i < tree[0].end; ++i) {
        const auto& e = tree[i];
        out += std::string(e.name) + " p" + std::to_string(e.parent) + " c" + std::to_string(e.first_child) + " s" +
               std::to_string(e.next_sibling) + " e" + std::to_string(e.end) + " [" + std::string(e.value) + "]\n";
    }
    return out;
}

std::optional<std::string> plain_tree(const std::string& xml) {
    std::string buffer = xml;
    auto tree = ElementTree::parse_plain(buffer);
    if (!tree) {
        EXPECT_EQ(buffer, xml) << "a refused document must be left as it was";
        return std::nullopt;
    }
    std::string out;
    for (ElementTree::Index i = 0; i < (*tree)[0].end; ++i) {
        const auto& e = (*tree)[i];
        out += std::string(e.name) + " p" + std::to_string(e.parent) + " c" + std::to_string(e.first_child) + " s" +
               std::to_string(e.next_sibling) + " e" + std::to_string(e.end) + " [" + std::string(e.value) + "]\n";
    }
    return out;
}

TEST(PlainXml, ReadsTheWritersFormLikeTheLibrary) {
    const std::vector<std::string> plain = {
        decl + "\n<r1:Preface xmlns:r1=\"urn:a\" xmlns:reg=\"urn:b\">\n  <r1:A>1</r1:A>\n  <r1:B>\n    <r1:C>x y </r1:C>"
               "\n  </r1:B>\n  <r1:D></r1:D>\n</r1:Preface>\n",
        decl + "<a><b reg:escape=\"true\">$#x1;&amp;&lt;&gt;&#xD;&quot;&apos;</b></a>",
        decl + "<a>  lead and trail  <b/></a>",  // an empty-element tag: not plain
        decl + "<a>\n  <b>t</b>\n  second</a>",  // the first run that is not blank is the value
        decl + "<a>first<b></b>second</a>",
        decl + "<a>\t\n </a>",
        decl + "<a><b>\xc3\xa9\xe2\x80\x83</b></a>",
        decl + "<x:y:z>v</x:y:z>",  // local name after the last ':'
        decl + "<a:>v</a:>",
    };
    for (const auto& xml : plain) {
        const auto mine = plain_tree(xml);
        if (xml.find("<b/>") != std::string::npos) {
            EXPECT_EQ(mine, std::nullopt) << xml;
            continue;
        }
        ASSERT_TRUE(mine) << xml;
        EXPECT_EQ(*mine, library_tree(xml)) << xml;
    }
}

TEST(PlainXml, LeavesEverythingElseToTheLibrary) {
    const std::vector<std::string> other = {
        "<a>no declaration</a>",
        "\xef\xbb\xbf" + decl + "<a/>",
        decl + "<a><!-- c --></a>",
        decl + "<a><![CDATA[x]]></a>",
        decl + "<a><?pi x?></a>",
        decl + "<!DOCTYPE a><a></a>",
        decl + "<a>\r\n</a>",
        decl + "<a>&#x41;</a>",
        decl + "<a>&unknown;</a>",
        decl + "<a>&amp</a>",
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
        decl + "<a>x" + std::string(1, '\0') + "y</a>",
        decl + "<\xc3\xa9></\xc3\xa9>",
        decl,
    };
    for (const auto& xml : other) EXPECT_EQ(plain_tree(xml), std::nullopt) << xml;
}

TEST(PlainXml, ParseRegxmlGivesTheSameMetadataEitherWay) {
    // One document read directly, the same with a comment added (read by the library).
    const std::string body =
        "<r:Preface xmlns:r=\"urn:x\"><r:ContentStorageObject><r:ContentStorage><r:Packages>"
        "<r:MaterialPackage><r:PackageName>Clip &amp; &lt;1&gt;</r:PackageName>"
        "<r:PackageLastModified>2024-03-14T10:22:33Z</r:PackageLastModified></r:MaterialPackage>"
        "</r:Packages></r:ContentStorage></r:ContentStorageObject></r:Preface>";
    const auto direct = parse_regxml(decl + body, 0);
    const auto library = parse_regxml(decl + "<!-- x -->" + body, 0);
    ASSERT_TRUE(direct);
    ASSERT_TRUE(library);
    EXPECT_EQ(direct->package_name, "Clip & <1>");
    EXPECT_EQ(direct->package_name, library->package_name);
    EXPECT_EQ(direct->last_modified, library->last_modified);
}

TEST(PlainXml, EveryFixtureDocumentIsReadDirectlyToTheLibrarysTree) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::fixtures_dir())) {
        if (entry.path().extension() != ".mxf") continue;
        auto xml = header_regxml(entry.path());
        ASSERT_TRUE(xml) << entry.path();
        const auto mine = plain_tree(*xml);
        ASSERT_TRUE(mine) << entry.path();
        EXPECT_EQ(*mine, library_tree(*xml)) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace vesk
