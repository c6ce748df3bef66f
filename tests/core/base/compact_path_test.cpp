/*
 * Holds CompactPath to the behaviour of std::filesystem::path, using the standard class as the
 * reference instead of hand-written results. One shared table of awkward spellings feeds both
 * tests: the first compares parts, joins and stream output for each text, the second compares each
 * ordered pair of texts. A spelling added to the table is therefore checked by both.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/compact_path.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// Paths that differ in the ways std::filesystem::path is particular about: runs of '/', a
// trailing '/', the root, "." and "..", an empty path, bytes that are not UTF-8.
const char* const kTexts[] = {
    "",
    "/",
    "//",
    "a.mxf",
    "./a.mxf",
    "/m/a.mxf",
    "/m//a.mxf",
    "//m/a.mxf",
    "/m/a.mxf/",
    "/m/./a.mxf",
    "/m/../a.mxf",
    "/m/A.mxf",
    "/m/a.mxf.",
    "/m b/A001C003_240314_R1AB.V01.5A3C1B2D.mxf",
    "/m/\xff\xfe.mxf",
    "/m/a",
    "/m/a/b",
    "/ma",
};

TEST(CompactPath, AgreesWithFilesystemPath) {
    for (const char* a : kTexts) {
        const CompactPath compact(a);
        const fs::path full(a);
        EXPECT_EQ(compact.native(), full.native()) << a;
        EXPECT_EQ(compact.path(), full) << a;
        EXPECT_EQ(compact.filename(), full.filename()) << a;
        EXPECT_EQ(compact.filename_text(), full.filename().native()) << a;
        EXPECT_EQ(compact.parent_path(), full.parent_path()) << a;
        EXPECT_EQ(compact.extension(), full.extension()) << a;
        EXPECT_EQ(compact.stem(), full.stem()) << a;
        // The separator depends on the left side: "/m/a" needs one, "/m/a.mxf/" already ends in
        // one, and the empty path gets none.
        EXPECT_EQ(compact / "x.mxf", full / "x.mxf") << a;
        // The standard path streams itself in quotes, so the printed form differs from native()
        // and needs its own check.
        std::ostringstream written, expected;
        written << compact;
        expected << full;
        EXPECT_EQ(written.str(), expected.str()) << a;
    }
}

TEST(CompactPath, ComparesComponentByComponentLikeFilesystemPath) {
    for (const char* a : kTexts)
        for (const char* b : kTexts) {
            const fs::path pa(a), pb(b);
            const CompactPath ca(a), cb(b);
            EXPECT_EQ(ca == cb, pa == pb) << a << " vs " << b;
            EXPECT_EQ(ca == pb, pa == pb) << a << " vs " << b;
            EXPECT_EQ(ca != cb, pa != pb) << a << " vs " << b;
            // Plain byte order would fail here: a space sorts before '/', yet "/m/a.mxf" comes
            // before "/m b/..." because the component "m" is a prefix of "m b".
            EXPECT_EQ(ca <=> cb, pa <=> pb) << a << " vs " << b;
            EXPECT_EQ(ca <=> pb, pa <=> pb) << a << " vs " << b;
            EXPECT_EQ(ca < cb, pa < pb) << a << " vs " << b;
        }
}

}  // namespace
}  // namespace vesk
