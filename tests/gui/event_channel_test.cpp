// The event channel: order, wake-ups per burst, many senders, and sends after the receiver.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/app/event_channel.h"

namespace vesk {
namespace {

// The tests use done as a sequence number. std::get throws if the event is of another kind, so a
// wrong event fails the test instead of giving a number.
std::uint64_t done_of(const AppEvent& e) { return std::get<AppEvent::AnalysisProgress>(e.value).done; }

TEST(EventChannel, KeepsOrderAndWakesOncePerBurst) {
    int wakes = 0;
    EventReceiver rx([&] { ++wakes; });
    EventSender tx = rx.sender();
    // Nothing is taken between these sends, so only the first one, which finds the channel empty,
    // wakes the host.
    for (std::uint64_t i = 0; i < 5; ++i) tx.send(AppEvent::AnalysisProgress{1, i, 5});
    EXPECT_EQ(wakes, 1);
    auto events = rx.take_all();
    ASSERT_EQ(events.size(), 5u);
    for (std::uint64_t i = 0; i < 5; ++i) EXPECT_EQ(done_of(events[i]), i);
    EXPECT_TRUE(rx.take_all().empty());
    tx.send(AppEvent::AnalysisProgress{1, 9, 9});
    EXPECT_EQ(wakes, 2);  // drained, so the next event wakes again
}

TEST(EventChannel, ManySendersLoseNothingAndKeepEachSendersOrder) {
    std::atomic<int> wakes = 0;
    EventReceiver rx([&] { ++wakes; });
    constexpr int kThreads = 8, kEach = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread owns its copy of the sender and marks its events with its index as the job
        // and a rising done, so the receiver can follow every thread separately.
        threads.emplace_back([tx = rx.sender(), t] {
            for (int i = 0; i < kEach; ++i) tx.send(AppEvent::AnalysisProgress{JobId(t), std::uint64_t(i), kEach});
        });
    }
    std::vector<std::uint64_t> next(kThreads, 0);
    std::size_t received = 0;
    auto drain = [&] {
        for (const AppEvent& e : rx.take_all()) {
            const auto& p = std::get<AppEvent::AnalysisProgress>(e.value);
            // next holds the done expected from each sender. Events of different senders may
            // interleave freely, but a lost, repeated or swapped event of one sender breaks its
            // own count.
            EXPECT_EQ(p.done, next[p.job]);
            next[p.job] = p.done + 1;
            ++received;
        }
    };
    // These drains run while the threads are still sending. The one after the joins picks up the
    // rest, when no send can be under way any more.
    for (int spins = 0; spins < 1000; ++spins) drain();
    for (auto& th : threads) th.join();
    drain();
    EXPECT_EQ(received, std::size_t(kThreads) * kEach);
    // How many bursts there are depends on timing, so only the lower bound can be checked.
    EXPECT_GE(wakes.load(), 1);
}

TEST(EventChannel, SendsAfterTheReceiverIsGoneAreDropped) {
    int wakes = 0;
    EventSender tx;
    {
        EventReceiver rx([&] { ++wakes; });
        tx = rx.sender();
        tx.send(AppEvent::AnalysisProgress{1, 1, 2});
    }
    tx.send(AppEvent::AnalysisProgress{1, 2, 2});
    tx.send(AppEvent::AnalysisDone{1, Analysis{}});
    EXPECT_EQ(wakes, 1);
    EventSender nowhere;
    nowhere.send(AppEvent::AnalysisProgress{1, 1, 1});  // a default sender sends nowhere
}

TEST(EventChannel, WakeUpMayDrainOnTheSendingThread) {
    // A host whose post runs the work at once (GLib does so on its own thread) must not deadlock.
    std::unique_ptr<EventReceiver> rx;
    std::size_t drained = 0;
    // rx is captured by reference because it is assigned only after the receiver is built; the
    // callback first runs inside a send, when it is set. take_all is thus called from within send,
    // which would hang if send held the channel's lock during the wake-up.
    rx = std::make_unique<EventReceiver>([&] { drained += rx->take_all().size(); });
    EventSender tx = rx->sender();
    tx.send(AppEvent::AnalysisProgress{1, 1, 2});
    tx.send(AppEvent::AnalysisProgress{1, 2, 2});
    EXPECT_EQ(drained, 2u);
}

TEST(EventChannel, SynchronousDrainThatSendsAgainDoesNotDeadlock) {
    std::unique_ptr<EventReceiver> rx;
    std::vector<std::uint64_t> applied;
    rx = std::make_unique<EventReceiver>([&] {
        for (const AppEvent& e : rx->take_all()) {
            applied.push_back(done_of(e));
            // The batch has already been taken, so this send finds the channel empty and wakes
            // again, nested in the first wake-up. Event 2 is applied there, giving 1, 2.
            if (done_of(e) == 1) rx->sender().send(AppEvent::AnalysisProgress{1, 2, 2});
        }
    });
    rx->sender().send(AppEvent::AnalysisProgress{1, 1, 2});
    EXPECT_EQ(applied, (std::vector<std::uint64_t>{1, 2}));
}

TEST(EventChannel, DestroyingTheReceiverWhileThreadsSendIsSafe) {
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    std::atomic<int> wakes = 0;
    auto rx = std::make_unique<EventReceiver>([&] { ++wakes; });
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([tx = rx->sender(), &stop] {
            while (!stop) tx.send(AppEvent::AnalysisProgress{1, 1, 1});
        });
    }
    // Each drain lets the next send wake again, so wake-ups keep happening up to the reset.
    for (int i = 0; i < 100; ++i) (void)rx->take_all();
    rx.reset();
    // Read after reset has returned and while the four threads still send: from here on the count
    // must stand still.
    int after = wakes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(wakes.load(), after);  // no wake-up once the receiver is gone
    stop = true;
    for (auto& th : threads) th.join();
}

}  // namespace
}  // namespace vesk
