/*
 * Marks the main thread, then lets GoogleTest parse its arguments and run every registered test.
 */
#include <gtest/gtest.h>

#include "platform/MainThread.h"

int main(int argc, char** argv) {
    platform::markMainThread();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
