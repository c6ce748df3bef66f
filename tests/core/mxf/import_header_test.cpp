// A header shaped like a Media Composer import: the physical source package of the imported
// file (its ImportDescriptor) comes first and is named after the file, the clip after it.
#include <gtest/gtest.h>

#include "core/mxf/parser.h"
#include "tests/core/regxml/regxml_test_support.h"

namespace vesk {
namespace {

using namespace vesk::regxml::test;

constexpr std::string_view import_descriptor = "060e2b34.027f0101.0d010101.01014a00";
constexpr std::string_view tape_descriptor = "060e2b34.027f0101.0d010101.01012e00";

// A 32-byte UMID ending in `n`.
std::string umid(int n) { return bytes(ul("060a2b34.01010105.01010f20.13000000")) + std::string(15, '\0') + char(n); }

std::string package(std::string_view group, int id, const std::u16string& name, int descriptor = 0) {
    std::vector<Property> p = {{tags::instance_uid, uid(id)}, {tags::package_id, umid(id)}, {tags::package_name, utf16(name)}};
    if (descriptor) p.push_back({tags::essence_description, uid(descriptor)});
    return local_set(group, p);
}

std::string header(std::string_view origin_descriptor) {
    const std::string sets =
        local_set(groups::preface, {{tags::instance_uid, uid(1)}, {tags::content_storage, uid(2)}}) +
        local_set(groups::content_storage, {{tags::instance_uid, uid(2)}, {tags::packages, batch({uid(3), uid(4), uid(5)}, 16)}}) +
        package(groups::source_package, 3, u"1920x1080-red.tif.PHYS", 6) + local_set(origin_descriptor, {{tags::instance_uid, uid(6)}}) +
        package(groups::source_package, 4, u"Cam A", 7) +
        local_set(groups::cdci, {{tags::instance_uid, uid(7)},
                                 {tags::picture_compression, bytes(ul("060e2b34.0401010a.04010202.71030000"))}}) +
        package(groups::material_package, 5, u"1920x1080-red.tif");
    return mxf({sets});
}

TEST(ImportHeader, ClipNameFirstAndTheImportedFilesNameLeftOut) {
    for (const auto descriptor : {import_descriptor, tape_descriptor}) {
        const std::string bytes = header(descriptor);
        for (const auto route : {HeaderRoute::Direct, HeaderRoute::ThroughRegXml}) {
            auto metadata = header_metadata_by(bytes, bytes.size(), route);
            ASSERT_TRUE(metadata) << metadata.error().display();
            // The material package comes last in the document, yet leads.
            EXPECT_EQ(metadata->package_name, "1920x1080-red.tif / Cam A");
            ASSERT_TRUE(metadata->file_package_id);
            EXPECT_EQ(metadata->source_package_ids.size(), 2u);
            EXPECT_EQ(*metadata->file_package_id, metadata->source_package_ids[1]);
        }
    }
}

}  // namespace
}  // namespace vesk
