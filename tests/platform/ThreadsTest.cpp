/*
 * Checks the path of background work: items run on pool threads, and their results return through
 * a queue that the main thread drains, either within a frame or on request. An exception from an
 * item or from a queued action ends up in the log while the rest carries on. A gate and atomic
 * counters hold the threads in known states, so the tests need no sleeps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "EngineTestSupport.h"
#include "platform/Engine.h"
#include "platform/FrameStepper.h"
#include "platform/MainThread.h"
#include "platform/WorkerPool.h"

using namespace platform;

namespace {
// A gate the items wait at until the test opens it, counting how many wait at once.
struct Gate {
    // Guards the fields below. Items and test wait on the same condition variable for different
    // things, hence notify_all() throughout.
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int inside = 0;
    int most = 0;
    int done = 0;
    // Waiting gives up the lock, which lets further items in; otherwise inside could never pass 1.
    void enter() {
        std::unique_lock lock(m);
        ++inside;
        most = std::max(most, inside);
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
        --inside;
        ++done;
        cv.notify_all();
    }
    // The predicate runs with the mutex held, so it may read the counters directly but must not
    // call enter() or release().
    void waitUntil(const std::function<bool()>& pred) {
        std::unique_lock lock(m);
        cv.wait(lock, pred);
    }
    void release() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};
}  // namespace

TEST(WorkerPoolTest, NeverRunsMoreThanEightAtOnceAndQueuesTheRestWithoutBlockingTheCaller) {
    // Declared outside the pool's block so that it outlives the threads that use it.
    Gate gate;
    {
        WorkerPool pool;
        for (int i = 0; i < 20; ++i) pool.run([&] { gate.enter(); });  // returns at once though all 8 are busy
        // Once 8 of the 20 items stand at the gate, the other 20 - 8 = 12 must be queued.
        gate.waitUntil([&] { return gate.inside == 8; });
        EXPECT_EQ(pool.running(), 8);
        EXPECT_EQ(pool.queued(), 12);
        EXPECT_FALSE(pool.idle());
        gate.release();
        gate.waitUntil([&] { return gate.done == 20; });
    }  // the destructor waits for the last items to leave
    EXPECT_EQ(gate.most, 8);
    EXPECT_EQ(gate.done, 20);
}

TEST(WorkerPoolTest, AFailingItemIsLoggedAndThePoolGoesOn) {
    testing_support::LogCapture log;
    std::atomic<int> ran{0};
    {
        WorkerPool pool(2);
        pool.run([] { throw std::runtime_error("merge failed"); });
        for (int i = 0; i < 5; ++i) pool.run([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 5);
    EXPECT_TRUE(log.contains("merge failed"));
}

TEST(DispatcherTest, WorkerResultsRunOnTheMainThreadInTheNextFrameInOrder) {
    Engine engine;
    FrameStepper step(engine);
    // Needs no lock: it is written only by the dispatched actions, which run on the main thread.
    std::vector<int> order;
    std::vector<bool> onMain;
    std::atomic<int> posted{0};
    for (int i = 0; i < 3; ++i) {
        workers().run([&, i] {
            EXPECT_FALSE(isMainThread());
            // Posted in a fixed order: each waits for the one before.
            while (posted.load() != i) std::this_thread::yield();
            dispatchToMainThread([&, i] {
                order.push_back(i);
                onMain.push_back(isMainThread());
            });
            ++posted;
        });
    }
    EXPECT_TRUE(step.untilIdle());  // idle only once the workers are done and the queue drained
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(isMainThread());
    EXPECT_EQ(pendingMainThreadActions(), 0);
}

TEST(DispatcherTest, AFailingActionIsLoggedAndTheOthersStillRun) {
    testing_support::LogCapture log;
    int ran = 0;
    dispatchToMainThread([] { throw std::runtime_error("bad result"); });
    dispatchToMainThread([&] { ++ran; });
    // The count covers the action that threw as well as the one that succeeded.
    EXPECT_EQ(drainMainThreadQueue(), 2);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.contains("bad result"));
}
