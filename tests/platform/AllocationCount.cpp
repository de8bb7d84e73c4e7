// Counts what the program allocates: through the sanitizer's allocation hook in a sanitizer
// build (its allocator owns operator new there), else through the program's operator new.
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> allocated{0};

}  // namespace

namespace testing_support {

std::size_t allocatedBytes() { return allocated.load(std::memory_order_relaxed); }

}  // namespace testing_support

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hook (its header does not come with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

void counted(const volatile void*, std::size_t size) { allocated.fetch_add(size, std::memory_order_relaxed); }
void released(const volatile void*) {}
[[maybe_unused]] const int hooked = __sanitizer_install_malloc_and_free_hooks(counted, released);

}  // namespace
#else
void* operator new(std::size_t size) {
    allocated.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
