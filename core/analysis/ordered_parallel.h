#pragma once
// Work on items 0..count-1 spread over a few threads, with every result handed back on the
// calling thread in item order: what a sequential loop would observe, only sooner.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

namespace vesk {

// Runs work(k) for every k on `workers` threads and calls deliver(k, result) on the calling
// thread for k = 0, 1, 2, …, each as soon as it and all items before it are done. Each thread
// claims `batch` consecutive items at a time (in ascending order) and first calls
// ahead(first, end) for them on that thread: the place to start what the items will wait for,
// such as their reads, together rather than one after the other. An exception thrown by work(k)
// (or by ahead for k's batch) is rethrown from this call when item k's turn to be delivered
// comes (after waiting for the threads), like a loop would. With one worker or at most one item
// nothing is started and ahead is never called: the loop runs right here.
template <typename Ahead, typename Work, typename Deliver>
void for_each_in_order(std::size_t count, std::size_t workers, std::size_t batch, const Ahead& ahead, const Work& work,
                       const Deliver& deliver) {
    using Value = decltype(work(std::size_t{}));
    if (workers <= 1 || count <= 1) {
        for (std::size_t k = 0; k < count; ++k) deliver(k, work(k));
        return;
    }
    batch = std::max<std::size_t>(batch, 1);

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
    auto publish = [&](Slot& slot) {
        slot.ready.store(true, std::memory_order_release);
        slot.ready.notify_one();
    };
    auto run = [&] {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const std::size_t first = next.fetch_add(batch, std::memory_order_relaxed);
            if (first >= count) return;
            const std::size_t end = std::min(count, first + batch);
            try {
                ahead(first, end);
            } catch (...) {
                const auto error = std::current_exception();
                for (std::size_t k = first; k < end; ++k) {
                    slots[k].error = error;
                    publish(slots[k]);
                }
                continue;
            }
            for (std::size_t k = first; k < end; ++k) {
                Slot& slot = slots[k];
                try {
                    slot.value = std::make_unique<Value>(work(k));
                } catch (...) {
                    slot.error = std::current_exception();
                }
                publish(slot);
            }
        }
    };

    std::vector<std::jthread> threads;
    const std::size_t started = std::min(workers, (count + batch - 1) / batch);
    threads.reserve(started);
    for (std::size_t i = 0; i < started; ++i) threads.emplace_back(run);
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

// The same, one item at a time with nothing started ahead.
template <typename Work, typename Deliver>
void for_each_in_order(std::size_t count, std::size_t workers, const Work& work, const Deliver& deliver) {
    for_each_in_order(count, workers, 1, [](std::size_t, std::size_t) {}, work, deliver);
}

}  // namespace vesk
