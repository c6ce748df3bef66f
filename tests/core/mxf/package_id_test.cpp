/*
 * Checks that PackageId, however it stores an identifier, behaves like the text it was made from.
 * One list of texts feeds both tests: the first sends each text through construction, copying,
 * assignment and output, the second compares each text with each other one. Near misses of the
 * usual form matter most, since storing them as bytes would lose their exact spelling.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/mxf/package_id.h"

namespace vesk {
namespace {

// Identifiers as headers and tests spell them: the usual form (kept as bytes) and texts that
// only look like it or are something else entirely (kept as they stand).
const std::vector<std::string> kTexts = {
    "urn:smpte:umid:060a2b34.01010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f300",
    "urn:smpte:umid:060a2b34.01010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f301",
    "urn:smpte:umid:00000000.00000000.00000000.00000000.00000000.00000000.00000000.00000000",
    "urn:smpte:umid:ffffffff.ffffffff.ffffffff.ffffffff.ffffffff.ffffffff.ffffffff.ffffffff",
    "urn:smpte:umid:060A2B34.01010105.01010D00.13F3041E.52947134.53F3041E.00529471.3453F300",  // upper case
    "urn:smpte:umid:060a2b34.01010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f30",   // a digit short
    "urn:smpte:umid:060a2b34.01010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f3000",
    "urn:smpte:umid:060a2b3401010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f3000",  // a dot moved
    "urn:smpte:umid:060a2b34-01010105-01010d00-13f3041e-52947134-53f3041e-00529471-3453f300",
    "urn:smpte:umid:060a2b34.01010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f3g0",
    "urn:smpte:UMID:060a2b34.01010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f300",
    "urn:smpte:ul:060e2b34.04010101.0d010201.10000000",
    " urn:smpte:umid:060a2b34.01010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f30",
    "urn:smpte:umid:060a2b34.01010105.01010d00.13f3041e.52947134.53f3041e.00529471.3453f300\n",
    "fp-v",
    "",
    std::string("urn:smpte:umid:\0", 16),
    "urn:smpte:umid:\xc3\xa9",
};

TEST(PackageId, GivesBackExactlyTheTextItWasMadeFrom) {
    for (const std::string& text : kTexts) {
        const PackageId id(text);
        EXPECT_EQ(id.text(), text);
        const PackageId copy = id;
        EXPECT_EQ(copy.text(), text);
        PackageId assigned("fp-other");
        // The target held a text of another form before, so assigning an identifier kept as bytes
        // must also replace the way the old one was kept.
        assigned = id;
        EXPECT_EQ(assigned.text(), text);
        EXPECT_EQ(id, std::string_view(text));
        std::ostringstream written;
        written << id;
        EXPECT_EQ(written.str(), text);
    }
    EXPECT_EQ(PackageId().text(), "");
}

TEST(PackageId, EqualExactlyWhenTheTextsAreWithTheSameHash) {
    for (const std::string& a : kTexts)
        for (const std::string& b : kTexts) {
            // Both are built separately, even for the same text, so equality cannot rest on shared
            // storage. The upper-case spelling names the same bytes as the first text but must
            // stay unequal to it.
            const PackageId ia(a), ib(b);
            EXPECT_EQ(ia == ib, a == b) << a << " vs " << b;
            if (a == b) {
                // The hash is checked only for equal texts, because different ones may collide.
                EXPECT_EQ(PackageId::Hash{}(ia), PackageId::Hash{}(ib)) << a;
            }
        }
}

}  // namespace
}  // namespace vesk
