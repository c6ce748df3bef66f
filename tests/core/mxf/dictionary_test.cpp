/*
 * Checks that a dictionary is built once, even by a failing builder or under eight concurrent
 * first callers, and that later callers get that same stored outcome.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/mxf/shared_dictionary.h"

namespace vesk {
namespace {

TEST(OnceDictionary, KeepsAFailedBuildAndNeverRetries) {
    int builds = 0;
    OnceDictionary once([&]() -> Result<MetadataDictionary> {
        ++builds;
        return fail(Error::mxf_native("loading SMPTE registers: no Entries element"));
    });
    for (int i = 0; i < 3; ++i) {
        auto got = once.get();
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().display(), "MXF native parse failed: loading SMPTE registers: no Entries element");
    }
    EXPECT_EQ(builds, 1);
}

TEST(OnceDictionary, ConcurrentFirstCallersShareOneBuild) {
    std::atomic<int> builds = 0;
    OnceDictionary once([&]() -> Result<MetadataDictionary> {
        ++builds;
        // The sleep keeps the first build running while other threads start, so their calls can
        // overlap it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return MetadataDictionary{};
    });
    std::vector<const MetadataDictionary*> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes its own slot of a vector sized beforehand, and the joins come before the
    // reads, so no lock is needed.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = once.get().value_or(nullptr); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(builds, 1);
    for (auto* d : seen) EXPECT_EQ(d, seen.front());
    EXPECT_NE(seen.front(), nullptr);
}

TEST(SharedDictionary, BuildsFromTheEmbeddedRegisters) {
    auto dictionary = shared_dictionary();
    ASSERT_TRUE(dictionary) << dictionary.error().display();
    EXPECT_TRUE((*dictionary)->dictionary);
    EXPECT_TRUE((*dictionary)->labels);
    // This compares pointers, so both calls must hand out the same object.
    EXPECT_EQ(*dictionary, *shared_dictionary());
}

}  // namespace
}  // namespace vesk
