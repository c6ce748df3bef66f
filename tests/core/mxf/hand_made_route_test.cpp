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

}  // namespace
}  // namespace vesk
