#pragma once
// Bytes allocated by the test program (operator new), for tests that bound the work a step
// does without timing it.
#include <cstddef>

namespace testing_support {

std::size_t allocatedBytes();

}  // namespace testing_support
