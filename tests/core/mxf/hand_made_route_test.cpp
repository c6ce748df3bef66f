// Hand-made headers whose outcome depends on properties the interpretation never reads: the
// direct route leaves their texts out, and must still give what the document's text gives
// (the same fields, or the same failure when the text would pass its size limit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mxf/parser.h"
#include "tests/core/regxml/regxml_test_support.h"

namespace vesk {
namespace {

using namespace regxml::test;
using namespace std::string_literals;

std::string preface(std::vector<Property> extra = {}) {
    std::vector<Property> p = {{tags::instance_uid, uid(1)}, {tags::content_storage, uid(2)}};
    p.insert(p.end(), extra.begin(), extra.end());
    return local_set(groups::preface, p);
}
std::string storage(std::vector<Property> extra = {}) {
    std::vector<Property> p = {{tags::instance_uid, uid(2)}, {tags::packages, batch({uid(3)}, 16)}};
    p.insert(p.end(), extra.begin(), extra.end());
    return local_set(groups::content_storage, p);
}
std::string material(std::vector<Property> extra = {}) {
    std::vector<Property> p = {{tags::instance_uid, uid(3)}, {tags::package_name, utf16(u"A001_C003")}};
    p.insert(p.end(), extra.begin(), extra.end());
    return local_set(groups::material_package, p);
}

constexpr std::uint16_t kApplicationName = 0x8011;
constexpr std::uint16_t kChannelStatusMode = 0x8010;
const std::vector<std::pair<std::uint16_t, std::string>> kPrimer = {
    {kApplicationName, "060e2b34.01010102.05200701.03010000"},
    {kChannelStatusMode, "060e2b34.01010105.04020501.02000000"},
};

std::string big_array(std::size_t items) { return be32(static_cast<std::uint32_t>(items)) + be32(1) + std::string(items, '\1'); }

struct Case {
    const char* name;
    std::string bytes;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"plain header", mxf({preface() + storage() + material()}, {}, kPrimer)});
    // Texts the document writes in the escaped form or with a carriage return, in a property
    // the fields never read: no reason to take the text route, and the same fields.
    for (const auto* text : {u"App\u0001lication", u"App\rlication", u"A<p>p&", u"\uFFFE"})
        out.push_back({"unread text needing escapes", mxf({preface({{kApplicationName, utf16(text)}}) + storage() + material()}, {}, kPrimer)});
    // The same character in the package name, which the fields do read.
    out.push_back({"read text needing escapes", mxf({preface() + storage() + material({{tags::package_name, utf16(u"A001\u0001C003")}})}, {}, kPrimer)});
    // A document that passes its size limit only through array items nobody reads, and one
    // that stays just below it: the limit is the text's, whatever is read.
    for (std::size_t properties : {20u, 3u}) {
        std::vector<Property> arrays;
        for (std::size_t i = 0; i < properties; ++i) arrays.push_back({kChannelStatusMode, big_array(65000)});
        out.push_back({"unread arrays near the size limit", mxf({preface() + storage(arrays) + material()}, {}, kPrimer)});
    }
    return out;
}

TEST(HandMadeRoute, UnreadPropertiesChangeNothing) {
    for (const Case& c : cases()) {
        const auto size = static_cast<std::uint64_t>(c.bytes.size());
        const auto direct = header_metadata_by(c.bytes, size, HeaderRoute::Direct);
        const auto text = header_metadata_by(c.bytes, size, HeaderRoute::ThroughRegXml);
        ASSERT_EQ(direct.has_value(), text.has_value()) << c.name << ": " << (direct ? text.error().display() : direct.error().display());
        if (direct)
            EXPECT_EQ(*direct, *text) << c.name;
        else
            EXPECT_EQ(direct.error().display(), text.error().display()) << c.name;
    }
}

// Headers whose package structure decides which sets the fields come from: the order of the
// packages, references that lead nowhere or to a set already taken, and descriptors the record
// reads through a source package. Both routes must agree on every one.
std::string umid(int n) { return std::string(31, '\x06') + static_cast<char>(n); }
std::string package(std::string_view group, int id, std::u16string_view name, std::vector<Property> extra = {}) {
    std::vector<Property> p = {{tags::instance_uid, uid(id)}, {tags::package_id, umid(id)}, {tags::package_name, utf16(name)}};
    p.insert(p.end(), extra.begin(), extra.end());
    return local_set(group, p);
}
std::string storage_of(std::vector<int> ids) {
    std::vector<std::string> refs;
    for (int id : ids) refs.push_back(uid(id));
    return local_set(groups::content_storage, {{tags::instance_uid, uid(2)}, {tags::packages, batch(refs, 16)}});
}
std::string picture(int id, std::string layout) {
    return local_set(groups::cdci, {{tags::instance_uid, uid(id)},
                                    {tags::picture_compression, bytes(ul("060e2b34.04010101.04010202.71010000"))},
                                    {tags::frame_layout, std::move(layout)},
                                    {tags::sample_rate, be32(30000) + be32(1001)}});
}

std::vector<Case> structure_cases() {
    const std::string head = preface();
    std::vector<Case> out;
    out.push_back({"source package before the material package",
                   mxf({head + storage_of({4, 3}) + package(groups::source_package, 4, u"A001C003_240314_R1AB.V01") +
                        package(groups::material_package, 3, u"A001_C003")})});
    out.push_back({"two material packages, the last one's identifiers",
                   mxf({head + storage_of({3, 5}) + package(groups::material_package, 3, u"A001_C003") +
                        package(groups::material_package, 5, u"A001_C004")})});
    out.push_back({"a package reference leading nowhere, one named twice",
                   mxf({head + storage_of({9, 3, 3}) + package(groups::material_package, 3, u"A001_C003")})});
    out.push_back({"a package name with a carriage return",
                   mxf({head + storage_of({3}) + package(groups::material_package, 3, u"A001\rC003")})});
    for (const std::string& layout : {"\x00"s, "\x01"s, "\x03"s, "\x04"s, "\x09"s})
        out.push_back({"a picture descriptor of a frame layout",
                       mxf({head + storage_of({3, 4}) + package(groups::material_package, 3, u"A001_C003") +
                            package(groups::source_package, 4, u"A001C003.V01", {{tags::essence_description, uid(6)}}) +
                            picture(6, layout)})});
    out.push_back({"an essence description leading nowhere",
                   mxf({head + storage_of({3, 4}) + package(groups::material_package, 3, u"A001_C003") +
                        package(groups::source_package, 4, u"A001C003.V01", {{tags::essence_description, uid(7)}})})});
    out.push_back({"one descriptor claimed by two source packages",
                   mxf({head + storage_of({3, 4, 5}) + package(groups::material_package, 3, u"A001_C003") +
                        package(groups::source_package, 4, u"TAPE_01", {{tags::essence_description, uid(6)}}) +
                        package(groups::source_package, 5, u"A001C003.V01", {{tags::essence_description, uid(6)}}) +
                        picture(6, "\x01"s)})});
    return out;
}

TEST(HandMadeRoute, PackageStructuresGiveTheSameFields) {
    for (const Case& c : structure_cases()) {
        const auto size = static_cast<std::uint64_t>(c.bytes.size());
        const auto direct = header_metadata_by(c.bytes, size, HeaderRoute::Direct);
        const auto text = header_metadata_by(c.bytes, size, HeaderRoute::ThroughRegXml);
        ASSERT_EQ(direct.has_value(), text.has_value()) << c.name << ": " << (direct ? text.error().display() : direct.error().display());
        if (direct)
            EXPECT_EQ(*direct, *text) << c.name;
        else
            EXPECT_EQ(direct.error().display(), text.error().display()) << c.name;
    }
}

}  // namespace
}  // namespace vesk
