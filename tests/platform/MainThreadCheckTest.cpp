// The debug builds' main-thread check: main-thread-only work done from a worker stops the
// process at the call, naming the place; the same work on the main thread goes through.
#include <gtest/gtest.h>

#include <thread>

#include "platform/Engine.h"
#include "platform/MainThread.h"
#include "platform/Node.h"
#include "platform/Signal.h"

using namespace platform;

namespace {
[[maybe_unused]] void mainThreadOnlyStep() { VI_ASSERT_MAIN_THREAD(); }
}  // namespace

// Death tests fork. "threadsafe" runs the test again in a fresh process, so no lock that another
// thread held at the fork (the worker pool's, the allocator's) stays locked in the child.
TEST(MainThreadCheckDeathTest, AbortsOffTheMainThreadNamingFileLineAndFunction) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled out with NDEBUG";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mainThreadOnlyStep();  // the main thread passes
    EXPECT_DEATH(std::thread(mainThreadOnlyStep).join(),
                 "MainThreadCheckTest\\.cpp:[0-9]+: .*mainThreadOnlyStep.*main thread only, called from another thread");
#endif
}

// The checks sit in the platform's own entry points, not only in the macro: a worker that edits
// the tree or fires a signal is stopped there.
TEST(MainThreadCheckDeathTest, TheTreeAndSignalsRefuseWorkers) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled out with NDEBUG";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Engine engine;
    Node& row = createNode("Row");
    Signal<int> changed;
    int got = 0;
    changed.connect([&](int v) { got = v; });

    EXPECT_DEATH(std::thread([&] { row.setActive(false); }).join(), "Node::setActive");
    EXPECT_DEATH(std::thread([&] { createNode("FromWorker", &row); }).join(), "Engine::adopt");
    EXPECT_DEATH(std::thread([&] { changed.emit(1); }).join(), "Signal<.*>::emit");

    // The same calls on the main thread.
    row.setActive(false);
    EXPECT_FALSE(row.activeSelf());
    EXPECT_EQ(createNode("FromMain", &row).parent(), &row);
    changed.emit(2);
    EXPECT_EQ(got, 2);
#endif
}
