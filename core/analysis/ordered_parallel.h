#pragma once
// Work on items 0..count-1 spread over a few threads, with every result handed back on the
// calling thread in item order: what a sequential loop would observe, only sooner.
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace vesk {

// Runs work(k) for every k on `workers` threads (claiming items in ascending order) and calls
// deliver(k, result) on the calling thread for k = 0, 1, 2, …, each as soon as it and all
// items before it are done. An exception thrown by work(k) is rethrown from this call when
// item k's turn to be delivered comes (after waiting for the threads), like a loop would.
// With one worker or at most one item nothing is started: the loop runs right here.
template <typename Work, typename Deliver>
void for_each_in_order(std::size_t count, std::size_t workers, const Work& work, const Deliver& deliver) {
    using Value = decltype(work(std::size_t{}));
    if (workers <= 1 || count <= 1) {
        for (std::size_t k = 0; k < count; ++k) deliver(k, work(k));
        return;
    }

    // A result waits in its own allocation: the slots of a hundred thousand files stay small
    // while the few results ahead of delivery hold the memory.
    struct Slot {
        std::unique_ptr<Value> value;
        std::exception_ptr error;
        std::atomic<bool> ready{false};
    };
    const auto slots = std::make_unique<Slot[]>(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    auto run = [&] {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count) return;
            Slot& slot = slots[k];
            try {
                slot.value = std::make_unique<Value>(work(k));
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.ready.store(true, std::memory_order_release);
            slot.ready.notify_one();
        }
    };

    std::vector<std::jthread> threads;
    threads.reserve(std::min(workers, count));
    for (std::size_t i = 0; i < std::min(workers, count); ++i) threads.emplace_back(run);
    // Whatever happens below (a throwing deliver included), the threads stop claiming items and
    // are joined before the slots they write go away.
    struct Finish {
        std::atomic<bool>& stop;
        std::vector<std::jthread>& threads;
        ~Finish() {
            stop.store(true, std::memory_order_relaxed);
            threads.clear();
        }
    } finish{stop, threads};

    for (std::size_t k = 0; k < count; ++k) {
        Slot& slot = slots[k];
        slot.ready.wait(false, std::memory_order_acquire);
        if (slot.error) std::rethrow_exception(slot.error);
        deliver(k, std::move(*slot.value));
        slot.value.reset();
    }
}

}  // namespace vesk
