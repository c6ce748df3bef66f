// Which leaves a reader of a few fields is handed: exactly those named, or ending as asked,
// whatever the length of the name (short and long names are told apart by different means).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/mxf/regxml/leaf_filter.h"
#include "tests/core/regxml/regxml_test_support.h"

namespace vesk::regxml::test {
namespace {

const std::string kLongName(200, 'L');
const std::string kLongNameOneOff = std::string(199, 'L') + "M";

TEST(LeafFilter, KeepsExactlyTheNamesAndSuffixesAsked) {
    const std::string_view names[] = {"PackageName", "EditRate", kLongName};
    const std::string_view suffixes[] = {"Track"};
    const LeafFilter filter(dictionary(), names, suffixes);
    struct Case {
        std::string_view name;
        bool kept;
    };
    const Case cases[] = {
        {"PackageName", true},
        {"EditRate", true},
        {kLongName, true},
        {"PackageNamf", false},  // the length of a kept name, another text
        {"EditRat", false},
        {"packagename", false},  // names match case-sensitively
        {kLongNameOneOff, false},
        {"TimelineTrack", true},  // by its end, at a length no name has
        {"Track", true},
        {"TrackID", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(filter.keeps_name(c.name), c.kept) << c.name;
}

TEST(LeafFilter, KeepsTheDictionaryElementsOfTheNames) {
    const Dictionary& d = dictionary();
    const std::string_view names[] = {"PackageName"};
    const LeafFilter filter(d, names, {});
    const int package_name = d.element_index(ul("060e2b34.01010102.01030302.01000000"));
    ASSERT_GE(package_name, 0);
    EXPECT_TRUE(filter.keeps_element(package_name));
    const int material = d.group_index(ul("060e2b34.027f0101.0d010101.01013600"));
    EXPECT_FALSE(filter.keeps_element(d.element_for_tag(material, 0x3c0a)));  // InstanceID
}

}  // namespace
}  // namespace vesk::regxml::test
