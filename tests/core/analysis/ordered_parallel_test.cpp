#include "core/analysis/ordered_parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vesk {
namespace {

// Items finish out of order (later ones sooner), in batches of every size against counts that
// do and do not divide: each result still arrives once, in item order, on the calling thread,
// and every item was prepared exactly once, by the thread that then worked on it, before it.
TEST(ForEachInOrder, DeliversInItemOrderWhateverTheBatches) {
    struct Case {
        std::size_t count, workers, batch;
    };
    for (const Case c : {Case{0, 4, 3}, Case{1, 4, 3}, Case{2, 8, 4}, Case{37, 4, 1}, Case{37, 4, 4}, Case{37, 8, 5},
                         Case{100, 3, 16}, Case{100, 1, 4}, Case{5, 8, 100}}) {
        const auto caller = std::this_thread::get_id();
        std::vector<std::atomic<int>> prepared(c.count);
        std::vector<std::thread::id> prepared_by(c.count);
        std::mutex batches_lock;
        std::vector<std::pair<std::size_t, std::size_t>> batches;
        std::vector<std::size_t> delivered;
        for_each_in_order(
            c.count, c.workers, c.batch,
            [&](std::size_t first, std::size_t end) {
                {
                    const std::lock_guard lock(batches_lock);
                    batches.emplace_back(first, end);
                }
                for (std::size_t k = first; k < end; ++k) {
                    prepared[k] += 1;
                    prepared_by[k] = std::this_thread::get_id();
                }
            },
            [&](std::size_t k) {
                std::this_thread::sleep_for(std::chrono::microseconds((c.count - k) % 7 * 50));
                // Items run on the calling thread only when nothing is started.
                const bool inline_loop = c.workers <= 1 || c.count <= 1;
                EXPECT_EQ(std::this_thread::get_id() == caller, inline_loop);
                if (!inline_loop) {
                    EXPECT_EQ(prepared_by[k], std::this_thread::get_id()) << k;
                }
                return k * 3;
            },
            [&](std::size_t k, std::size_t value) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_EQ(value, k * 3);
                delivered.push_back(k);
            });
        std::vector<std::size_t> expected(c.count);
        for (std::size_t k = 0; k < c.count; ++k) expected[k] = k;
        EXPECT_EQ(delivered, expected) << c.count << " items, " << c.workers << " workers, batch " << c.batch;
        const bool inline_loop = c.workers <= 1 || c.count <= 1;
        for (std::size_t k = 0; k < c.count; ++k) EXPECT_EQ(prepared[k].load(), inline_loop ? 0 : 1) << k;
        for (const auto& [first, end] : batches) {
            EXPECT_EQ(first % c.batch, 0u);
            EXPECT_EQ(end, std::min(c.count, first + c.batch));
        }
    }
}

// A failure surfaces when its item's turn comes, after everything before it was delivered,
// whether the item's work or the preparation of its batch threw.
TEST(ForEachInOrder, AFailureIsRethrownAtItsTurn) {
    for (const bool in_ahead : {false, true}) {
        std::vector<std::size_t> delivered;
        const auto run = [&] {
            for_each_in_order(
                40, 4, 4,
                [&](std::size_t first, std::size_t) {
                    if (in_ahead && first == 20) throw std::runtime_error("batch 20");
                },
                [&](std::size_t k) {
                    if (!in_ahead && k == 22) throw std::runtime_error("item 22");
                    return k;
                },
                [&](std::size_t k, std::size_t) { delivered.push_back(k); });
        };
        EXPECT_THROW(run(), std::runtime_error);
        EXPECT_EQ(delivered.size(), in_ahead ? 20u : 22u);
        for (std::size_t k = 0; k < delivered.size(); ++k) EXPECT_EQ(delivered[k], k);
    }
}

}  // namespace
}  // namespace vesk
