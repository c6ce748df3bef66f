// The direct reading of the writer's documents must give the XML library's tree.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/mxf/parser.h"
#include "core/mxf/regxml/element_tree.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

// Declaration put in front of both documents, so the two differ in nothing but the CDATA section.
const std::string decl = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// Writes one line per element in index order, with the links as well as name and value, so
// comparing two strings compares the whole shape of the trees. The root's end bounds the loop, so
// the tree must hold at least a root.
std::string dump(const ElementTree& tree) {
    std::string out;
    for (ElementTree::Index i = 0; i < tree[0].end; ++i) {
        const auto& e = tree[i];
        out += std::string(e.name) + " p" + std::to_string(e.parent) + " c" + std::to_string(e.first_child) + " s" +
               std::to_string(e.next_sibling) + " e" + std::to_string(e.end) + " [" + std::string(e.value) + "]\n";
    }
    return out;
}

TEST(PlainXml, ParseRegxmlGivesTheSameMetadataEitherWay) {
    // One document read directly, the same with a CDATA section added (read by the library).
    const std::string body =
        "<r:Preface xmlns:r=\"urn:x\"><r:ContentStorageObject><r:ContentStorage><r:Packages>"
        "<r:MaterialPackage><r:PackageName>Clip &amp; &lt;1&gt;</r:PackageName>"
        "<r:PackageLastModified>2024-03-14T10:22:33Z</r:PackageLastModified></r:MaterialPackage>"
        "</r:Packages></r:ContentStorage></r:ContentStorageObject>";
    // These two checks pin which reader takes each document. If both went the same way, the
    // comparison below would prove nothing.
    ASSERT_TRUE(ElementTree::read_plain(decl + body + "</r:Preface>"));
    ASSERT_FALSE(ElementTree::read_plain(decl + body + "<r:X><![CDATA[x]]></r:X></r:Preface>"));
    const auto direct = parse_regxml(decl + body + "</r:Preface>", 0);
    const auto library = parse_regxml(decl + body + "<r:X><![CDATA[x]]></r:X></r:Preface>", 0);
    ASSERT_TRUE(direct);
    ASSERT_TRUE(library);
    // The literal is needed beside the comparison: two readers that both left &amp; and &lt;
    // undecoded would still agree with each other.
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
        const auto mine = ElementTree::read_plain(*xml);
        ASSERT_TRUE(mine) << entry.path();
        const auto library = ElementTree::read_with_library(*xml);
        ASSERT_TRUE(library) << entry.path();
        EXPECT_EQ(dump(*mine), dump(*library)) << entry.path();
        ++files;
    }
    // Without this, a fixtures folder holding no .mxf file would let the test pass with nothing
    // compared.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace vesk
